// Loads the built VST3 and LV2 bundles through the framework's plug-in hosting
// (the same code a JUCE-based host runs) and checks what a host sees.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include "support/TestHome.h"

using namespace juce;

namespace
{
    /** The parameter names a host should see, in host order. */
    StringArray expectedParameterNames()
    {
        StringArray names { "Instrument" };
        for (auto target : { "Cutoff", "Resonance", "Drive", "Offset", "Sample Rate", "Bits", "Size", "Mix" })
        {
            names.add (target);
            for (auto slot : { "1", "2" })
                names.addArray ({ String (target) + " Mod " + slot, String (target) + " Mod Type " + slot });
        }
        for (auto m : { "A", "B" })
            for (auto stage : { "Attack ", "Decay ", "Sustain ", "Release " })
                names.add (stage + String (m));
        names.addArray ({ "Rate A", "Rate B", "Sync A", "Sync B", "Rate Sync A", "Rate Sync B",
                          "LFO Shape A", "LFO Shape B", "Gain" });
        return names;
    }

    /** Plinkora.vst3, the bundle around the folder that holds the built module. */
    File vst3Bundle() { return File (PLINKORA_VST3_BINARY_DIR).getParentDirectory().getParentDirectory(); }

    struct Format
    {
        const char* name;
        std::function<std::unique_ptr<AudioPluginFormat>()> make;
        String searchPath; // the folder a host is pointed at
        String identifier; // how the host names our plug-in: the bundle path (VST3) or the URI (LV2)
    };

    /** gtest prints parameters in test names and listings: show the format, not raw bytes. */
    [[maybe_unused]] void PrintTo (const Format& format, std::ostream* os) { *os << format.name; }

    /** Scans the folder the way a host scans its plug-in folders and loads the plug-in with our
        identifier. A host's scan can also report other plug-ins installed on the machine (the
        framework's LV2 hosting reads every bundle lilv knows), so the first one found may not be
        ours. */
    std::unique_ptr<AudioPluginInstance> loadPlugin (AudioPluginFormat& format, const Format& which, String& error)
    {
        OwnedArray<PluginDescription> found;
        for (const auto& file : format.searchPathsForPlugins (FileSearchPath (which.searchPath), true, false))
            format.findAllTypesForFile (found, file);

        for (const auto* description : found)
            if (description->fileOrIdentifier == which.identifier)
                return format.createInstanceFromDescription (*description, 48000.0, 512, error);

        StringArray seen;
        for (const auto* description : found)
            seen.add (description->name + " (" + description->fileOrIdentifier + ")");

        error = String (which.name) + " plug-in " + which.identifier + " not found in " + which.searchPath
              + "; the scan found " + (seen.isEmpty() ? String ("nothing") : seen.joinIntoString (", "));
        return {};
    }

    class PluginHost : public ::testing::TestWithParam<Format>
    {
    protected:
        void SetUp() override
        {
            format = GetParam().make();
            String error;
            plugin = loadPlugin (*format, GetParam(), error);
            ASSERT_NE (plugin, nullptr) << error;
        }

        void TearDown() override { plugin.reset(); }

        std::unique_ptr<AudioPluginFormat> format;
        std::unique_ptr<AudioPluginInstance> plugin;
    };
}

TEST_P (PluginHost, SeesAnInstrumentWithStereoOutputMidiInAnd58Parameters)
{
    const auto desc = plugin->getPluginDescription();
    EXPECT_EQ (desc.name, "Plinkora");
    EXPECT_EQ (desc.manufacturerName, "Sorvane Audio");
    EXPECT_TRUE (desc.isInstrument);

    EXPECT_EQ (plugin->getTotalNumInputChannels(), 0);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);

    // The VST3 wrapper lists the plug-in's parameters in host order, then its
    // hidden MIDI controller parameters; the LV2 host sorts them by symbol and
    // adds its own bypass port. Either way all 58 names are there.
    const auto expected = expectedParameterNames();
    StringArray seen;
    for (auto* p : plugin->getParameters())
        seen.add (p->getName (100));

    ASSERT_EQ (expected.size(), 58);
    for (const auto& name : expected)
        EXPECT_TRUE (seen.contains (name)) << name;

    if (String (GetParam().name) == "VST3")
    {
        EXPECT_EQ (desc.version, "1.0.0");
        for (int i = 0; i < 58; ++i)
            EXPECT_EQ (seen[i], expected[i]);
    }
}

TEST_P (PluginHost, RendersSilenceWithoutContent)
{
    plugin->setPlayConfigDetails (0, 2, 48000.0, 512);
    plugin->prepareToPlay (48000.0, 512);

    // The host hands over a buffer that still holds its last contents: the
    // plug-in must replace them with silence, not leave or add to them.
    AudioBuffer<float> buffer (2, 512);
    MidiBuffer midi;
    midi.addEvent (MidiMessage::noteOn (1, 60, (uint8) 100), 10);
    for (int block = 0; block < 4; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, 0.25f * std::sin (0.05f * (float) (i + 512 * block)) + 0.5f);

        plugin->processBlock (buffer, midi);
        midi.clear();
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (buffer.getSample (ch, i), 0.0f) << "block " << block << ", channel " << ch << ", sample " << i;
    }

    plugin->releaseResources();
}

TEST_P (PluginHost, SavesAndRestoresItsState)
{
    plugin->prepareToPlay (48000.0, 512);

    // The formats list parameters in different orders: find it by name.
    AudioProcessorParameter* cutoff = nullptr;
    for (auto* p : plugin->getParameters())
        if (p->getName (100) == "Cutoff")
            cutoff = p;
    ASSERT_NE (cutoff, nullptr);

    cutoff->setValueNotifyingHost (0.25f);
    MemoryBlock state;
    plugin->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    cutoff->setValueNotifyingHost (0.75f);
    plugin->setStateInformation (state.getData(), (int) state.getSize());

    // The restored instance writes the same state again; where the host keeps
    // its own copy of the values (VST3), it sees the restored one too.
    MemoryBlock again;
    plugin->getStateInformation (again);
    EXPECT_EQ (again, state);

    if (String (GetParam().name) == "VST3")
        EXPECT_NEAR (cutoff->getValue(), 0.25f, 1.0e-3f);

    plugin->releaseResources();
}

namespace
{
    /** The choice parameters and their texts in index order, as the plug-in defines them. */
    std::map<String, StringArray> expectedChoices()
    {
        const StringArray instruments { "Typewriter", "Computer Keyboard", "MIDI Keyboard", "Marshal Kit", "Micron Kit",
                                        "Uppercut Kit", "Voltage Kit", "Typewriter Bells", "Typewriter Buzz" };
        const StringArray sources { "Off", "Envelope A", "Envelope B", "LFO A", "LFO B", "Touch", "Mod", "Key", "Velocity" };
        const StringArray shapes { "Sine", "Triangle", "Square", "Saw" };
        const StringArray syncs { "1/32 T", "1/32", "1/16 T", "1/32 D", "1/16", "1/8 T", "1/16 D", "1/8", "1/4 T", "1/8 D",
                                  "1/4", "1/2 T", "1/4 D", "1/2", "1/2 D", "1 Bar", "2 Bars", "4 Bars", "8 Bars",
                                  "16 Bars", "32 Bars" };

        std::map<String, StringArray> choices { { "inst", instruments },
                                                { "rateSyncA", syncs }, { "rateSyncB", syncs },
                                                { "shapeA", shapes }, { "shapeB", shapes } };
        for (auto target : { "cutoff", "res", "drive", "offset", "sRate", "bits", "size", "mix" })
            for (auto slot : { "MS1", "MS2" })
                choices[String (target) + slot] = sources;
        return choices;
    }

    /** The plug-in's own parameter values, as it writes them into its state: the hosted LV2
        instance's state is Turtle holding the plug-in's state block in base 64. */
    std::map<String, String> pluginValues (AudioPluginInstance& plugin)
    {
        MemoryBlock state;
        plugin.getStateInformation (state);
        const auto turtle = state.toString();
        const auto encoded = turtle.fromFirstOccurrenceOf ("StateString>", false, false)
                                   .fromFirstOccurrenceOf ("\"", false, false)
                                   .upToFirstOccurrenceOf ("\"", false, false);
        MemoryBlock block;
        std::map<String, String> values;
        if (! block.fromBase64Encoding (encoded))
            return values;

        if (auto xml = AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize()))
            for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
                values[param->getStringAttribute ("id")] = param->getStringAttribute ("value");
        return values;
    }
}

// A host that offers a choice parameter's scale points as a menu sends the chosen point's
// value; the plug-in must then select the choice of that point's label.
TEST (Lv2Description, EveryScalePointSelectsItsOwnChoice)
{
    LV2PluginFormat format;
    String error;
    auto plugin = loadPlugin (format, { "LV2", {}, File (PLINKORA_LV2_BUNDLE).getParentDirectory().getFullPathName(), PLINKORA_LV2_URI }, error);
    ASSERT_NE (plugin, nullptr) << error;
    plugin->prepareToPlay (48000.0, 512);

    AudioBuffer<float> buffer (2, 512);
    MidiBuffer midi;
    const auto choices = expectedChoices();
    StringArray checked;

    for (auto* p : plugin->getParameters())
    {
        auto* hosted = dynamic_cast<AudioPluginInstance::HostedParameter*> (p);
        ASSERT_NE (hosted, nullptr);
        const auto id = hosted->getParameterID().fromLastOccurrenceOf (":", false, false);
        const auto it = choices.find (id);
        if (it == choices.end())
            continue;

        SCOPED_TRACE (id.toStdString());
        const auto& texts = it->second;
        const auto labels = p->getAllValueStrings(); // the scale points' labels, in order of value
        ASSERT_EQ (labels.size(), texts.size());

        for (const auto& label : labels)
        {
            SCOPED_TRACE (label.toStdString());
            ASSERT_TRUE (texts.contains (label));

            // Send the scale point's value, as the host's menu does, and let the plug-in read it.
            p->setValue (p->getValueForText (label));
            buffer.clear();
            plugin->processBlock (buffer, midi);

            const auto values = pluginValues (*plugin);
            const auto value = values.find (id);
            ASSERT_NE (value, values.end()) << "the plug-in's state has no " << id;
            EXPECT_EQ (texts[value->second.getIntValue()], label) << "the plug-in chose index " << value->second;
        }
        checked.add (id);
    }

    EXPECT_EQ (checked.size(), (int) choices.size()) << "choice parameters seen: " << checked.joinIntoString (", ");
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginHost,
    ::testing::Values (Format { "VST3",
                                [] { return std::make_unique<VST3PluginFormat>(); },
                                vst3Bundle().getParentDirectory().getFullPathName(),
                                vst3Bundle().getFullPathName() },
                       Format { "LV2",
                                [] { return std::make_unique<LV2PluginFormat>(); },
                                File (PLINKORA_LV2_BUNDLE).getParentDirectory().getFullPathName(),
                                PLINKORA_LV2_URI }),
    [] (const auto& info) { return std::string (info.param.name); });

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    PlinkoraTest::ScopedTestHome home; // the plug-in must not touch the real user's folders
    ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
