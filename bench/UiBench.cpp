// Cost of the look-and-feel's two drawings that repaint all the time: an
// effect knob with two modulation rings and its live tick (the editor has 8,
// repainted every 30 ms) and the two-row gain meter (every 33 ms). Each
// iteration paints the whole component into an image with the framework's
// software renderer, as a window repaint would.
//
//   build/bench/PlinkoraBench --benchmark_filter=Ui
//
// The reported time is one paint, in nanoseconds; 8 knobs every 30 ms and the
// meter every 33 ms cost (8 x knob / 30 ms + meter / 33 ms) of one core. The
// argument is the knob's side or the meter's width in pixels.

#include <benchmark/benchmark.h>

#include "ui/AnimatedSlider.h"
#include "ui/MeterSlider.h"
#include "ui/UserInterface.h"

#include <atomic>

namespace
{
void paintRepeatedly (benchmark::State& state, juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        component.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
}

void BM_UiKnobWithTwoRings (benchmark::State& state)
{
    UserInterface ui;
    ui.lineThickness = 2.0f;

    // An effect knob as the editor lays it out at its default size.
    AnimatedSlider knob;
    knob.setLookAndFeel (&ui);
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.setRange (0.0, 1.0);
    knob.setValue (0.55);
    knob.modEnds = { { 1, 0.85f }, { 5, 0.3f } };
    knob.liveProportion = 0.7f;
    knob.setSize ((int) state.range (0), (int) state.range (0));

    paintRepeatedly (state, knob);
    knob.setLookAndFeel (nullptr);
}
BENCHMARK (BM_UiKnobWithTwoRings)->Arg (60)->Arg (120)->Unit (benchmark::kNanosecond);

void BM_UiGainMeter (benchmark::State& state)
{
    UserInterface ui;
    std::atomic<float> left { -12.0f }, right { 3.0f };

    MeterSlider meter;
    meter.setLookAndFeel (&ui);
    meter.setSliderStyle (juce::Slider::LinearHorizontal);
    meter.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    meter.setNormalisableRange ({ -80.0, 6.0, 0.1, 3.0 });
    meter.setValue (0.0);
    meter.meters = { &left, &right };
    meter.setSize ((int) state.range (0), 17);
    meter.stopTimer();

    paintRepeatedly (state, meter);
    meter.setLookAndFeel (nullptr);
}
BENCHMARK (BM_UiGainMeter)->Arg (240)->Arg (480)->Unit (benchmark::kNanosecond);
} // namespace
