#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

#include <juce_dsp/juce_dsp.h>

#include "AudioEffect.h"
#include "ModulationParameter.h"
#include "Simd.h"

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

    /** Empties the filter's states; the next frame starts on its own
        settings, as after restartModulation(). */
    void clearState() noexcept override
    {
        std::fill (states.begin(), states.end(), State {});
        cutoff.settle();
        resonance.settle();
        step = {};
        gliding = false;
        glideLeft = 0;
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
           #if ONDARA_SSE2
            if constexpr (std::is_same_v<SampleType, float>)
            {
                runSteadyPair (channels[0] + first, channels[1] + first, count, write);
                return;
            }
           #endif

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

   #if ONDARA_SSE2
    /** Two channels at steady coefficients, the left channel in lane 0 and the
        right one in lane 1 of each register: the same operations as the scalar
        recursion, one instruction for both channels. Four frames are loaded
        and stored at a time and taken apart into their frames. */
    void runSteadyPair (float* a, float* b, int count, bool write) noexcept
    {
        const auto& c = current;
        const auto o0 = _mm_set1_ps (c.out[0]), o1 = _mm_set1_ps (c.out[1]), o2 = _mm_set1_ps (c.out[2]);
        const auto p0 = _mm_set1_ps (c.s1[0]), p1 = _mm_set1_ps (c.s1[1]), p2 = _mm_set1_ps (c.s1[2]);
        const auto q0 = _mm_set1_ps (c.s2[0]), q1 = _mm_set1_ps (c.s2[1]), q2 = _mm_set1_ps (c.s2[2]);

        auto s1 = _mm_setr_ps (states[0].s1, states[1].s1, 0.0f, 0.0f);
        auto s2 = _mm_setr_ps (states[0].s2, states[1].s2, 0.0f, 0.0f);

        // One step on the frame in lanes 0 and 1 of x; returns the output.
        const auto stepOnce = [&] (__m128 x) noexcept
        {
            const auto y = _mm_add_ps (_mm_add_ps (_mm_mul_ps (o0, x), _mm_mul_ps (o1, s1)), _mm_mul_ps (o2, s2));
            const auto n1 = _mm_add_ps (_mm_add_ps (_mm_mul_ps (p0, x), _mm_mul_ps (p2, s2)), _mm_mul_ps (p1, s1));
            const auto n2 = _mm_add_ps (_mm_add_ps (_mm_mul_ps (q0, x), _mm_mul_ps (q1, s1)), _mm_mul_ps (q2, s2));
            s1 = n1;
            s2 = n2;
            return y;
        };

        int i = 0;

        for (; i + 4 <= count; i += 4)
        {
            const auto left = _mm_loadu_ps (a + i), right = _mm_loadu_ps (b + i);
            const auto frames01 = _mm_unpacklo_ps (left, right);     // a0 b0 a1 b1
            const auto frames23 = _mm_unpackhi_ps (left, right);     // a2 b2 a3 b3

            const auto y0 = stepOnce (frames01);
            const auto y1 = stepOnce (_mm_movehl_ps (frames01, frames01));
            const auto y2 = stepOnce (frames23);
            const auto y3 = stepOnce (_mm_movehl_ps (frames23, frames23));

            if (write)
            {
                const auto y01 = _mm_movelh_ps (y0, y1);             // ya0 yb0 ya1 yb1
                const auto y23 = _mm_movelh_ps (y2, y3);
                _mm_storeu_ps (a + i, _mm_shuffle_ps (y01, y23, _MM_SHUFFLE (2, 0, 2, 0)));
                _mm_storeu_ps (b + i, _mm_shuffle_ps (y01, y23, _MM_SHUFFLE (3, 1, 3, 1)));
            }
        }

        for (; i < count; ++i)
        {
            const auto y = stepOnce (_mm_unpacklo_ps (_mm_load_ss (a + i), _mm_load_ss (b + i)));

            if (write)
            {
                _mm_store_ss (a + i, y);
                _mm_store_ss (b + i, _mm_shuffle_ps (y, y, _MM_SHUFFLE (1, 1, 1, 1)));
            }
        }

        alignas (16) float lanes[4];
        _mm_store_ps (lanes, s1);
        states[0].s1 = lanes[0];
        states[1].s1 = lanes[1];
        _mm_store_ps (lanes, s2);
        states[0].s2 = lanes[0];
        states[1].s2 = lanes[1];
    }
   #endif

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
