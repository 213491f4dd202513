#include <gtest/gtest.h>

#include "support/PlayingProcessor.h"

#include <cmath>

using namespace juce;
using PlinkoraTest::PlayingProcessor;

namespace
{
    /** The processor's current tree as a document, with one PARAM value
        replaced by the given text. */
    std::unique_ptr<XmlElement> documentWith (HalcyraAudioProcessor& p, const String& id, const String& valueText)
    {
        auto xml = p.getParameterTree().copyState().createXml();

        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == id)
                param->setAttribute ("value", valueText);

        return xml;
    }

    void restoreHostState (HalcyraAudioProcessor& p, XmlElement& xml)
    {
        xml.setAttribute ("Preset", "Hostile");
        xml.setAttribute ("FirstLoad", 0);
        MemoryBlock block;
        AudioProcessor::copyXmlToBinary (xml, block);
        p.setStateInformation (block.getData(), (int) block.getSize());
    }

    void loadPresetFile (HalcyraAudioProcessor& p, const XmlElement& xml)
    {
        const auto file = p.getUserFolder().getChildFile ("Hostile.PlinkoraPreset");
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (xml.writeTo (file));
        p.loadPreset ("Hostile", true);
    }

    /** Renders a held chord for a while and reports whether every sample
        was a finite number. */
    bool rendersFinite (PlayingProcessor& rig)
    {
        bool finite = true;

        for (int block = 0; block < 12; ++block)
        {
            MidiBuffer midi;
            if (block == 0)
                for (int note : { 48, 60, 67 })
                    midi.addEvent (MidiMessage::noteOn (1, note, (uint8) 110), 0);
            if (block == 10)
                for (int note : { 48, 60, 67 })
                    midi.addEvent (MidiMessage::noteOff (1, note), 0);

            const auto out = rig.render (midi);
            for (int ch = 0; ch < out.getNumChannels(); ++ch)
                for (int i = 0; i < out.getNumSamples(); ++i)
                    finite = finite && std::isfinite (out.getReadPointer (ch)[i]);
        }

        return finite;
    }
}

// Saved sessions and preset files may hold any text in a PARAM value. What
// reaches the tree is finite and inside the parameter's range; a value that is
// no finite number takes the parameter's default; the output stays finite.
TEST (ThreadedHostileValues, ValuesFromHostStateAndPresetFilesAreFiniteAndInRangeBeforeTheyReachTheTree)
{
    struct Source { const char* name; void (*apply) (HalcyraAudioProcessor&, XmlElement&); };
    const Source sources[] = {
        { "host state", [] (HalcyraAudioProcessor& p, XmlElement& xml) { restoreHostState (p, xml); } },
        { "preset file", [] (HalcyraAudioProcessor& p, XmlElement& xml) { loadPresetFile (p, xml); } },
    };

    enum class Expect { defaultValue, rangeStart, rangeEnd };
    struct Value { const char* text; Expect expected; };
    const Value values[] = {
        { "nan", Expect::defaultValue }, { "-nan", Expect::defaultValue }, { "inf", Expect::defaultValue },
        { "-inf", Expect::defaultValue }, { "1e39", Expect::rangeEnd },
        { "1e30", Expect::rangeEnd }, { "-1e30", Expect::rangeStart },
    };

    const char* const ids[] = { "cutoff", "drive", "res", "mix", "gain", "sRate", "bits", "size", "offset",
                                "cutoffMA1", "inst", "syncA" };

    for (const auto& source : sources)
    {
        SCOPED_TRACE (source.name);
        PlayingProcessor rig;
        StringArray descriptions;
        for (const auto& instrument : rig.processor->instrumentNames)
            descriptions.add (instrument + ".xml");
        rig.writeInstruments (descriptions);
        ASSERT_TRUE (rig.startPlayingTypewriter (48000.0, 512));

        for (const auto* id : ids)
        {
            for (const auto& value : values)
            {
                SCOPED_TRACE (String (id) + " = " + value.text);
                auto* parameter = rig.processor->getParameterTree().getParameter (id);
                ASSERT_NE (parameter, nullptr);
                const auto& range = parameter->getNormalisableRange();
                const float defaultValue = parameter->convertFrom0to1 (parameter->getDefaultValue());
                const float expected = value.expected == Expect::defaultValue ? defaultValue
                                     : value.expected == Expect::rangeStart ? range.start : range.end;

                // Start from something else, so that the change is seen.
                rig.processor->loadPreset ("Typewriter Bells", false);
                auto document = documentWith (*rig.processor, id, value.text);
                source.apply (*rig.processor, *document);

                const float raw = rig.get (id);
                ASSERT_TRUE (std::isfinite (raw)) << raw;
                EXPECT_GE (raw, range.start);
                EXPECT_LE (raw, range.end);
                EXPECT_FLOAT_EQ (raw, range.snapToLegalValue (expected));
                EXPECT_TRUE (std::isfinite (parameter->getValue()));

                // Other parameters keep the document's values.
                EXPECT_FLOAT_EQ (rig.get ("cutoff") , String (id) == "cutoff" ? raw : 3000.0f);

                ASSERT_TRUE (rig.renderUntilLoaded());
                ASSERT_TRUE (rendersFinite (rig));
            }
        }
    }
}

namespace
{
    /** The framework's host-state block around the given text, as a host
        would hand it back: "VC2!", the length, the text, a zero byte. */
    MemoryBlock stateBlockOf (const std::string& text)
    {
        MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) text.size() + 1);
        out.write (text.data(), text.size());
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    void restoreHostStateText (HalcyraAudioProcessor& p, const std::string& text)
    {
        const auto block = stateBlockOf (text);
        p.setStateInformation (block.getData(), (int) block.getSize());
    }

    void loadPresetFileText (HalcyraAudioProcessor& p, const std::string& text)
    {
        const auto file = p.getUserFolder().getChildFile ("Hostile.PlinkoraPreset");
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));
        p.loadPreset ("Hostile", true);
    }

    struct TextSource { const char* name; void (*apply) (HalcyraAudioProcessor&, const std::string&); };
    const TextSource textSources[] = {
        { "host state", restoreHostStateText },
        { "preset file", loadPresetFileText },
    };
}

// The tree takes a value from any child whose id names a parameter, whatever
// the child's tag: every such value is kept finite and in range too.
TEST (HostileValues, ChildrenOfAnyTagThatNameAParameterAreKeptInRange)
{
    enum class Expect { defaultValue, rangeStart, rangeEnd };
    struct Case { const char* name; const char* document; Expect expected; };
    const Case cases[] = {
        { "another tag", "<Plinkora Preset=\"H\" FirstLoad=\"0\"><FOO id=\"cutoff\" value=\"NaN\"/></Plinkora>",
          Expect::defaultValue },
        { "lower-case tag", "<Plinkora Preset=\"H\" FirstLoad=\"0\"><param id=\"cutoff\" value=\"nan\"/></Plinkora>",
          Expect::defaultValue },
        { "after a good PARAM", "<Plinkora Preset=\"H\" FirstLoad=\"0\"><PARAM id=\"cutoff\" value=\"500\"/>"
                                "<X id=\"cutoff\" value=\"inf\"/></Plinkora>", Expect::defaultValue },
        { "too large", "<plinkora Preset=\"H\" FirstLoad=\"0\"><Y id=\"cutoff\" value=\"1e30\"/></plinkora>",
          Expect::rangeEnd },
        { "too small", "<Plinkora Preset=\"H\" FirstLoad=\"0\"><Z id=\"cutoff\" value=\"-1e30\"/></Plinkora>",
          Expect::rangeStart },
    };

    for (const auto& source : textSources)
    {
        PlayingProcessor rig;
        auto* cutoff = rig.processor->getParameterTree().getParameter ("cutoff");
        const auto& range = cutoff->getNormalisableRange();
        const float defaultValue = cutoff->convertFrom0to1 (cutoff->getDefaultValue());

        for (const auto& c : cases)
        {
            SCOPED_TRACE (String (source.name) + ", " + c.name);
            rig.processor->loadPreset ("Typewriter Bells", false);
            source.apply (*rig.processor, c.document);

            const float expected = c.expected == Expect::defaultValue ? defaultValue
                                 : c.expected == Expect::rangeStart ? range.start : range.end;
            const float raw = rig.get ("cutoff");
            ASSERT_TRUE (std::isfinite (raw)) << raw;
            EXPECT_FLOAT_EQ (raw, range.snapToLegalValue (expected));
            EXPECT_TRUE (std::isfinite (cutoff->getValue()));
        }
    }
}

// Text the framework's parser would read past, or never return from, is
// refused before it gets there: the state or preset changes nothing.
TEST (HostileValues, MalformedTextInHostStateOrPresetFilesChangesNothing)
{
    const std::string documents[] = {
        "<a\xfa",
        "<Plinkora Preset=\"Broken\" FirstLoad=\"0\"><PARAM id=\"cutoff\" value=\"500\"/>\xc3",
        "<a><?1s?>e=1",
        "<Plinkora Preset=\"Broken\" FirstLoad=\"0\"><PARAM id=\"cutoff\" value=\"500\"/><?1s?>e=1",
    };

    for (const auto& source : textSources)
    {
        PlayingProcessor rig;

        for (const auto& document : documents)
        {
            SCOPED_TRACE (String (source.name) + ", " + String (document.c_str()).quoted());
            rig.processor->loadPreset ("Typewriter Bells", false);
            const auto before = rig.processor->getParameterTree().copyState().createXml()->toString();

            source.apply (*rig.processor, document);

            EXPECT_EQ (rig.processor->getParameterTree().copyState().createXml()->toString(), before);
            EXPECT_FLOAT_EQ (rig.get ("cutoff"), 3000.0f);

            // A refused host state is ignored whole; a refused preset file
            // leaves the parameters and takes its name, as any unreadable one.
            EXPECT_EQ (rig.processor->getPresetName(), String (source.apply == restoreHostStateText ? "Typewriter Bells"
                                                                                                    : "Hostile"));
        }
    }
}
