#pragma once

#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "support/TestHome.h"

#include <atomic>

namespace PlinkoraTest
{
/** The processor with its load times readable by the tests. */
struct PresetTestProcessor : HalcyraAudioProcessor
{
    using SorvanePresets::lastLoadTime;
};

/** A processor in a fresh home folder, whose preset manager runs on a clock
    that the test sets, and whose save dialog returns `fileToChoose` at once. */
class PresetFixture : public ::testing::Test
{
protected:
    PresetFixture();

    juce::AudioProcessorValueTreeState& tree() { return processor->getParameterTree(); }
    juce::String name() const { return processor->presetValue.toString(); }

    /** Changes a parameter on this thread, to a plain value. */
    void change (const char* id, float plainValue);

    /** The document that saving would write now. */
    juce::String currentDocument();

    /** A preset document equal to the current one except for the given values. */
    juce::String documentWith (const juce::StringPairArray& values);

    /** Writes a file at a path relative to the product folder. */
    juce::File writeProductFile (const juce::String& relativePath, const juce::String& content);

    /** Gives the preset manager a combo box and rebuilds its menu. */
    void attachComboBox();

    juce::File productFolder() const { return processor->getProductFolder(); }
    juce::File userFolder() const { return processor->getUserFolder(); }

    ScopedTestHome home;
    std::atomic<juce::int64> now { 1700000000000 };
    std::unique_ptr<PresetTestProcessor> processor;
    std::shared_ptr<juce::ComboBox> box;
    int boxChanges = 0;

    juce::File fileToChoose;
    int dialogFlags = -1;
    int dialogsOpened = 0;
};

/** The menu as text: items as "name=id", submenus as "name[...]". */
juce::String describeMenu (const juce::PopupMenu& menu);
}
