#include "contentpack/TonalSounds.h"

#include <cmath>
#include <complex>

namespace ContentPack::TonalSounds
{
using namespace Synthesis;

namespace
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    double noteFrequency (int midiNote)
    {
        return 440.0 * std::pow (2.0, (midiNote - 69) / 12.0);
    }

    Signal signalOfFrames (int frames)
    {
        return Signal (sampleRate, frames / sampleRate);
    }

    /** Adds a sine partial whose amplitude follows `amplitudeAt (frame)`. */
    template <typename AmplitudeFunction>
    void addPartial (Signal& s, double frequency, double phase, AmplitudeFunction&& amplitudeAt)
    {
        const auto step = std::polar (1.0, twoPi * frequency / s.sampleRate);
        auto z = std::polar (1.0, phase);

        for (int i = 0; i < s.size(); ++i)
        {
            s.samples[(size_t) i] += (float) (amplitudeAt (i) * z.imag());
            z *= step;

            if ((i & 4095) == 4095)
                z /= std::abs (z); // keep the phasor on the unit circle
        }
    }

    /** Scales a tone to a loudness (the RMS of its steady part), but never
        beyond a peak level: spiky low buzzes would otherwise sound quieter
        than smooth high ones of the same peak. */
    void normaliseLoudness (LoopedTone& tone, float rmsLevel, float peakLevel)
    {
        auto& s = tone.signal.samples;
        double sum = 0.0;
        for (int i = tone.loopStart; i < tone.loopEnd; ++i)
            sum += (double) s[(size_t) i] * s[(size_t) i];

        const double rms = std::sqrt (sum / juce::jmax (1, tone.loopEnd - tone.loopStart));
        const float peak = tone.signal.peak();
        if (rms <= 0.0 || peak <= 0.0f)
            return;

        const float gain = juce::jmin ((float) (rmsLevel / rms), peakLevel / peak);
        for (auto& x : s)
            x *= gain;
    }

    /** A resonance curve for shaping harmonic spectra. */
    double formant (double hz, double centre, double width, double gain)
    {
        const double x = (hz - centre) / width;
        return gain / (1.0 + x * x);
    }
}

int loopLengthFor (double frequency, double rate, double minSeconds, double maxSeconds)
{
    const double period = rate / frequency;
    const int firstCycles = juce::jmax (1, (int) std::ceil (minSeconds * rate / period));
    int bestCycles = firstCycles;
    double bestError = 1.0;

    for (int cycles = firstCycles; cycles * period <= maxSeconds * rate; ++cycles)
    {
        const double exact = cycles * period;
        const double error = std::abs (exact - std::round (exact));

        if (error < bestError)
        {
            bestError = error;
            bestCycles = cycles;
        }
    }

    return (int) std::lround (bestCycles * period);
}

int autoLoopFade (double rate)
{
    return (int) (rate * 0.05);
}

//==============================================================================
LoopedTone softKeysTone (int midiNote, bool hard)
{
    const double f0 = noteFrequency (midiNote);
    const int settle = (int) std::lround (0.9 * sampleRate);
    const int fade = 64;
    const int loopLength = loopLengthFor (f0, sampleRate, 0.25, 0.45);

    LoopedTone tone { signalOfFrames (settle + loopLength + fade + 64), settle, settle + loopLength + fade, fade };
    auto& s = tone.signal;

    const double topHz = hard ? 9000.0 : 6000.0;
    const double brightHz = hard ? 2600.0 : 1300.0;

    for (int h = 1; h * f0 < topHz; ++h)
    {
        const double hz = h * f0;
        double level = std::pow (h, hard ? -1.5 : -2.2) / (1.0 + std::pow (hz / brightHz, 2.0));
        if (h == 2)
            level *= 1.4; // the warm octave of a felt-damped string

        if (level < 1.0e-4)
            break;

        // Upper partials die away faster and keep less of themselves in the
        // sustain, so the tone mellows as it settles.
        const double decay = juce::jlimit (0.05, 2.5, 1.1 * std::pow (261.6 / hz, 0.45));
        const double kept = (hard ? 0.2 : 0.28) * std::pow (h, -0.7);

        // The decaying share reaches exactly zero at the loop start, so the
        // tail from there on is strictly periodic.
        const double decayFactor = std::exp (-1.0 / (decay * sampleRate));
        const double atSettle = std::pow (decayFactor, settle);
        double d = 1.0;

        std::vector<float> shape ((size_t) s.size());
        for (int i = 0; i < s.size(); ++i)
        {
            const double g = i < settle ? (d - atSettle) / (1.0 - atSettle) : 0.0;
            shape[(size_t) i] = (float) g;
            d *= decayFactor;
        }

        addPartial (s, hz, 0.7 * h, [&] (int i) { return level * (kept + (1.0 - kept) * shape[(size_t) i]); });

        // A slightly detuned second string during the decay gives the attack
        // a gentle beating.
        addPartial (s, hz * 1.0009 + 0.15, 1.9 * h, [&] (int i) { return level * 0.35 * (1.0 - kept) * shape[(size_t) i]; });
    }

    // The felt hammer's thump.
    Randomness r (seedFor ("soft keys thump", midiNote, hard ? 1 : 0));
    Signal thump (sampleRate, 0.12);
    addNoise (thump, r, 0.0, { hard ? 0.10 : 0.05, 0.014, 0.001, 60.0, hard ? 1200.0 : 600.0 });
    mix (s, thump, 0.0);

    fadeIn (s, hard ? 0.003 : 0.008);
    normalise ({ &s }, hard ? 0.75f : 0.5f);
    return tone;
}

//==============================================================================
LoopedTone buzzTone (int midiNote, bool hard)
{
    const double f0 = noteFrequency (midiNote);
    const double topHz = 12000.0;

    if (! hard)
    {
        // The hum: a rounded spectrum with strong even harmonics, a gentle
        // flutter, looped back and forth over its steady part.
        LoopedTone tone { signalOfFrames ((int) std::lround (1.0 * sampleRate)),
                          (int) std::lround (0.2 * sampleRate), (int) std::lround (0.9 * sampleRate), 0 };
        auto& s = tone.signal;

        for (int h = 1; h * f0 < topHz; ++h)
        {
            const double hz = h * f0;
            double level = std::pow (h, -1.45) * (1.0 + formant (hz, 520.0, 260.0, 1.5));
            if (h % 2 == 0)
                level *= 1.3;

            addPartial (s, hz, 0.37 * h * h, [level] (int) { return level; });
        }

        for (int i = 0; i < s.size(); ++i)
            s.samples[(size_t) i] *= (float) (1.0 + 0.035 * std::sin (twoPi * 6.3 * i / sampleRate));

        Randomness r (seedFor ("hum hiss", midiNote));
        Signal hiss (sampleRate, 1.0);
        for (auto& x : hiss.samples)
            x = r.white();
        bandPass (hiss, 3000.0, 0.8);
        mix (s, hiss, 0.0, 0.004);

        fadeIn (s, 0.012);
        normaliseLoudness (tone, 0.18f, 0.6f);
        return tone;
    }

    // The buzz: a narrow pulse (rich in odd and even harmonics) through two
    // formants, strictly periodic so that a forward loop is seamless.
    const int start = (int) std::lround (0.15 * sampleRate);
    const int fade = autoLoopFade (sampleRate);
    const int loopLength = loopLengthFor (f0, sampleRate, 0.35, 0.55);
    LoopedTone tone { signalOfFrames (start + loopLength + fade + 64), start, start + loopLength + fade, -1 };
    auto& s = tone.signal;

    const double width = 0.15;
    for (int h = 1; h * f0 < topHz; ++h)
    {
        const double hz = h * f0;
        const double shape = std::abs (std::sin (juce::MathConstants<double>::pi * h * width)) / h;
        const double level = shape * (0.5 + formant (hz, 950.0, 300.0, 1.6) + formant (hz, 2700.0, 600.0, 1.0))
                           / (1.0 + std::pow (hz / 7000.0, 2.0));

        addPartial (s, hz, juce::MathConstants<double>::halfPi, [level] (int) { return level; });
    }

    // The solenoid's click as the buzzer starts; over before the loop.
    Randomness r (seedFor ("buzz click", midiNote));
    Signal click (sampleRate, 0.03);
    addNoise (click, r, 0.0, { 0.25, 0.002, 0.0, 800.0, 6000.0 });
    normalise ({ &s }, 1.0f);
    mix (s, click, 0.0);

    fadeIn (s, 0.004);
    normaliseLoudness (tone, 0.13f, 0.85f);
    return tone;
}

//==============================================================================
Signal bellTone (int midiNote, bool hard)
{
    const double f0 = noteFrequency (midiNote);
    const double ring = juce::jlimit (0.4, 1.9, 1.2 * std::pow (523.25 / f0, 0.3));
    Signal s (sampleRate, juce::jmin (4.0, ring * 5.0 + 0.2));

    const double ratios[] = { 1.0, 2.01, 2.76, 4.17, 5.43, 8.21 };
    const double softLevels[] = { 1.0, 0.22, 0.30, 0.07, 0.04, 0.012 };
    const double hardLevels[] = { 1.0, 0.38, 0.52, 0.24, 0.17, 0.08 };
    const double decays[] = { 1.0, 0.62, 0.45, 0.30, 0.21, 0.12 };

    for (int k = 0; k < 6; ++k)
    {
        const double level = hard ? hardLevels[k] : softLevels[k];
        const double beat = 0.4 + 0.3 * k;
        const double hz = f0 * ratios[k];

        // Each partial is a close pair that beats slowly, as a real bell's
        // slightly uneven shape makes it.
        addModes (s, 0.0, { { hz - beat * 0.5, level * 0.55, ring * decays[k], 0.4 * k },
                            { hz + beat * 0.5, level * 0.45, ring * decays[k] * 0.85, 1.3 * k } });
    }

    Randomness r (seedFor ("bell strike", midiNote, hard ? 1 : 0));
    if (hard)
        addNoise (s, r, 0.0, { 0.12, 0.0015, 0.0, 2500.0, 0.0 });
    else
        addNoise (s, r, 0.0, { 0.04, 0.003, 0.001, 0.0, 3000.0 });

    fadeIn (s, hard ? 0.0005 : 0.002);
    finish (s, hard ? 0.7f : 0.5f, -60.0);
    return s;
}

Signal bellStrike (int variant)
{
    Randomness r (seedFor ("bell clapper", variant));
    Signal s (sampleRate, 0.06);

    addNoise (s, r, 0.0, { 0.6, 0.0006, 0.0, 3000.0, 0.0 });
    addModes (s, 0.0, { { r.vary (3800.0, 0.08), 0.20, 0.006 }, { r.vary (6100.0, 0.08), 0.12, 0.004, 1.0 } });

    finish (s, 0.5f);
    return s;
}
}
