/*
 * Builds sounds by adding layers into a Signal of fixed length, then shaping the whole. The add
 * functions and mix sum into what the target already holds and drop whatever runs past its end, so
 * their order hardly matters, while filters, saturate, quantise and the fades rewrite the signal
 * in place. finish belongs last, because it trims the length and sets the final level.
 */
#include "contentpack/Synthesis.h"

#include <cmath>
#include <complex>

namespace ContentPack::Synthesis
{
namespace
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    // Keeps filter corners below half the sample rate, where the coefficient formulas hold: at
    // 44100 Hz the upper limit is 19845 Hz.
    double clampFrequency (double hz, double rate) noexcept
    {
        return juce::jlimit (10.0, rate * 0.45, hz);
    }

    void runFilter (Signal& signal, const juce::IIRCoefficients& coefficients)
    {
        // A new filter for each run starts with zero state, so nothing carries over from an
        // earlier signal.
        juce::IIRFilter filter;
        filter.setCoefficients (coefficients);
        filter.processSamples (signal.samples.data(), signal.size());
    }

    /** The band-limiting correction of a step at phase 0 (PolyBLEP). */
    double blep (double t, double dt) noexcept
    {
        // Just after the step the correction rises from -1 to 0 over one sample's phase: t = 0.005
        // with dt = 0.01 gives 0.5 + 0.5 - 0.25 - 1 = -0.25.
        if (t < dt)
        {
            t /= dt;
            return t + t - t * t - 1.0;
        }

        // Just before the step it mirrors this, rising from 0 towards 1.
        if (t > 1.0 - dt)
        {
            t = (t - 1.0) / dt;
            return t * t + t + t + 1.0;
        }

        return 0.0;
    }

    double pulse (double phase, double dt, double width) noexcept
    {
        double value = phase < width ? 1.0 : -1.0;
        value += blep (phase, dt);
        // Shifts the phase so that the falling edge at width lands on 0; adding 1.0 keeps the fmod
        // argument from going negative.
        value -= blep (std::fmod (phase + 1.0 - width, 1.0), dt);
        // Removes the mean, which depends on the width: at 0.125 it is -0.75, so the levels become
        // 1.75 and -0.25.
        return value - (2.0 * width - 1.0);
    }

    double waveValue (Wave wave, double phase, double dt) noexcept
    {
        switch (wave)
        {
            case Wave::sine:     return std::sin (twoPi * phase);
            case Wave::triangle: return 4.0 * std::abs (phase - 0.5) - 1.0;
            case Wave::square:   return pulse (phase, dt, 0.5);
            case Wave::pulse25:  return pulse (phase, dt, 0.25);
            case Wave::pulse12:  return pulse (phase, dt, 0.125);
        }

        return 0.0;
    }
}

// Holds at least one sample, even for zero seconds, so size() is never 0 after construction.
Signal::Signal (double rate, double seconds)
    : sampleRate (rate),
      samples ((size_t) juce::jmax (1, (int) std::lround (seconds * rate)), 0.0f)
{
}

int Signal::toFrames (double seconds) const noexcept
{
    return (int) std::lround (seconds * sampleRate);
}

float Signal::peak() const noexcept
{
    float result = 0.0f;
    for (auto s : samples)
        result = juce::jmax (result, std::abs (s));
    return result;
}

// Equal arguments give equal seeds, so a sound can be rendered again identically. The multipliers
// keep variants apart: a = 2, b = 1 adds 15838 + 104729. Changing one changes the seeds derived
// through it.
juce::int64 seedFor (const juce::String& name, int a, int b)
{
    // Wrapping arithmetic on unsigned values: the same bits as before, without
    // the undefined overflow of signed multiplication.
    return (juce::int64) ((juce::uint64) name.hashCode64() * 1000003u + (juce::uint64) (juce::int64) a * 7919u
                          + (juce::uint64) (juce::int64) b * 104729u);
}

void addModes (Signal& target, double start, const std::vector<Mode>& modes)
{
    const int first = target.toFrames (start);
    const double rate = target.sampleRate;

    for (const auto& mode : modes)
    {
        // A mode too close to half the sample rate is left out, since clamping it would change its
        // pitch.
        if (mode.frequency <= 0.0 || mode.frequency >= rate * 0.48 || mode.decay <= 0.0)
            continue;

        // A rotating, shrinking phasor: one complex multiply per sample.
        const auto step = std::polar (std::exp (-1.0 / (mode.decay * rate)), twoPi * mode.frequency / rate);
        auto z = std::polar (mode.amplitude, mode.phase);
        // Stops 100 dB below the start, after about 11.5 decay times: a decay of 0.05 s runs for
        // some 0.58 s.
        const double threshold = std::abs (mode.amplitude) * 1.0e-5;

        for (int i = first; i < target.size() && std::abs (z) > threshold; ++i)
        {
            // The imaginary part is a sine, so a mode with phase 0 starts from zero without a
            // click.
            target.samples[(size_t) i] += (float) z.imag();
            z *= step;
        }
    }
}

void addSweep (Signal& target, double start, const Sweep& sweep)
{
    const int first = target.toFrames (start);
    const double rate = target.sampleRate;
    // The distance to endHz shrinks to 37 % in each glide time: from 200 to 50 Hz, one glide time
    // in, the pitch is about 105 Hz. The lower limits avoid division by zero.
    const double glideFactor = std::exp (-1.0 / (juce::jmax (1.0e-4, sweep.glide) * rate));
    const double decayFactor = std::exp (-1.0 / (juce::jmax (1.0e-4, sweep.decay) * rate));
    const int attackFrames = juce::jmax (1, target.toFrames (sweep.attack));

    double distance = sweep.startHz - sweep.endHz;
    double level = sweep.amplitude;
    double phase = 0.0;

    for (int i = first, n = 0; i < target.size() && std::abs (level) > 1.0e-6; ++i, ++n)
    {
        const double frequency = sweep.endHz + distance;
        const double dt = frequency / rate;
        const double rise = n < attackFrames ? (double) n / attackFrames : 1.0;

        target.samples[(size_t) i] += (float) (level * rise * waveValue (sweep.wave, phase, dt));

        // Summing the phase keeps the wave continuous while the pitch moves; wrapping it to 0..1
        // is what blep and pulse rely on.
        phase += dt;
        phase -= std::floor (phase);
        distance *= glideFactor;
        level *= decayFactor;
    }
}

void addNoise (Signal& target, Randomness& random, double start, const NoiseBurst& burst)
{
    // Without a given length, eight decay times are rendered, by which point the level is down
    // about 69 dB.
    const double length = burst.length > 0.0 ? burst.length : burst.attack + 8.0 * burst.decay;
    Signal noise (target.sampleRate, length);

    const int attackFrames = noise.toFrames (burst.attack);
    const double decayFactor = std::exp (-1.0 / (juce::jmax (1.0e-5, burst.decay) * target.sampleRate));
    double level = burst.amplitude;

    for (int i = 0; i < noise.size(); ++i)
    {
        const double rise = i < attackFrames ? (double) i / attackFrames : 1.0;
        noise.samples[(size_t) i] = (float) (random.white() * level * rise);

        // The decay waits until the attack is over, unlike in addSweep, where both run from the
        // first frame.
        if (i >= attackFrames)
            level *= decayFactor;
    }

    // Filtering happens in the burst's own buffer, so layers already in the target stay untouched.
    // A frequency of 0 switches that filter off.
    if (burst.highPassHz > 0.0) highPass (noise, burst.highPassHz);
    if (burst.lowPassHz > 0.0)  lowPass (noise, burst.lowPassHz);
    if (burst.bandHz > 0.0)     bandPass (noise, burst.bandHz, burst.bandQ);

    mix (target, noise, start);
}

void mix (Signal& target, const Signal& source, double start, double gain)
{
    // A negative start is allowed: at 44100 Hz, -0.001 s gives -44, and the first 44 source frames
    // are skipped. Rates are not converted, so both signals need the same one.
    const int first = target.toFrames (start);

    for (int i = 0; i < source.size() && first + i < target.size(); ++i)
        if (first + i >= 0)
            target.samples[(size_t) (first + i)] += (float) (source.samples[(size_t) i] * gain);
}

void lowPass (Signal& signal, double hz, double q)
{
    runFilter (signal, juce::IIRCoefficients::makeLowPass (signal.sampleRate, clampFrequency (hz, signal.sampleRate), q));
}

void highPass (Signal& signal, double hz, double q)
{
    runFilter (signal, juce::IIRCoefficients::makeHighPass (signal.sampleRate, clampFrequency (hz, signal.sampleRate), q));
}

void bandPass (Signal& signal, double hz, double q)
{
    runFilter (signal, juce::IIRCoefficients::makeBandPass (signal.sampleRate, clampFrequency (hz, signal.sampleRate), q));
}

void saturate (Signal& signal, double drive)
{
    // Dividing by drive leaves quiet samples nearly unchanged and limits loud ones to 1 / drive:
    // with drive 2, 0.1 becomes 0.099 and 1.0 becomes 0.48. drive must not be 0.
    for (auto& s : signal.samples)
        s = (float) (std::tanh (drive * s) / drive);
}

void quantise (Signal& signal, int bits)
{
    // With 8 bits there are 128 steps per unit, so 0.3 becomes 38 / 128 = 0.297.
    const double steps = std::pow (2.0, bits - 1);

    for (auto& s : signal.samples)
        s = (float) (std::round (s * steps) / steps);
}

void holdSamples (Signal& signal, int factor)
{
    // Each group repeats its first sample: with factor 4, frames 4 to 7 take frame 4. Working in
    // place is fine because that frame keeps its value. factor must be at least 1.
    for (int i = 0; i < signal.size(); ++i)
        signal.samples[(size_t) i] = signal.samples[(size_t) (i - i % factor)];
}

void fadeOut (Signal& signal, double seconds)
{
    const int frames = juce::jmin (signal.size(), juce::jmax (1, signal.toFrames (seconds)));
    const int first = signal.size() - frames;

    // Using i + 1 brings the last sample to exactly zero: four frames get gains of 0.85, 0.5, 0.15
    // and 0.
    for (int i = 0; i < frames; ++i)
        signal.samples[(size_t) (first + i)] *= (float) (0.5 + 0.5 * std::cos (juce::MathConstants<double>::pi * (i + 1) / frames));
}

void fadeIn (Signal& signal, double seconds)
{
    const int frames = juce::jmin (signal.size(), juce::jmax (1, signal.toFrames (seconds)));

    // Starts at exactly zero; full level is reached on the sample after the fade.
    for (int i = 0; i < frames; ++i)
        signal.samples[(size_t) i] *= (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * i / frames));
}

void finish (Signal& signal, float peakLevel, double floorDb)
{
    // Runs before measuring, so that an offset or very low rumble does not count towards the peak
    // or hold up the tail.
    highPass (signal, 25.0);

    const float threshold = signal.peak() * juce::Decibels::decibelsToGain ((float) floorDb);
    int last = signal.size() - 1;

    // In a silent signal the threshold is 0 and no sample lies below it, so nothing is trimmed.
    while (last > 0 && std::abs (signal.samples[(size_t) last]) < threshold)
        --last;

    const int keep = last + 1 + signal.toFrames (0.005);
    const double seconds = signal.size() / signal.sampleRate;

    if (keep < signal.size())
    {
        signal.samples.resize ((size_t) juce::jmax (1, keep));
        // Uses the shortened length: at most 10 ms, or 6 ms for a sound of 30 ms.
        fadeOut (signal, juce::jmin (0.01, 0.2 * signal.size() / signal.sampleRate));
    }
    else
    {
        // Still ringing at the end: let it die away over the last stretch
        // rather than stop short.
        fadeOut (signal, juce::jmin (0.6, 0.3 * seconds));
    }
    // Comes last because the filter and fade can alter the peak. Only this signal is measured, so
    // channels finished separately lose their balance.
    normalise ({ &signal }, peakLevel);
}

void normalise (std::vector<Signal*> channels, float peakLevel)
{
    float peak = 0.0f;
    for (auto* channel : channels)
        peak = juce::jmax (peak, channel->peak());

    if (peak <= 0.0f)
        return;

    // One gain for all channels keeps their balance: peaks of 0.5 and 0.25 with a target of 0.8
    // become 0.8 and 0.4.
    const float gain = peakLevel / peak;
    for (auto* channel : channels)
        for (auto& s : channel->samples)
            s *= gain;
}
}
