/*
 * Runs the tests inside one environment that creates the scoped test home before JUCE starts and
 * shuts JUCE down before the home goes, so the framework lives entirely within that home.
 */
#include <gtest/gtest.h>

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/TestHome.h"

namespace
{
    /** Starts the framework (message manager, GUI) once for the test process. */
    class JuceEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            home = std::make_unique<PlinkoraTest::ScopedTestHome>();
            juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        }

        void TearDown() override
        {
            juce.reset();
            home.reset();
        }

    private:
        std::unique_ptr<PlinkoraTest::ScopedTestHome> home;
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
    };
}

// GoogleTest takes ownership of the registered environment and deletes it, so the plain new needs
// no matching delete.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
    return RUN_ALL_TESTS();
}
