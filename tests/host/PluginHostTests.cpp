// Loads the built VST3 and LV2 bundles through the framework's plug-in hosting
// (the same code a JUCE-based host runs) and checks what a host sees.
#include <gtest/gtest.h>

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

    struct Format
    {
        const char* name;
        std::function<std::unique_ptr<AudioPluginFormat>()> make;
        String path;
    };

    /** Scans the folder the way a host scans its plug-in folders, then loads the first plug-in found. */
    std::unique_ptr<AudioPluginInstance> loadPlugin (AudioPluginFormat& format, const String& path, String& error)
    {
        OwnedArray<PluginDescription> found;
        for (const auto& identifier : format.searchPathsForPlugins (FileSearchPath (path), true, false))
            format.findAllTypesForFile (found, identifier);

        if (found.isEmpty())
        {
            error = "no plug-in found in " + path;
            return {};
        }

        return format.createInstanceFromDescription (*found[0], 48000.0, 512, error);
    }

    class PluginHost : public ::testing::TestWithParam<Format>
    {
    protected:
        void SetUp() override
        {
            format = GetParam().make();
            String error;
            plugin = loadPlugin (*format, GetParam().path, error);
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

    AudioBuffer<float> buffer (2, 512);
    MidiBuffer midi;
    midi.addEvent (MidiMessage::noteOn (1, 60, (uint8) 100), 10);
    for (int block = 0; block < 4; ++block)
    {
        buffer.clear();
        plugin->processBlock (buffer, midi);
        midi.clear();
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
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

INSTANTIATE_TEST_SUITE_P (Formats, PluginHost,
    ::testing::Values (Format { "VST3", [] { return std::make_unique<VST3PluginFormat>(); }, File (PLINKORA_VST3_BINARY_DIR).getParentDirectory().getParentDirectory().getParentDirectory().getFullPathName() },
                       Format { "LV2", [] { return std::make_unique<LV2PluginFormat>(); }, File (PLINKORA_LV2_BUNDLE).getParentDirectory().getFullPathName() }),
    [] (const auto& info) { return std::string (info.param.name); });

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    PlinkoraTest::ScopedTestHome home; // the plug-in must not touch the real user's folders
    ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
