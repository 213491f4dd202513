#include "presets/RandomiseParameters.h"

#include <iostream>

using namespace juce;

RandomiseParameters::RandomiseParameters (AudioProcessorValueTreeState& parameterTree)
    : apvts (parameterTree)
{
}

void RandomiseParameters::randomise()
{
    Random random;

    if (params.empty())
        return;

    for (const auto& settings : params)
    {
        const auto r = random.nextFloat();
        auto* parameter = apvts.getParameter (settings.paramID);

        auto v = settings.range.convertFrom0to1 (r);
        v = settings.range.snapToLegalValue (v);

        std::cout << settings.paramID << " Random: " << r << " Mapped : " << v << std::endl;

        if (parameter == nullptr)
            continue;

        // The value is a normalised one: the parameter's own range maps it
        // afterwards, so the shaping acts on the distribution over its span.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (v);
        parameter->endChangeGesture();
    }
}

std::vector<RandomiseParameters::ParamSettings> RandomiseParameters::createProcessorList()
{
    std::vector<ParamSettings> list;

    auto add = [&list] (const String& id, NormalisableRange<float> range = {})
    {
        list.push_back ({ id, range });
    };

    // Skew 10 pushes these towards the top of their span, skew 0.5 pushes
    // the drive towards the bottom, and the resonance stays at or below 0.7.
    add ("cutoff", { 0.0f, 1.0f, 0.0f, 10.0f });
    add ("drive", { 0.0f, 1.0f, 0.0f, 0.5f });
    add ("res", { 0.0f, 0.7f, 0.0f, 0.7f });
    add ("sRate", { 0.0f, 1.0f, 0.0f, 10.0f });
    add ("bits", { 0.0f, 1.0f, 0.0f, 10.0f });
    add ("offset");
    add ("size");
    add ("mix");

    const StringArray targets { "cutoff", "res", "drive", "offset", "bits", "sRate", "size", "mix" };
    const StringArray modulatorParameters { "attack", "decay", "sust", "rel", "rate", "rateSync", "shape", "sync" };

    // Slot 1 goes with modulator A, slot 2 with modulator B.
    for (const auto& [slot, modulator] : { std::pair<const char*, const char*> { "1", "A" }, { "2", "B" } })
    {
        for (const auto& target : targets)
        {
            add (target + "MA" + slot);
            add (target + "MS" + slot);
        }

        for (const auto& name : modulatorParameters)
            add (name + modulator);
    }

    return list;
}
