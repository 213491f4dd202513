#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** Offline building blocks for the content pack's synthesised sounds.

    Everything here works on a `Signal`, one channel of float samples at a
    fixed rate, and is deterministic: noise comes from a `juce::Random` that
    the caller seeds, so the same call always gives the same samples. */
namespace ContentPack::Synthesis
{
/** One channel of audio at a given sample rate. */
struct Signal
{
    Signal (double rate, double seconds);

    int size() const noexcept { return (int) samples.size(); }
    int toFrames (double seconds) const noexcept;
    float peak() const noexcept;

    double sampleRate;
    std::vector<float> samples;
};

/** A damped sinusoid: one resonance of a struck object. */
struct Mode
{
    double frequency;   // Hz
    double amplitude;   // linear, at the onset
    double decay;       // seconds for the amplitude to fall by 1/e
    double phase = 0.0; // radians at the onset
};

enum class Wave { sine, triangle, square, pulse25, pulse12 };

/** A tone whose pitch glides exponentially from startHz to endHz. */
struct Sweep
{
    double startHz;
    double endHz;
    double glide;            // seconds for the pitch distance to fall by 1/e
    double amplitude;
    double decay;            // seconds for the amplitude to fall by 1/e
    double attack = 0.0005;  // linear rise at the onset, seconds
    Wave wave = Wave::sine;
};

/** A burst of white noise with a linear attack and an exponential decay,
    band-limited by a high-pass and a low-pass (0 leaves a side open). */
struct NoiseBurst
{
    double amplitude;
    double decay;
    double attack = 0.0;
    double highPassHz = 0.0;
    double lowPassHz = 0.0;
    double bandHz = 0.0;     // optional band-pass centre
    double bandQ = 1.0;
    double length = 0.0;     // seconds of noise; 0 means eight decay times
};

/** Deterministic noise and variation from a seeded generator. */
class Randomness
{
public:
    explicit Randomness (juce::int64 seed) : random (seed) {}

    float white() noexcept { return random.nextFloat() * 2.0f - 1.0f; }
    double between (double low, double high) noexcept { return low + (high - low) * random.nextDouble(); }
    /** x changed by up to +-amount of itself. */
    double vary (double x, double amount) noexcept { return x * (1.0 + amount * (random.nextDouble() * 2.0 - 1.0)); }

private:
    juce::Random random;
};

/** A seed that depends only on the text and the numbers given. */
juce::int64 seedFor (const juce::String& name, int a = 0, int b = 0);

void addModes (Signal& target, double start, const std::vector<Mode>& modes);
void addSweep (Signal& target, double start, const Sweep& sweep);
void addNoise (Signal& target, Randomness& random, double start, const NoiseBurst& burst);
/** Adds source, times gain, with its first sample at `start` seconds. */
void mix (Signal& target, const Signal& source, double start, double gain = 1.0);

void lowPass (Signal& signal, double hz, double q = 0.7071);
void highPass (Signal& signal, double hz, double q = 0.7071);
void bandPass (Signal& signal, double hz, double q);
/** Soft clipping with the given pre-gain, level-compensated at small signals. */
void saturate (Signal& signal, double drive);
/** Rounds every sample to a grid of 2^bits levels (a lo-fi colour). */
void quantise (Signal& signal, int bits);
/** Holds every sample for `factor` samples (a cheap sample-rate reduction). */
void holdSamples (Signal& signal, int factor);
/** Multiplies by a raised-cosine fade over the last `seconds`. */
void fadeOut (Signal& signal, double seconds);
/** Multiplies by a raised-cosine fade-in over the first `seconds`. */
void fadeIn (Signal& signal, double seconds);

/** The usual last steps for a one-shot: removes DC, cuts the tail where it
    stays below `floorDb` relative to the peak, fades the cut and scales the
    peak to `peakLevel`. */
void finish (Signal& signal, float peakLevel, double floorDb = -70.0);
/** Scales the peak of several signals (the channels of one sound) together. */
void normalise (std::vector<Signal*> channels, float peakLevel);
}
