/*
 * Feeds malformed and oversized PARAM values to the processor through saved host state and through
 * a preset file, then checks the parameter and the sound that follow. Each case loads a known
 * preset, copies the resulting tree to XML with one value replaced, and hands that document to one
 * of the two loaders. The parameter is read back before any further block is rendered, so the
 * first checks see what the load itself left behind. Only then does the rig finish loading and
 * play a chord.
 */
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
        // copyState gives a detached copy, so editing the XML can't touch the live parameters.
        auto xml = p.getParameterTree().copyState().createXml();

        // An id with no PARAM element leaves the document unchanged and raises no error.
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == id)
                param->setAttribute ("value", valueText);

        return xml;
    }

    // Writes two attributes into the caller's document, then packs it in JUCE's binary XML form,
    // as a host would hand it back.
    void restoreHostState (HalcyraAudioProcessor& p, XmlElement& xml)
    {
        xml.setAttribute ("Preset", "Hostile");
        xml.setAttribute ("FirstLoad", 0);
        MemoryBlock block;
        AudioProcessor::copyXmlToBinary (xml, block);
        p.setStateInformation (block.getData(), (int) block.getSize());
    }

    // The file name must match the name given to loadPreset. Each call overwrites the previous
    // file. The asserts need a void function, and a failure leaves only this helper, not the test.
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
        // Once false it stays false, but the remaining blocks still render, so the notes are
        // always released.
        bool finite = true;

        for (int block = 0; block < 12; ++block)
        {
            MidiBuffer midi;
            if (block == 0)
                for (int note : { 48, 60, 67 })
                    midi.addEvent (MidiMessage::noteOn (1, note, (uint8) 110), 0);
            // Blocks 10 and 11 cover the release as well as the held part.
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
    // 1e39 is finite as a double but above float's largest value, about 3.4e38. Expecting the
    // range's end means it has to be clamped before it is narrowed, or it would become infinite
    // and count as no number. 1e30 fits in a float.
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
        // One rig serves all 84 cases of a source (12 ids, 7 values), so each case has to reset
        // the state itself.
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
                // JUCE gives the default normalised to 0..1, while the range and the value read
                // back are in the parameter's own units.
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
                // Snapping the expected value too allows for parameters with a step size.
                EXPECT_FLOAT_EQ (raw, range.snapToLegalValue (expected));
                EXPECT_TRUE (std::isfinite (parameter->getValue()));

                // Other parameters keep the document's values.
                EXPECT_FLOAT_EQ (rig.get ("cutoff") , String (id) == "cutoff" ? raw : 3000.0f);

                // Loading has to finish first, or the chord could be judged on output without the
                // instrument.
                ASSERT_TRUE (rig.renderUntilLoaded());
                ASSERT_TRUE (rendersFinite (rig));
            }
        }
    }
}
