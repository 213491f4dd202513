#pragma once

#include <cmath>
#include <limits>
#include <vector>

#include <juce_dsp/juce_dsp.h>

#include "AudioEffect.h"
#include "ModulationParameter.h"

namespace Ondara
{

/** A state-variable filter with a modulated cutoff (hertz) and resonance (percent).

    It is the framework's topology-preserving state-variable filter
    (dsp::StateVariableTPTFilter: g = tan (pi fc / fs), R2 = 1 / resonance,
    h = 1 / (1 + R2 g + g^2)), run in its state-space form so that a frame costs
    a few multiply-adds on two states per channel. The resonance 0..100 % maps
    onto the framework filter's 0.1..10, and the cutoff is kept just below the
    Nyquist frequency. `filter` holds the type and the settings last applied.

    Both settings follow their modulation sources at the frame being filtered,
    read at the view's sourceIndex plus the frame's index in the view. While a
    setting ramps (a new value or amount) it is read at every frame; otherwise
    it is read every controlInterval frames of the sources' block, and the
    coefficients glide linearly to the new values over the interval. The grid
    of those frames is the block's, so the result does not depend on how a
    block is split. After restartModulation() (a voice's new note) the next
    frame starts on its own values, with no glide from the previous note.

    A view with fewer channels than the filter was set up for stands for
    identical channels: the channels beyond it take the last channel's state.

    After setup() the owner chooses the filter type (filter.setType) and sets enabled:
    while enabled is 0 the samples pass unchanged, but the filter state keeps running,
    so switching it on later continues without a reset.
*/
template <typename SampleType>
class StateVariableFilter : public AudioEffect<SampleType>
{
public:
    /** Frames of the sources' block between two readings of settings that do not ramp. */
    static constexpr int controlInterval = 32;

    void setup (double sampleRate, int blockSize, int numChannels, int numModSources) override
    {
        cutoff.setup (sampleRate, numChannels, 500, SampleType (0.01), numModSources, SampleType (0.5));
        cutoff.minValue = 10;
        cutoff.maxValue = 22000;

        resonance.setup (sampleRate, numChannels, 1, SampleType (0.01), numModSources, 1);
        resonance.minValue = 0;
        resonance.maxValue = 100;

        spec = this->makeProcessSpec (sampleRate, blockSize, numChannels);
        filter.prepare (spec);
        filter.reset();

        numSetupChannels = juce::jmax (0, numChannels);
        states.assign ((size_t) juce::jmax (1, numChannels), State {});
        targetSettings = { std::numeric_limits<SampleType>::quiet_NaN(), std::numeric_limits<SampleType>::quiet_NaN() };
        appliedCutoff = appliedResonance = std::numeric_limits<SampleType>::quiet_NaN();
        restartPending = true;
    }

    void processAudio (AudioBufferInfo<SampleType>& buffer) override
    {
        const auto numChannels = juce::jmin ((int) buffer.channels.size(), numSetupChannels);
        const auto numSamples = buffer.numSamples;

        if (numChannels <= 0 || numSamples <= 0)
            return;

        int done = 0;

        while (done < numSamples)
        {
            const auto index = buffer.sourceIndex + done;
            const auto toGrid = controlInterval - positiveModulo (index, controlInterval);
            const auto chunk = juce::jmin (toGrid, numSamples - done);

            if (cutoff.isSmoothing (0) || resonance.isSmoothing (0))
            {
                // A ramping setting: read at every frame, no glide.
                for (int k = 0; k < chunk; ++k)
                {
                    jumpTo (target (index + k));
                    runFrames (buffer, numChannels, done + k, 1);
                }

                restartPending = false;
            }
            else
            {
                if (restartPending)
                {
                    jumpTo (target (index));
                    restartPending = false;
                }
                else if (toGrid == controlInterval)
                {
                    glideTo (target (index));
                }

                runFrames (buffer, numChannels, done, chunk);
            }

            for (int channel = 1; channel < numSetupChannels; ++channel)
            {
                cutoff.skip (channel, chunk);
                resonance.skip (channel, chunk);
            }

            done += chunk;
        }

        // The channels the view leaves out stand for copies of its last one.
        for (size_t channel = (size_t) numChannels; channel < states.size(); ++channel)
            states[channel] = states[(size_t) numChannels - 1];

        applyToFramework();
    }

    /** The next frame starts on the settings read at it, without a glide from
        the present coefficients: a voice calls this when it starts a note. */
    void restartModulation() noexcept override
    {
        restartPending = true;
    }

    ModulationParameter<SampleType> cutoff;      // hertz, 10..22000, skew 0.5
    ModulationParameter<SampleType> resonance;   // percent, 0..100
    juce::dsp::StateVariableTPTFilter<SampleType> filter;
    juce::dsp::ProcessSpec spec { 44100.0, 0, 0 };
    int enabled = 0;

private:
    /** The state-space form of one filter step: the output and the two new
        states as sums of the input and the two present states. */
    struct Coefficients
    {
        SampleType out[3] {};    // output from x, s1, s2
        SampleType s1[3] {};     // next s1 from x, s1, s2
        SampleType s2[3] {};     // next s2 from x, s1, s2
    };

    struct State
    {
        SampleType s1 = 0, s2 = 0;
    };

    struct Settings
    {
        SampleType cutoff, resonance;
    };

    static int positiveModulo (int value, int divisor) noexcept
    {
        const auto r = value % divisor;
        return r < 0 ? r + divisor : r;
    }

    /** Reads both settings for the frame at this index of the sources. */
    Settings target (int sourceIndex)
    {
        const auto q = resonance.getNextModulatedParameterValue (0, sourceIndex);
        const auto f = cutoff.getNextModulatedParameterValue (0, sourceIndex);
        const auto cutoffCap = (SampleType) (spec.sampleRate * 0.5 - 1.0);
        return { juce::jmin (f, cutoffCap), frameworkResonance (q) };
    }

    /** The coefficients of the framework filter's step for the settings, as
        the framework computes g, R2 and h. */
    Coefficients coefficientsFor (const Settings& settings) const noexcept
    {
        const auto g = (SampleType) std::tan (juce::MathConstants<double>::pi * settings.cutoff / spec.sampleRate);
        const auto R2 = (SampleType) (1.0 / settings.resonance);
        const auto h = (SampleType) (1.0 / (1.0 + R2 * g + g * g));

        // yHP = h (x - (g + R2) s1 - s2), yBP = g yHP + s1, yLP = g yBP + s2,
        // s1' = 2 yBP - s1, s2' = 2 yLP - s2.
        const double gd = g, hd = h, gR2 = (double) g + (double) R2;
        const double hp[3] = { hd, -hd * gR2, -hd };
        const double bp[3] = { gd * hp[0], gd * hp[1] + 1.0, gd * hp[2] };
        const double lp[3] = { gd * bp[0], gd * bp[1], gd * bp[2] + 1.0 };

        const double* output = lp;
        switch (filter.getType())
        {
            case juce::dsp::StateVariableTPTFilterType::bandpass: output = bp; break;
            case juce::dsp::StateVariableTPTFilterType::highpass: output = hp; break;
            case juce::dsp::StateVariableTPTFilterType::lowpass:
            default: break;
        }

        Coefficients c;
        for (int k = 0; k < 3; ++k)
        {
            c.out[k] = (SampleType) output[k];
            c.s1[k] = (SampleType) (2.0 * bp[k] - (k == 1 ? 1.0 : 0.0));
            c.s2[k] = (SampleType) (2.0 * lp[k] - (k == 2 ? 1.0 : 0.0));
        }
        return c;
    }

    /** Computes the coefficients for new settings; unchanged settings keep them. */
    const Coefficients& coefficientsAt (const Settings& settings)
    {
        const auto type = filter.getType();

        if (! (settings.cutoff == targetSettings.cutoff && settings.resonance == targetSettings.resonance && type == targetType))
        {
            targetSettings = settings;
            targetType = type;
            targetCoefficients = coefficientsFor (settings);
        }
        return targetCoefficients;
    }

    void jumpTo (const Settings& settings)
    {
        current = coefficientsAt (settings);
        step = {};
        gliding = false;
        lastSettings = settings;
    }

    void glideTo (const Settings& settings)
    {
        const auto& next = coefficientsAt (settings);
        lastSettings = settings;
        gliding = false;

        for (int k = 0; k < 3; ++k)
        {
            step.out[k] = (next.out[k] - current.out[k]) / (SampleType) controlInterval;
            step.s1[k] = (next.s1[k] - current.s1[k]) / (SampleType) controlInterval;
            step.s2[k] = (next.s2[k] - current.s2[k]) / (SampleType) controlInterval;
            gliding = gliding || step.out[k] != 0 || step.s1[k] != 0 || step.s2[k] != 0;
        }

        glideEnd = next;
        glideLeft = controlInterval;
    }

    /** Runs frames [first, first + count) of every channel of the view. */
    void runFrames (AudioBufferInfo<SampleType>& buffer, int numChannels, int first, int count) noexcept
    {
        auto* const* channels = buffer.channels.data();
        const bool write = enabled != 0;

        if (! gliding)
        {
            if (numChannels == 1)
                runSteady<1> (channels, first, count, write);
            else if (numChannels == 2)
                runSteady<2> (channels, first, count, write);
            else
                for (int channel = 0; channel < numChannels; ++channel)
                    runSteadyChannel (channels[channel] + first, states[(size_t) channel], count, write);
            return;
        }

        const auto n = juce::jmin (count, glideLeft);

        for (int channel = 0; channel < numChannels; ++channel)
            runGlidingChannel (channels[channel] + first, states[(size_t) channel], current, n, write);

        // The coefficients moved n steps; at the end of the glide they are the target's.
        glideLeft -= n;
        if (glideLeft == 0)
        {
            current = glideEnd;
            step = {};
            gliding = false;
        }
        else
        {
            advance (current, n);
        }

        if (n < count)
            runFrames (buffer, numChannels, first + n, count - n);
    }

    template <int numChannels>
    void runSteady (SampleType* const* channels, int first, int count, bool write) noexcept
    {
        if constexpr (numChannels == 1)
        {
            runSteadyChannel (channels[0] + first, states[0], count, write);
        }
        else
        {
            // Both channels in one loop: two independent recursions side by side.
            const auto c = current;
            auto* a = channels[0] + first;
            auto* b = channels[1] + first;
            auto sa = states[0], sb = states[1];

            for (int i = 0; i < count; ++i)
            {
                const auto xa = a[i], xb = b[i];
                const auto ya = c.out[0] * xa + c.out[1] * sa.s1 + c.out[2] * sa.s2;
                const auto yb = c.out[0] * xb + c.out[1] * sb.s1 + c.out[2] * sb.s2;
                const auto a1 = (c.s1[0] * xa + c.s1[2] * sa.s2) + c.s1[1] * sa.s1;
                const auto a2 = (c.s2[0] * xa + c.s2[1] * sa.s1) + c.s2[2] * sa.s2;
                const auto b1 = (c.s1[0] * xb + c.s1[2] * sb.s2) + c.s1[1] * sb.s1;
                const auto b2 = (c.s2[0] * xb + c.s2[1] * sb.s1) + c.s2[2] * sb.s2;
                sa = { a1, a2 };
                sb = { b1, b2 };

                if (write)
                {
                    a[i] = ya;
                    b[i] = yb;
                }
            }

            states[0] = sa;
            states[1] = sb;
        }
    }

    void runSteadyChannel (SampleType* samples, State& state, int count, bool write) noexcept
    {
        const auto c = current;
        auto s = state;

        if (write)
        {
            for (int i = 0; i < count; ++i)
            {
                const auto x = samples[i];
                samples[i] = c.out[0] * x + c.out[1] * s.s1 + c.out[2] * s.s2;
                s = { (c.s1[0] * x + c.s1[2] * s.s2) + c.s1[1] * s.s1,
                      (c.s2[0] * x + c.s2[1] * s.s1) + c.s2[2] * s.s2 };
            }
        }
        else
        {
            for (int i = 0; i < count; ++i)
            {
                const auto x = samples[i];
                s = { (c.s1[0] * x + c.s1[2] * s.s2) + c.s1[1] * s.s1,
                      (c.s2[0] * x + c.s2[1] * s.s1) + c.s2[2] * s.s2 };
            }
        }

        state = s;
    }

    void runGlidingChannel (SampleType* samples, State& state, Coefficients c, int count, bool write) noexcept
    {
        auto s = state;

        for (int i = 0; i < count; ++i)
        {
            advance (c, 1);
            const auto x = samples[i];
            const auto y = c.out[0] * x + c.out[1] * s.s1 + c.out[2] * s.s2;
            s = { (c.s1[0] * x + c.s1[2] * s.s2) + c.s1[1] * s.s1,
                  (c.s2[0] * x + c.s2[1] * s.s1) + c.s2[2] * s.s2 };

            if (write)
                samples[i] = y;
        }

        state = s;
    }

    void advance (Coefficients& c, int steps) const noexcept
    {
        const auto n = (SampleType) steps;
        for (int k = 0; k < 3; ++k)
        {
            c.out[k] += step.out[k] * n;
            c.s1[k] += step.s1[k] * n;
            c.s2[k] += step.s2[k] * n;
        }
    }

    /** Hands the settings last applied to the framework filter, for its readers. */
    void applyToFramework()
    {
        if (lastSettings.resonance != appliedResonance)
        {
            appliedResonance = lastSettings.resonance;
            filter.setResonance (appliedResonance);
        }

        if (lastSettings.cutoff != appliedCutoff)
        {
            appliedCutoff = lastSettings.cutoff;
            filter.setCutoffFrequency (appliedCutoff);
        }
    }

    /** Maps 0..100 % onto the framework's resonance 0.1..10. The resonance mostly
        stands still, so the last mapping is kept and reused for the same percentage. */
    SampleType frameworkResonance (SampleType percent) noexcept
    {
        // A NaN never equals itself, so it is mapped afresh every time, like any new value.
        if (percent != mappedPercent)
        {
            mappedPercent = percent;
            mappedResonance = (SampleType) ((double) percent / 100.0 * 9.9 + 0.1);
        }

        return mappedResonance;
    }

    SampleType mappedPercent = std::numeric_limits<SampleType>::quiet_NaN();
    SampleType mappedResonance = 0;

    std::vector<State> states;                  // per channel
    Coefficients current, step, glideEnd, targetCoefficients;
    Settings targetSettings { std::numeric_limits<SampleType>::quiet_NaN(), std::numeric_limits<SampleType>::quiet_NaN() };
    Settings lastSettings { 500, 1 };
    SampleType appliedCutoff = 0, appliedResonance = 0;
    juce::dsp::StateVariableTPTFilterType targetType = juce::dsp::StateVariableTPTFilterType::lowpass;
    int numSetupChannels = 0;
    int glideLeft = 0;
    bool gliding = false;
    bool restartPending = true;
};

} // namespace Ondara
