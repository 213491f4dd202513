/*
 * Checks the randomiser's parameter list and what a call to randomise does to a processor.
 * expectedOrder builds the 56 ids on its own, and both tests compare with it position by position.
 * The first test looks at the list alone: its ids, their presence in the parameter tree and how
 * some ranges reshape a draw. The second calls the randomiser twice and reads its printed lines,
 * while a GestureRecorder logs what the parameters tell their listeners.
 */
#include <gtest/gtest.h>

#include "presets/RandomiseParameters.h"
#include "processor/PluginProcessor.h"
#include "support/StdoutCapture.h"

#include <map>

using namespace juce;

namespace
{
    /** Records each parameter's gestures and value changes as a string such as "(v)". */
    struct GestureRecorder : AudioProcessorParameter::Listener
    {
        explicit GestureRecorder (AudioProcessor& p) : processor (p)
        {
            for (auto* parameter : processor.getParameters())
                parameter->addListener (this);
        }

        // The parameters hold a raw pointer to this listener, so it must be removed from them
        // while the processor still exists.
        ~GestureRecorder() override
        {
            for (auto* parameter : processor.getParameters())
                parameter->removeListener (this);
        }

        void parameterValueChanged (int index, float) override { events[index] += "v"; }
        void parameterGestureChanged (int index, bool starting) override { events[index] += starting ? "(" : ")"; }

        AudioProcessor& processor;
        // Keyed by parameter index. The first event creates the entry, so a missing index means
        // that nothing was reported for it.
        std::map<int, std::string> events;
    };

    // Eight base ids, then 16 target ids and 8 modulator ids for each of two slots: 8 + 2 * 24 =
    // 56.
    std::vector<std::string> expectedOrder()
    {
        std::vector<std::string> ids { "cutoff", "drive", "res", "sRate", "bits", "offset", "size", "mix" };

        for (auto [slot, modulator] : { std::pair<const char*, const char*> { "1", "A" }, { "2", "B" } })
        {
            // Not the order of the base ids: here res comes before drive and bits before sRate.
            // Slot 1 starts with cutoffMA1, cutoffMS1, resMA1.
            for (auto* target : { "cutoff", "res", "drive", "offset", "bits", "sRate", "size", "mix" })
            {
                ids.push_back (std::string (target) + "MA" + slot);
                ids.push_back (std::string (target) + "MS" + slot);
            }

            for (auto* name : { "attack", "decay", "sust", "rel", "rate", "rateSync", "shape", "sync" })
                ids.push_back (std::string (name) + modulator);
        }

        return ids;
    }
}

TEST (RandomiseParameters, ListHoldsFiftySixParametersWithTheirShaping)
{
    HalcyraAudioProcessor processor;
    const auto list = RandomiseParameters::createProcessorList();

    const auto expected = expectedOrder();
    ASSERT_EQ (list.size(), 56u);

    for (size_t i = 0; i < list.size(); ++i)
    {
        EXPECT_EQ (list[i].paramID.toStdString(), expected[i]) << i;
        EXPECT_NE (processor.getParameterTree().getParameter (list[i].paramID), nullptr) << expected[i];
    }

    // r = 0.5 through each entry's range: skew 10 pushes towards the top, the
    // drive's skew 0.5 towards the bottom, and the resonance stays below 0.7.
    struct Case { size_t index; float r, mapped; };
    // The skewed results are end * r^(1 / skew): 0.5^(1/10) = 0.933033, 0.5^(1/0.5) = 0.25, and
    // for res 0.7 * 0.5^(1/0.7) = 0.260049. Entries 20 (sizeMA1) and 55 (syncB) return r
    // unchanged.
    const Case cases[] = {
        { 0, 0.5f, 0.933033f }, { 1, 0.5f, 0.25f }, { 2, 0.5f, 0.260049f }, { 3, 0.5f, 0.933033f },
        { 4, 0.5f, 0.933033f }, { 5, 0.5f, 0.5f }, { 20, 0.3f, 0.3f }, { 55, 0.9f, 0.9f },
        { 2, 0.0f, 0.0f }, { 2, 1.0f, 0.7f }, { 0, 0.0f, 0.0f }, { 1, 1.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        const auto& range = list[c.index].range;
        EXPECT_NEAR (range.snapToLegalValue (range.convertFrom0to1 (c.r)), c.mapped, 1.0e-6f) << expected[c.index] << " r " << c.r;
    }
}

TEST (RandomiseParameters, EachCallSetsEveryListedParameterInOneGestureAndPrintsOneLineEach)
{
    HalcyraAudioProcessor processor;
    auto& tree = processor.getParameterTree();

    RandomiseParameters randomiser (tree);
    randomiser.randomise(); // an empty list does nothing

    randomiser.params = RandomiseParameters::createProcessorList();
    const auto expected = expectedOrder();

    // Start from values that no random draw reproduces exactly, so every change shows.
    tree.getParameter ("inst")->setValueNotifyingHost (tree.getParameter ("inst")->convertTo0to1 (5.0f));
    // Neither inst nor gain is in the list, so 5 and -12 must still be there after both calls.
    tree.getParameter ("gain")->setValueNotifyingHost (tree.getParameter ("gain")->convertTo0to1 (-12.0f));

    std::vector<float> previousValues;

    for (int call = 0; call < 2; ++call)
    {
        // A new recorder for each call: one kept across both would hold "(v)(v)" the second time.
        GestureRecorder recorder (processor);
        PlinkoraTest::StdoutCapture capture;

        randomiser.randomise();

        const auto lines = capture.takeLines();
        ASSERT_EQ (lines.size(), 56);

        std::vector<float> values;

        for (size_t i = 0; i < 56; ++i)
        {
            const auto line = lines[(int) i];
            const auto prefix = String (expected[i]) + " Random: ";
            ASSERT_TRUE (line.startsWith (prefix)) << line;
            ASSERT_TRUE (line.contains (" Mapped : ")) << line;

            // The draw is the text between the prefix and the next space. Both numbers are read
            // back from print, hence the tolerance when they are compared.
            const auto r = line.fromFirstOccurrenceOf (prefix, false, false).upToFirstOccurrenceOf (" ", false, false).getFloatValue();
            const auto v = line.fromFirstOccurrenceOf (" Mapped : ", false, false).getFloatValue();
            const auto& range = randomiser.params[i].range;
            EXPECT_GE (r, 0.0f);
            EXPECT_LT (r, 1.0f);
            EXPECT_NEAR (v, range.convertFrom0to1 (r), 2.0e-5f) << line;

            auto* parameter = tree.getParameter (expected[i]);
            EXPECT_EQ (recorder.events[parameter->getParameterIndex()], "(v)") << expected[i];
            values.push_back (parameter->getValue());
        }

        // getValue gives the normalised position, so the list's upper end of 0.7 caps that and not
        // the plain value.
        EXPECT_LE (tree.getParameter ("res")->getValue(), 0.7f);

        EXPECT_FLOAT_EQ (tree.getRawParameterValue ("inst")->load(), 5.0f);
        EXPECT_FLOAT_EQ (tree.getRawParameterValue ("gain")->load(), -12.0f);
        // count looks without inserting, whereas operator[] would create the very entry that must
        // be absent.
        EXPECT_EQ (recorder.events.count (tree.getParameter ("inst")->getParameterIndex()), 0u);
        EXPECT_EQ (recorder.events.count (tree.getParameter ("gain")->getParameterIndex()), 0u);

        if (call == 1)
            EXPECT_NE (values, previousValues) << "each call draws from a freshly seeded generator";

        previousValues = values;
    }
}
