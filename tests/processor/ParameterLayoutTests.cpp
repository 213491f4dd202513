/*
 * Pins down the parameters that the plugin shows to a host: IDs, names, order, ranges, defaults
 * and texts. A table built by expectedLayout is compared index by index with the parameters of a
 * fresh processor. The other tests go through the parameter tree of the concrete processor class
 * to check choice texts, the text form of envelope times and the exact release default. The
 * fixture builds a new processor for each test, so a value set in one test does not reach another.
 */
#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"

using namespace juce;

namespace
{
    enum class Kind { floating, boolean, choice };

    // One row of the expected table. The id and name pointers are not owned, so their text must
    // outlive the row. For a choice, end is the highest index; of a boolean row's numbers only the
    // default is compared.
    struct Expected
    {
        const char* id;
        const char* name;
        Kind kind;
        float start, end, interval, skew, defaultValue;
    };

    // Builds the rows in host order, since the layout test pairs row i with parameter i. The total
    // is 1 for the instrument, 8 targets times 5, 2 envelopes times 4 and 9 single rows: 1 + 40 +
    // 8 + 9 = 58.
    std::vector<Expected> expectedLayout()
    {
        std::vector<Expected> e;
        e.push_back ({ "inst", "Instrument", Kind::choice, 0, 8, 1, 1, 0 });

        struct Target { const char* id; const char* name; float start, end, interval, skew, def; };
        const Target targets[] = {
            { "cutoff", "Cutoff", 10, 22000, 1, 0.3f, 22000 },
            { "res", "Resonance", 0, 100, 1, 1, 0 },
            { "drive", "Drive", -35, 35, 0.1f, 1, 0 },
            { "offset", "Offset", 0, 100, 0.1f, 1, 0 },
            { "sRate", "Sample Rate", 20, 48000, 1, 0.3f, 48000 },
            { "bits", "Bits", 1, 32, 0.1f, 0.9f, 32 },
            { "size", "Size", 0, 100, 1, 1, 0 },
            { "mix", "Mix", 0, 100, 1, 1, 0 },
        };

        static std::vector<std::string> strings; // keeps generated IDs and names alive
        // Growing the vector would move its strings and could leave the stored c_str pointers
        // dangling, so room is reserved before the first string is kept. One call keeps 80
        // strings: 8 targets x 2 slots x 4 texts, plus 2 envelopes x 4 rows x 2 texts.
        strings.reserve (200);
        auto keep = [] (const String& s) { strings.push_back (s.toStdString()); return strings.back().c_str(); };

        for (auto& t : targets)
        {
            e.push_back ({ t.id, t.name, Kind::floating, t.start, t.end, t.interval, t.skew, t.def });
            // Two pairs of rows follow each target. For cutoff the order is cutoff, cutoffMA1,
            // cutoffMS1, cutoffMA2, cutoffMS2.
            for (int n = 1; n <= 2; ++n)
            {
                e.push_back ({ keep (String (t.id) + "MA" + String (n)), keep (String (t.name) + " Mod " + String (n)),
                               Kind::floating, -100, 100, 0.1f, 1, 0 });
                e.push_back ({ keep (String (t.id) + "MS" + String (n)), keep (String (t.name) + " Mod Type " + String (n)),
                               Kind::choice, 0, 8, 1, 1, 0 });
            }
        }

        for (auto m : { "A", "B" })
        {
            e.push_back ({ keep (String ("attack") + m), keep (String ("Attack ") + m), Kind::floating, 0, 10, 0.001f, 0.5f, 0 });
            e.push_back ({ keep (String ("decay") + m), keep (String ("Decay ") + m), Kind::floating, 0, 10, 0.001f, 0.5f, 0 });
            e.push_back ({ keep (String ("sust") + m), keep (String ("Sustain ") + m), Kind::floating, 0, 100, 1, 1, 100 });
            e.push_back ({ keep (String ("rel") + m), keep (String ("Release ") + m), Kind::floating, 0, 10, 0.001f, 0.5f, 0.001f });
        }

        e.push_back ({ "rateA", "Rate A", Kind::floating, 0.01f, 20, 0.01f, 1, 1 });
        e.push_back ({ "rateB", "Rate B", Kind::floating, 0.01f, 20, 0.01f, 1, 1 });
        e.push_back ({ "syncA", "Sync A", Kind::boolean, 0, 1, 1, 1, 1 });
        e.push_back ({ "syncB", "Sync B", Kind::boolean, 0, 1, 1, 1, 1 });
        e.push_back ({ "rateSyncA", "Rate Sync A", Kind::choice, 0, 20, 1, 1, 0 });
        e.push_back ({ "rateSyncB", "Rate Sync B", Kind::choice, 0, 20, 1, 1, 0 });
        e.push_back ({ "shapeA", "LFO Shape A", Kind::choice, 0, 3, 1, 1, 0 });
        e.push_back ({ "shapeB", "LFO Shape B", Kind::choice, 0, 3, 1, 1, 0 });
        e.push_back ({ "gain", "Gain", Kind::floating, -80, 6, 0.1f, 3.0f, 0 });
        return e;
    }

    class ParameterLayoutTest : public ::testing::Test
    {
    protected:
        // createPluginFilter returns a raw pointer that the caller owns, so the unique_ptr deletes
        // it with the fixture.
        std::unique_ptr<AudioProcessor> processor { createPluginFilter() };
    };
}

TEST_F (ParameterLayoutTest, HostSeesTheFiftyEightParametersInOrderWithTheirRangesAndDefaults)
{
    const auto expected = expectedLayout();
    const auto& params = processor->getParameters();
    ASSERT_EQ (params.size(), 58);
    ASSERT_EQ ((int) expected.size(), 58);

    for (int i = 0; i < 58; ++i)
    {
        const auto& e = expected[(size_t) i];
        SCOPED_TRACE (e.id);
        auto* withId = dynamic_cast<AudioProcessorParameterWithID*> (params[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), String (e.id));
        EXPECT_EQ (withId->getVersionHint(), 1);
        EXPECT_EQ (withId->getName (100), String (e.name));
        EXPECT_TRUE (withId->isAutomatable());
        EXPECT_FALSE (withId->isMetaParameter());
        EXPECT_TRUE (withId->getLabel().isEmpty());

        switch (e.kind)
        {
            case Kind::floating:
            {
                auto* f = dynamic_cast<AudioParameterFloat*> (withId);
                ASSERT_NE (f, nullptr);
                EXPECT_FLOAT_EQ (f->range.start, e.start);
                EXPECT_FLOAT_EQ (f->range.end, e.end);
                EXPECT_FLOAT_EQ (f->range.interval, e.interval);
                EXPECT_FLOAT_EQ (f->range.skew, e.skew);
                EXPECT_FALSE (f->range.symmetricSkew);
                EXPECT_FLOAT_EQ (f->get(), e.defaultValue);
                break;
            }
            case Kind::boolean:
            {
                auto* b = dynamic_cast<AudioParameterBool*> (withId);
                ASSERT_NE (b, nullptr);
                EXPECT_EQ (b->get(), e.defaultValue > 0.5f);
                break;
            }
            case Kind::choice:
            {
                auto* c = dynamic_cast<AudioParameterChoice*> (withId);
                ASSERT_NE (c, nullptr);
                // The list length stands in for the range: an end of 8 asks for 9 texts. The
                // default index is compared with 0 directly, not with the row.
                EXPECT_EQ (c->choices.size(), (int) e.end + 1);
                EXPECT_EQ (c->getIndex(), 0);
                break;
            }
        }
    }
}

TEST_F (ParameterLayoutTest, ChoiceListsHoldTheirExactTexts)
{
    auto& tree = static_cast<HalcyraAudioProcessor&> (*processor).getParameterTree();
    // The id must name a choice parameter, because the result of the cast is used at once.
    auto choicesOf = [&] (const char* id) { return dynamic_cast<AudioParameterChoice*> (tree.getParameter (id))->choices; };

    EXPECT_EQ (choicesOf ("inst").joinIntoString ("|"),
               "Typewriter|Computer Keyboard|MIDI Keyboard|Marshal Kit|Micron Kit|Uppercut Kit|Voltage Kit|Typewriter Bells|Typewriter Buzz");
    EXPECT_EQ (choicesOf ("shapeA").joinIntoString ("|"), "Sine|Triangle|Square|Saw");
    EXPECT_EQ (choicesOf ("rateSyncB").joinIntoString ("|"),
               "1/32 T|1/32|1/16 T|1/32 D|1/16|1/8 T|1/16 D|1/8|1/4 T|1/8 D|1/4|1/2 T|1/4 D|1/2|1/2 D|1 Bar|2 Bars|4 Bars|8 Bars|16 Bars|32 Bars");

    for (auto* p : processor->getParameters())
    {
        auto* c = dynamic_cast<AudioParameterChoice*> (p);
        // Picks the sixteen slots, two for each of the eight targets, by the MS in IDs such as
        // cutoffMS1. The match is case sensitive.
        if (c != nullptr && c->getParameterID().contains ("MS"))
            EXPECT_EQ (c->choices.joinIntoString ("|"), "Off|Envelope A|Envelope B|LFO A|LFO B|Touch|Mod|Key|Velocity");
    }

    auto* inst = tree.getParameter ("inst");
    EXPECT_EQ (inst->getText (inst->convertTo0to1 (2.0f), 100), "MIDI Keyboard");
}

TEST_F (ParameterLayoutTest, EnvelopeTimesShowMillisecondsBelowOneSecondAndSecondsAbove)
{
    struct Case { float seconds; const char* text; };
    // 0.9995 lies just below the switch and must stay in milliseconds with its half, while 1.0
    // already changes to seconds with two decimals.
    const Case cases[] = { { 0.0f, "0ms" }, { 0.001f, "1ms" }, { 0.25f, "250ms" }, { 0.9995f, "999.5ms" },
                           { 1.0f, "1.00s" }, { 2.5f, "2.50s" }, { 10.0f, "10.00s" } };

    auto& tree = static_cast<HalcyraAudioProcessor&> (*processor).getParameterTree();

    for (auto id : { "attackA", "decayA", "relA", "attackB", "decayB", "relB" })
    {
        auto* p = dynamic_cast<AudioParameterFloat*> (tree.getParameter (id));
        ASSERT_NE (p, nullptr);
        for (auto c : cases)
        {
            SCOPED_TRACE (String (id) + " " + String (c.seconds));
            EXPECT_EQ (HalcyraAudioProcessor::timeToText (c.seconds, 10), String (c.text));
            EXPECT_EQ (p->getCurrentValueAsText().isNotEmpty(), true);
        }
        // The value makes a round trip through the skewed range: 0.25 of 10 with a skew of 0.5
        // normalises to the square root of 0.025, about 0.158, and must still read as 250ms.
        p->setValueNotifyingHost (p->convertTo0to1 (0.25f));
        EXPECT_EQ (p->getCurrentValueAsText(), "250ms");
        p->setValueNotifyingHost (p->convertTo0to1 (1.0f));
        EXPECT_EQ (p->getCurrentValueAsText(), "1.00s");
    }

    // Sustain has no time text.
    EXPECT_EQ (tree.getParameter ("sustA")->getCurrentValueAsText(), "100");

    // Typed text is read as the leading number in seconds and clamped.
    auto* attack = tree.getParameter ("attackA");
    // The 250 counts as seconds and the ms is not used, so the value is held at the range end of
    // 10, which is 1.0 when normalised.
    EXPECT_FLOAT_EQ (attack->getValueForText ("250ms"), 1.0f);
}

TEST_F (ParameterLayoutTest, ReleaseDefaultIsTheNearestFloatToOneMillisecond)
{
    auto& tree = static_cast<HalcyraAudioProcessor&> (*processor).getParameterTree();
    // EXPECT_EQ asks for the identical float, which is stricter than the comparison of defaults in
    // the layout test, where a few units in the last place may differ.
    EXPECT_EQ (*tree.getRawParameterValue ("relA"), 0.001f);
    EXPECT_EQ (*tree.getRawParameterValue ("relB"), 0.001f);
}
