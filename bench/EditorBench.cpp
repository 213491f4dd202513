// Opening the editor (construction with its first layout, then the first
// paint of the whole window) and one full repaint, at the default width.
#include <benchmark/benchmark.h>

#include "processor/PluginProcessor.h"
#include "support/TestHome.h"
#include "ui/PluginEditor.h"

namespace
{
// The home is declared first, so it is built before the processor and destroyed after it.
struct EditorBenchProcessor
{
    PlinkoraTest::ScopedTestHome home;
    HalcyraAudioProcessor processor;
};

// Built on the first call and kept until the program ends. Both benchmarks share the instance, and
// each fetches it ahead of its timed loop, so building the processor is not measured.
HalcyraAudioProcessor& benchProcessor()
{
    static EditorBenchProcessor instance;
    return instance.processor;
}

void paintWhole (juce::Component& editor)
{
    // A new cleared image is made for each paint, so its allocation is part of the measured time.
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    juce::Graphics g (image);
    editor.paintEntireComponent (g, true);
    benchmark::DoNotOptimize (image.getPixelAt (editor.getWidth() / 2, editor.getHeight() / 2));
}

// The processor must be told first: it remembers its active editor, and createEditorIfNeeded()
// would hand that one out again instead of building a new one.
void closeEditor (HalcyraAudioProcessor& processor, std::unique_ptr<juce::AudioProcessorEditor>& editor)
{
    processor.editorBeingDeleted (editor.get());
    editor.reset();
}
} // namespace

static void BM_EditorOpen (benchmark::State& state)
{
    auto& processor = benchProcessor();
    processor.windowSize = 1000;

    for (auto _ : state)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        paintWhole (*editor);

        // Closing is kept off the clock, so an iteration counts only opening and the first paint.
        state.PauseTiming();
        closeEditor (processor, editor);
        state.ResumeTiming();
    }
}
BENCHMARK (BM_EditorOpen)->Unit (benchmark::kMillisecond);

static void BM_EditorRepaint (benchmark::State& state)
{
    auto& processor = benchProcessor();
    processor.windowSize = 1000;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    // One paint before the loop keeps first-paint work out of the repaint figure.
    paintWhole (*editor);

    for (auto _ : state)
        paintWhole (*editor);

    closeEditor (processor, editor);
}
BENCHMARK (BM_EditorRepaint)->Unit (benchmark::kMillisecond);
