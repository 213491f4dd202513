/*
 * Synthesises single drum hits in four styles. makePiece picks the style's function, which
 * switches on the piece, layers sweeps, decaying modes and noise into a Signal, filters or drives
 * it, and sets its final level last. The result holds one Signal per channel, or none when the
 * style lacks that piece. Three styles draw from a Randomness seeded by style, piece, layer and
 * variant, so a hit can be repeated exactly but changes if the order of draws changes; the chip
 * style uses no Randomness at all. Each style fixes its own sample rate, which sampleRateFor has
 * to report.
 */
#include "contentpack/DrumSounds.h"

#include <cmath>

namespace ContentPack::DrumSounds
{
using namespace Synthesis;

namespace
{
    /** A random set of inharmonic partials: the shimmer of a cymbal or hat. */
    void addShimmer (Signal& s, Randomness& r, double start, int count, double lowHz, double highHz,
                     double level, double lowDecay, double highDecay)
    {
        // Each partial makes four draws in a fixed order: pitch, level, decay and phase. A braced
        // list is evaluated left to right, so that order is guaranteed. Changing the count or the
        // order shifts every later draw from the same r.
        std::vector<Mode> modes;
        for (int i = 0; i < count; ++i)
        {
            const double x = r.between (0.0, 1.0);
            // Interpolating by ratio spreads the partials evenly over octaves instead of crowding
            // them at the top. From 3200 to 13000 Hz, x = 0.5 gives about 6450 Hz, not 8100.
            const double hz = lowHz * std::pow (highHz / lowHz, x);
            // The same x drives the decay, so with highDecay below lowDecay the higher partials
            // die sooner. The random factor can reach 1.3 and overshoot highDecay, so highDecay
            // must stay above about 0.23 of lowDecay or a decay could turn negative.
            modes.push_back ({ hz, level * r.between (0.4, 1.0), lowDecay + (highDecay - lowDecay) * x * r.between (0.7, 1.3),
                               r.between (0.0, juce::MathConstants<double>::twoPi) });
        }

        addModes (s, start, modes);
    }

    /** The classic drum-machine metal: six detuned square waves. */
    void addSquareMetal (Signal& s, double start, double scale, double level, double decay)
    {
        // Start and end pitch are equal, so each square holds its note. scale moves all six
        // together and keeps their ratios: 1.45 turns 205.3 into about 298 Hz and 800 into 1160
        // Hz. Nothing here is random, so equal arguments give equal metal.
        for (double hz : { 205.3, 304.4, 369.6, 522.7, 540.0, 800.0 })
            addSweep (s, start, { hz * scale, hz * scale, 1.0, level, decay, 0.0002, Wave::square });
    }

    /** A tone whose volume moves in sixteen steps, as a sound chip's does. */
    void addChipTone (Signal& s, double start, const Sweep& sweep)
    {
        // The tone is rendered into a scratch buffer of the same length first, because the loop
        // below reads both buffers with the same index and multiplies the tone by its own volume
        // curve.
        Signal smooth (s.sampleRate, s.size() / s.sampleRate);
        Sweep flat = sweep;
        // Full level and a decay of a million seconds make the sweep practically constant, leaving
        // the waveform and the pitch glide. The real amplitude and decay are applied in the loop;
        // keeping them here too would apply them twice.
        flat.amplitude = 1.0;
        flat.decay = 1.0e6;
        addSweep (smooth, start, flat);

        const int first = s.toFrames (start);
        // Per-sample factor that brings the level down to 1/e after sweep.decay seconds: a decay
        // of 0.1 at 44100 Hz takes 4410 samples.
        const double decayFactor = std::exp (-1.0 / (sweep.decay * s.sampleRate));
        double level = 1.0;

        for (int i = first; i < s.size(); ++i)
        {
            // Rounds to the nearest fifteenth while level itself keeps falling smoothly. At 1/e,
            // 0.368 * 15 + 0.5 = 6.02 gives step 6, or 0.4. Below 1/30 the step is 0, so the tone
            // falls fully silent after about 3.4 decay times.
            const double stepped = std::floor (level * 15.0 + 0.5) / 15.0;
            s.samples[(size_t) i] += (float) (sweep.amplitude * stepped * smooth.samples[(size_t) i]);
            level *= decayFactor;
        }
    }

    /** A 15-bit shift-register noise clocked at `clockHz`: hissing in its long
        sequence, metallic in its short one; volume in sixteen steps. */
    void addChipNoise (Signal& s, double start, double clockHz, bool metallic, double amplitude, double decay, double length)
    {
        const int first = s.toFrames (start);
        // The noise stops after length seconds or at the end of the buffer, whichever comes first,
        // whatever volume step it has reached.
        const int last = juce::jmin (s.size(), first + s.toFrames (length));
        const double decayFactor = std::exp (-1.0 / (decay * s.sampleRate));
        // The feedback is the exclusive-or of bit 0 and this bit. Bit 1 gives a sequence of 32767
        // steps; bit 6 gives one so short that it comes round at an audible rate, which is heard
        // as a metallic pitch.
        const int tap = metallic ? 6 : 1;
        // Must not be zero: the feedback of an all-zero register is zero, so it would stay stuck.
        // Each call starts from the same value, so equal arguments give identical noise.
        unsigned int shiftRegister = 0x5a3c;
        double clock = 0.0, level = 1.0;

        // Run the register past its start, which would otherwise begin with
        // a run of equal bits (a click rather than noise).
        for (int i = 0; i < 64; ++i)
            shiftRegister = (shiftRegister >> 1) | ((((shiftRegister ^ (shiftRegister >> tap)) & 1u)) << 14);

        for (int i = first; i < last; ++i)
        {
            // Carries the fraction of a clock step from sample to sample. At 44100 Hz, a 12000 Hz
            // clock adds 0.27, so a bit is held for three or four samples; a 60000 Hz clock adds
            // 1.36, so the register shifts once or twice per sample.
            for (clock += clockHz / s.sampleRate; clock >= 1.0; clock -= 1.0)
            {
                const unsigned int bit = (shiftRegister ^ (shiftRegister >> tap)) & 1u;
                shiftRegister = (shiftRegister >> 1) | (bit << 14);
            }

            const double stepped = std::floor (level * 15.0 + 0.5) / 15.0;
            // The lowest bit chooses between +1 and -1, so the wave has no middle value; just the
            // stepped volume takes it to silence.
            s.samples[(size_t) i] += (float) (amplitude * stepped * ((shiftRegister & 1u) != 0 ? 1.0 : -1.0));
            level *= decayFactor;
        }
    }

    /** Dusty colour: 12-bit steps at half the sample rate, softened. */
    void makeLoFi (Signal& s)
    {
        // Holding every second sample halves 44100 to 22050 Hz, which can carry nothing above
        // 11025 Hz. Filtering below that first limits the aliasing; the second filter rounds off
        // the steps that holding and quantising leave behind.
        lowPass (s, 10500.0);
        holdSamples (s, 2);
        quantise (s, 12);
        lowPass (s, 11000.0);
    }

    // Wraps a single channel. The signal is taken by value and moved in, so callers pass std::move
    // and must not use theirs afterwards.
    Sound mono (Signal s) { Sound sound; sound.push_back (std::move (s)); return sound; }

    // Picks the value for a velocity layer. With two layers medium is ignored, which is why the
    // kicks pass 0 for it: (1, 0.7, 0, 0.95, 2) gives 0.95. With three, layer 1 gives medium, and
    // a layer past the last gives hard.
    double levelFor (int layer, double soft, double medium, double hard, int layers)
    {
        if (layers == 2) return layer == 0 ? soft : hard;
        return layer == 0 ? soft : layer == 1 ? medium : hard;
    }

    //==========================================================================
    // Marshal: acoustic
    //==========================================================================
    Sound marshal (Piece piece, int layer, int variant)
    {
        constexpr double rate = 44100.0;
        // Sixteen seed numbers are set aside per piece, so layers 0 to 15 cannot collide with the
        // next piece: piece value 3 with layer 2 gives 50, and piece 4 starts at 64. The layer
        // counts even for pieces that otherwise ignore it.
        Randomness r (seedFor ("marshal", (int) piece * 16 + layer, variant));

        // Builds a stereo cymbal. Both channels draw from the same r one after the other, so they
        // get different noise and partials, which makes the sound wide.
        auto cymbal = [&] (double seconds, double lowHz, double highHz, double decay, double washDecay, float peak)
        {
            Sound sound;
            for (int channel = 0; channel < 2; ++channel)
            {
                Signal s (rate, seconds);
                addNoise (s, r, 0.0, { 0.5, 0.04, 0.0, 1500.0, 0.0 });
                addShimmer (s, r, 0.0, 45, lowHz, highHz, 0.04, decay, decay * 0.35);
                addNoise (s, r, 0.0, { 0.12, washDecay, 0.002, 4000.0, 0.0, 0.0, 1.0, seconds });
                highPass (s, 300.0);
                // The fade covers the last 30 percent, 0.96 s of a 3.2 s crash, so that partials
                // still ringing do not stop abruptly.
                fadeOut (s, 0.3 * seconds);
                sound.push_back (std::move (s));
            }
            // One call takes both channels, so that they share a peak instead of being levelled
            // apart. The pointers are taken after the last push_back, since growing the vector may
            // move its elements.
            normalise ({ &sound[0], &sound[1] }, peak);
            return sound;
        };

        switch (piece)
        {
            case Piece::kick:
            case Piece::kickAlt:
            {
                const bool alt = piece == Piece::kickAlt;
                const double tune = r.vary (alt ? 0.88 : 1.0, 0.02);
                // A harder layer gets a stronger and, through the noise setting below, brighter
                // beater. The alternative kick keeps 0.2 on every layer.
                const double beater = alt ? 0.2 : (layer > 0 ? 0.7 : 0.3);
                Signal s (rate, 1.3);
                // tune multiplies the start and end of both sweeps, so the drum is retuned as a
                // whole. At 0.88 the main sweep runs from about 104 to 46 Hz.
                addSweep (s, 0.0, { 118.0 * tune, 52.0 * tune, 0.035, 1.0, alt ? 0.24 : 0.17 });
                addSweep (s, 0.0, { 190.0 * tune, 95.0 * tune, 0.02, 0.25, 0.07 });
                addNoise (s, r, 0.0, { beater, 0.004, 0.0, 1200.0, layer > 0 ? 7000.0 : 3500.0 });
                addModes (s, 0.0, { { r.vary (1250.0, 0.05), beater * 0.35, 0.006 } });
                lowPass (s, 9000.0);
                finish (s, alt ? 0.9f : (float) levelFor (layer, 0.7, 0, 0.95, 2));
                return mono (std::move (s));
            }

            case Piece::snare:
            case Piece::snareAlt:
            {
                const bool rimshot = piece == Piece::snareAlt;
                // force shapes the tone; the loudness of the layer is set separately in finish. A
                // rimshot is at full force on every layer.
                const double force = rimshot ? 1.0 : levelFor (layer, 0.35, 0.65, 1.0, 3);
                const double tune = r.vary (1.0, 0.025);
                Signal s (rate, 0.7);
                // The body depends less on force than the overtones below do. From force 1.0 down
                // to 0.35 it drops from 0.6 to 0.444, while the 330 Hz mode drops from 0.35 to
                // about 0.12, so soft hits are duller and not just quieter.
                addSweep (s, 0.0, { 210.0 * tune, 185.0 * tune, 0.01, 0.6 * (0.6 + 0.4 * force), 0.07 });
                addModes (s, 0.0, { { 330.0 * tune, 0.35 * force, 0.06, 0.5 }, { 482.0 * tune, 0.2 * force, 0.04, 1.0 },
                                    { 650.0 * tune, 0.12 * force, 0.03 } });
                // The snare wires: they buzz for longer the harder the hit.
                addNoise (s, r, 0.001, { 0.7, 0.10 + 0.04 * force, 0.002, 1800.0, 9000.0 });
                addNoise (s, r, 0.0, { 0.5 * force, 0.0025, 0.0, 2000.0, 0.0 });
                if (rimshot)
                {
                    addNoise (s, r, 0.0, { 1.2, 0.0015, 0.0, 1000.0, 0.0 });
                    addModes (s, 0.0, { { 910.0, 0.3, 0.05 }, { 1630.0, 0.15, 0.03 } });
                }
                finish (s, rimshot ? 0.95f : (float) levelFor (layer, 0.55, 0.75, 0.95, 3));
                return mono (std::move (s));
            }

            case Piece::sideStick:
            {
                Signal s (rate, 0.18);
                addNoise (s, r, 0.0, { 0.6, 0.0008, 0.0, 800.0, 9000.0 });
                addModes (s, 0.0, { { 1150.0, 0.5, 0.012 }, { 1900.0, 0.3, 0.009, 1.0 }, { 450.0, 0.35, 0.02 } });
                finish (s, 0.7f);
                return mono (std::move (s));
            }

            case Piece::clap:
            {
                Signal s (rate, 0.7);
                double t = 0.0;
                // The step also runs after the fourth burst, so t ends 28 to 44 ms in, and the
                // longer tail below starts there as if it were a fifth clap.
                for (int i = 0; i < 4; ++i, t += r.between (0.007, 0.011))
                    addNoise (s, r, t, { 0.8, 0.003, 0.0005, 0.0, 0.0, r.vary (1200.0, 0.1), 1.8, 0.015 });
                addNoise (s, r, t, { 0.5, 0.09, 0.002, 0.0, 0.0, 1100.0, 1.2 });
                finish (s, 0.8f);
                return mono (std::move (s));
            }

            case Piece::tomLow:
            case Piece::tomMid:
            case Piece::tomHigh:
            {
                const int size = piece == Piece::tomLow ? 0 : piece == Piece::tomMid ? 1 : 2;
                // size runs from 0 to 2 and also shortens the decay below: 0.26, 0.22 and 0.18 for
                // low, mid and high.
                const double f = (size == 0 ? 82.0 : size == 1 ? 110.0 : 147.0) * r.vary (1.0, 0.01);
                Signal s (rate, 1.4);
                // The pitch starts 30 percent sharp and settles on f, about 107 to 82 Hz for the
                // low tom. The modes at 1.59 and 2.14 times f follow the overtone ratios of an
                // ideal round drum skin.
                addSweep (s, 0.0, { f * 1.3, f, 0.05, 1.0, 0.26 - 0.04 * size });
                addModes (s, 0.0, { { f * 1.59, 0.3, 0.15, 0.5 }, { f * 2.14, 0.15, 0.09, 1.1 } });
                addNoise (s, r, 0.0, { 0.35, 0.004, 0.0, 300.0, 5000.0 });
                addNoise (s, r, 0.001, { 0.05, 0.08, 0.002, 0.0, 0.0, f * 4.0, 1.5 });
                finish (s, 0.9f);
                return mono (std::move (s));
            }

            case Piece::closedHat:
            case Piece::pedalHat:
            case Piece::openHat:
            {
                // One decay steers both the partials and the noise, so the three hats differ
                // mainly in how long they ring. The closed hat's decay is also varied, to tell its
                // variants apart.
                const double decay = piece == Piece::openHat ? 0.4 : piece == Piece::pedalHat ? 0.02 : r.vary (0.033, 0.15);
                Signal s (rate, piece == Piece::openHat ? 2.0 : 0.25);
                addShimmer (s, r, 0.0, 16, 3200.0, 13000.0, 0.06, decay, decay * 0.6);
                addNoise (s, r, 0.0, { 0.5, decay * 0.9, 0.0005, 7000.0, 0.0 });
                if (piece == Piece::pedalHat)
                    addNoise (s, r, 0.0, { 0.4, 0.012, 0.002, 0.0, 0.0, 2600.0, 0.9 });
                highPass (s, 2500.0);
                // This draw comes after all the synthesis, so it changes the level of a closed hat
                // without disturbing its noise.
                finish (s, piece == Piece::closedHat ? (float) r.vary (0.5, 0.06) : 0.5f);
                return mono (std::move (s));
            }

            case Piece::crash:    return cymbal (3.2, 350.0, 14000.0, 1.6, 1.1, 0.6f);
            case Piece::crashAlt: return cymbal (2.2, 600.0, 15000.0, 0.9, 0.6, 0.55f);
            case Piece::china:    return cymbal (2.4, 250.0, 9000.0, 1.1, 0.5, 0.55f);

            case Piece::ride:
            case Piece::rideBell:
            {
                const bool bell = piece == Piece::rideBell;
                Sound sound;
                for (int channel = 0; channel < 2; ++channel)
                {
                    Signal s (rate, 3.2);
                    addNoise (s, r, 0.0, { 0.3, 0.002, 0.0, 3000.0, 0.0 });
                    // The bell uses fixed modes that both channels share. The plain ride varies
                    // its four pitches anew for each channel, so left and right are slightly
                    // detuned against each other.
                    if (bell)
                        addModes (s, 0.0, { { 820.0, 0.5, 1.4 }, { 1330.0, 0.45, 1.1, 0.4 }, { 2260.0, 0.35, 0.9, 1.0 },
                                            { 3470.0, 0.25, 0.7, 2.0 }, { 5100.0, 0.15, 0.5 } });
                    else
                        addModes (s, 0.0, { { r.vary (3100.0, 0.01), 0.12, 1.0 }, { r.vary (4400.0, 0.01), 0.10, 0.9, 1.0 },
                                            { r.vary (5800.0, 0.01), 0.08, 0.8, 2.0 }, { r.vary (7700.0, 0.01), 0.06, 0.6 } });
                    addShimmer (s, r, 0.0, 40, 500.0, 12000.0, 0.012, 1.8, 0.7);
                    addNoise (s, r, 0.0, { 0.05, 1.4, 0.01, 6000.0, 0.0, 0.0, 1.0, 3.2 });
                    highPass (s, 250.0);
                    fadeOut (s, 0.8);
                    sound.push_back (std::move (s));
                }
                // Levelled as a pair after both channels exist, as in cymbal above.
                normalise ({ &sound[0], &sound[1] }, bell ? 0.6f : 0.5f);
                return sound;
            }

            case Piece::tambourine:
            {
                Signal s (rate, 0.45);
                // Three unevenly spaced strikes, each with newly drawn partials, so the jingles do
                // not sound like one hit repeated.
                for (double t : { 0.0, 0.012, 0.027 })
                {
                    addShimmer (s, r, t, 12, 5000.0, 11000.0, 0.05, 0.09, 0.06);
                    addNoise (s, r, t, { 0.3, 0.05, 0.0, 6000.0, 0.0 });
                }
                addModes (s, 0.0, { { 300.0, 0.2, 0.02 } });
                finish (s, 0.6f);
                return mono (std::move (s));
            }

            case Piece::cowbell:
            {
                Signal s (rate, 1.0);
                addNoise (s, r, 0.0, { 0.3, 0.001, 0.0, 1000.0, 0.0 });
                // Two strong partials about a fifth apart (845 / 560 = 1.51) carry the note; the
                // two higher ones fade faster and colour the attack.
                addModes (s, 0.0, { { 560.0, 0.6, 0.18 }, { 845.0, 0.5, 0.14, 0.8 }, { 1430.0, 0.25, 0.08, 1.6 }, { 2120.0, 0.12, 0.05 } });
                finish (s, 0.6f);
                return mono (std::move (s));
            }

            case Piece::sticks:
            {
                Signal s (rate, 0.12);
                addNoise (s, r, 0.0, { 0.5, 0.0008, 0.0, 1000.0, 0.0 });
                addModes (s, 0.0, { { 2200.0, 0.5, 0.015 }, { 3100.0, 0.3, 0.01, 1.0 }, { 900.0, 0.2, 0.02 } });
                finish (s, 0.7f);
                return mono (std::move (s));
            }

            // A piece without a case in this style ends in the empty Sound below, so callers must
            // check for one before using a channel.
            default: break;
        }

        return {};
    }

    //==========================================================================
    // Voltage: analogue drum machine
    //==========================================================================
    Sound voltage (Piece piece, int layer, int variant)
    {
        // Must agree with what sampleRateFor returns for this style, since the rate is written
        // down in both places.
        constexpr double rate = 48000.0;
        Randomness r (seedFor ("voltage", (int) piece * 16 + layer, variant));

        // Band-pass and high-pass filters cut away most of the low square-wave tones and leave
        // their upper harmonics, which sound like metal. It does not use r, so variants sound
        // different only if the caller passes different numbers.
        auto metal = [&] (double seconds, double scale, double decay, double bandHz, double highHz, float peak)
        {
            Signal s (rate, seconds);
            addSquareMetal (s, 0.0, scale, 0.25, decay);
            bandPass (s, bandHz, 0.9);
            highPass (s, highHz);
            finish (s, peak);
            return mono (std::move (s));
        };

        switch (piece)
        {
            case Piece::kick:
            {
                // The long, round boom: a sine falling quickly onto its pitch.
                Signal s (rate, 2.2);
                // Variant 0 gets the shorter tail of 0.42; every other variant gets 0.46.
                addSweep (s, 0.0, { 140.0, 49.0, 0.012, 1.0, variant == 0 ? 0.42 : 0.46 });
                addNoise (s, r, 0.0, { layer > 0 ? 0.35 : 0.12, 0.0008, 0.0, 0.0, 4000.0 });
                addSweep (s, 0.0, { 1800.0, 600.0, 0.002, layer > 0 ? 0.3 : 0.1, 0.003 });
                // Harder hits alone are driven. The drive comes after the click has been added, so
                // body and click are shaped together.
                if (layer > 0)
                    saturate (s, 1.6);
                finish (s, layer > 0 ? 0.95f : 0.7f, -66.0);
                return mono (std::move (s));
            }

            case Piece::kickAlt:
            {
                Signal s (rate, 1.2);
                addSweep (s, 0.0, { 200.0, 55.0, 0.02, 1.0, 0.2 });
                addNoise (s, r, 0.0, { 0.5, 0.002, 0.0, 0.0, 6000.0 });
                saturate (s, 2.0);
                finish (s, 0.9f);
                return mono (std::move (s));
            }

            case Piece::snare:
            case Piece::snareAlt:
            {
                const bool alt = piece == Piece::snareAlt;
                // The noise share grows with the layer, while the two tuned sweeps below stay the
                // same, so a harder snare is noisier as well as louder. The alternative snare goes
                // beyond the hardest layer's 0.7.
                const double snappy = alt ? 0.9 : levelFor (layer, 0.35, 0.5, 0.7, 3);
                Signal s (rate, 0.8);
                addSweep (s, 0.0, { alt ? 260.0 : 200.0, alt ? 240.0 : 180.0, 0.008, 0.5, 0.055 });
                addSweep (s, 0.0, { 360.0, 330.0, 0.008, 0.3, 0.04 });
                // The noise decay also grows by layer: 0.12, 0.14 and 0.16, against 0.18 for the
                // alternative snare.
                addNoise (s, r, 0.0, { snappy, alt ? 0.18 : 0.12 + 0.02 * layer, 0.0005, alt ? 2000.0 : 1200.0, 11000.0 });
                finish (s, alt ? 0.9f : (float) levelFor (layer, 0.55, 0.75, 0.95, 3));
                return mono (std::move (s));
            }

            case Piece::sideStick:
            {
                Signal s (rate, 0.1);
                addSweep (s, 0.0, { 1720.0, 1700.0, 0.01, 0.5, 0.007 });
                addSweep (s, 0.0, { 480.0, 470.0, 0.01, 0.4, 0.01 });
                highPass (s, 300.0);
                // Driving both sweeps together, not one by one, lets them modulate each other and
                // adds tones that neither has alone.
                saturate (s, 3.0);
                finish (s, 0.7f);
                return mono (std::move (s));
            }

            case Piece::clap:
            {
                Signal s (rate, 0.8);
                // The burst times are fixed at 0, 10 and 21 ms with the tail at 30 ms, so variants
                // differ in their noise but not in their rhythm.
                for (double t : { 0.0, 0.010, 0.021 })
                    addNoise (s, r, t, { 0.9, 0.004, 0.0003, 0.0, 0.0, 1050.0, 1.6, 0.02 });
                addNoise (s, r, 0.03, { 0.6, 0.12, 0.001, 0.0, 0.0, 1050.0, 1.4 });
                finish (s, 0.8f);
                return mono (std::move (s));
            }

            case Piece::tomLow:
            case Piece::tomMid:
            case Piece::tomHigh:
            {
                const int size = piece == Piece::tomLow ? 0 : piece == Piece::tomMid ? 1 : 2;
                const double f = size == 0 ? 92.0 : size == 1 ? 128.0 : 176.0;
                Signal s (rate, 1.5);
                // Starts 35 percent sharp, about 124 Hz for the low tom's 92. The decay shrinks
                // with size: 0.28, 0.24, 0.20.
                addSweep (s, 0.0, { f * 1.35, f, 0.045, 1.0, 0.28 - 0.04 * size });
                addNoise (s, r, 0.0, { 0.08, 0.01, 0.0, 0.0, 3000.0 });
                finish (s, 0.9f);
                return mono (std::move (s));
            }

            // The metal has no randomness, so the decay has to tell the variants apart: 0.045,
            // 0.04, and 0.05 from variant 2 on.
            case Piece::closedHat: return metal (0.25, 1.0, variant == 0 ? 0.045 : variant == 1 ? 0.04 : 0.05, 10000.0, 7000.0, 0.5f);
            case Piece::pedalHat:  return metal (0.15, 1.0, 0.025, 9000.0, 6000.0, 0.45f);
            case Piece::openHat:   return metal (2.0, 1.0, 0.38, 10000.0, 7000.0, 0.5f);
            case Piece::crash:
            {
                Signal s (rate, 3.0);
                addSquareMetal (s, 0.0, 1.0, 0.25, 1.0);
                addNoise (s, r, 0.0, { 0.15, 0.9, 0.0, 5000.0, 0.0 });
                bandPass (s, 6000.0, 0.5);
                highPass (s, 3500.0);
                finish (s, 0.55f);
                return mono (std::move (s));
            }
            // A scale of 1.3 lifts the six squares to about 267 to 1040 Hz, so this crash is
            // pitched above the main one as well as shorter.
            case Piece::crashAlt:  return metal (2.4, 1.3, 0.6, 7000.0, 4000.0, 0.5f);
            case Piece::ride:
            {
                Signal s (rate, 3.0);
                addSquareMetal (s, 0.0, 1.45, 0.25, 1.4);
                bandPass (s, 5000.0, 0.8);
                highPass (s, 2500.0);
                // Added after the filters, so that the two ringing tones keep the levels given
                // here.
                addModes (s, 0.0, { { 3300.0, 0.05, 0.6 }, { 5100.0, 0.04, 0.5, 1.0 } });
                finish (s, 0.5f);
                return mono (std::move (s));
            }
            case Piece::rideBell:
            {
                Signal s (rate, 2.5);
                addSquareMetal (s, 0.0, 0.9, 0.2, 0.8);
                bandPass (s, 3000.0, 0.7);
                // These come after the band-pass, which would change their balance, and lie above
                // the 500 Hz high-pass that follows.
                addModes (s, 0.0, { { 800.0, 0.15, 0.9 }, { 1200.0, 0.12, 0.7, 1.0 } });
                highPass (s, 500.0);
                finish (s, 0.55f);
                return mono (std::move (s));
            }

            case Piece::tambourine:
            {
                Signal s (rate, 0.35);
                for (double t : { 0.0, 0.014 })
                {
                    addSquareMetal (s, t, 2.0, 0.2, 0.05);
                    addNoise (s, r, t, { 0.3, 0.04, 0.0, 7000.0, 0.0 });
                }
                // With a scale of 2.0 the squares lie between about 411 and 1600 Hz, all below
                // this cut, so mainly their harmonics are heard.
                highPass (s, 5000.0);
                finish (s, 0.55f);
                return mono (std::move (s));
            }

            case Piece::cowbell:
            {
                Signal s (rate, 1.0);
                // Each pitch is added twice, once loud and very short and once at half the level
                // with a long decay. The sum starts as a knock of 0.9 and then rings on quietly,
                // which a single decay could not do.
                for (double hz : { 540.0, 800.0 })
                {
                    addSweep (s, 0.0, { hz, hz, 1.0, 0.6, 0.015, 0.0002, Wave::square });
                    addSweep (s, 0.0, { hz, hz, 1.0, 0.3, 0.18, 0.0002, Wave::square });
                }
                bandPass (s, 900.0, 1.0);
                highPass (s, 300.0);
                finish (s, 0.6f);
                return mono (std::move (s));
            }

            case Piece::congaMute:
            case Piece::congaHigh:
            case Piece::congaLow:
            {
                // The muted conga is tuned slightly above the open high one but decays three times
                // as fast, 0.06 against 0.18.
                const double f = piece == Piece::congaMute ? 330.0 : piece == Piece::congaHigh ? 310.0 : 215.0;
                const double decay = piece == Piece::congaMute ? 0.06 : piece == Piece::congaHigh ? 0.18 : 0.22;
                Signal s (rate, 1.2);
                addSweep (s, 0.0, { f * 1.15, f, 0.01, 1.0, decay });
                finish (s, 0.75f);
                return mono (std::move (s));
            }

            case Piece::maracas:
            {
                Signal s (rate, 0.2);
                addNoise (s, r, 0.0, { 0.8, 0.03, 0.004, 5000.0, 0.0 });
                finish (s, 0.5f);
                return mono (std::move (s));
            }

            case Piece::claves:
            {
                Signal s (rate, 0.2);
                addSweep (s, 0.0, { 2500.0, 2480.0, 0.01, 1.0, 0.025 });
                finish (s, 0.7f);
                return mono (std::move (s));
            }

            default: break;
        }

        return {};
    }

    //==========================================================================
    // Uppercut: punchy, saturated, dusty
    //==========================================================================
    Sound uppercut (Piece piece, int layer, int variant)
    {
        constexpr double rate = 44100.0;
        Randomness r (seedFor ("uppercut", (int) piece * 16 + layer, variant));

        // Common ending for this style. The drive comes first, so that the harmonics it adds also
        // pass through the lo-fi steps; the peak is set last, because both change the level. A
        // drive of 0 skips saturation, as the hats, cymbals, tambourine and shaker ask for.
        auto done = [] (Signal s, double drive, float peak, double floorDb = -70.0)
        {
            if (drive > 0.0)
                saturate (s, drive);
            makeLoFi (s);
            finish (s, peak, floorDb);
            return mono (std::move (s));
        };

        switch (piece)
        {
            case Piece::kick:
            case Piece::kickAlt:
            {
                const bool alt = piece == Piece::kickAlt;
                const double tune = r.vary (1.0, 0.015);
                Signal s (rate, 1.2);
                addSweep (s, 0.0, { (alt ? 115.0 : 100.0) * tune, (alt ? 58.0 : 50.0) * tune, 0.028, 1.0, alt ? 0.13 : 0.2 });
                addModes (s, 0.0, { { 145.0 * tune, alt ? 0.5 : 0.35, 0.04 }, { 420.0 * tune, 0.1, 0.015, 1.0 } });
                // The alternative kick counts as a hard hit on every layer, both here and for the
                // drive below.
                addNoise (s, r, 0.0, { layer > 0 || alt ? 0.5 : 0.25, 0.003, 0.0, 0.0, 3500.0 });
                return done (std::move (s), layer > 0 || alt ? 2.2 : 1.6, alt ? 0.9f : (float) levelFor (layer, 0.72, 0, 0.95, 2));
            }

            case Piece::snare:
            case Piece::snareAlt:
            {
                const bool alt = piece == Piece::snareAlt;
                const double force = alt ? 1.0 : levelFor (layer, 0.4, 0.7, 1.0, 3);
                Signal s (rate, 0.8);
                addSweep (s, 0.0, { 230.0, 205.0, 0.01, 0.55, 0.06 });
                addModes (s, 0.0, { { r.vary (360.0, 0.02), 0.25, 0.04, 0.5 } });
                addNoise (s, r, 0.0, { force, 0.06 + 0.02 * layer, 0.0008, 700.0, 7500.0 });
                // The plain snare's second time is 0.0, which here means no second slap: the test
                // skips it, so it adds no sound and takes nothing from r. The alternative snare
                // gets slaps at 6 and 13 ms.
                for (double t : { 0.006, alt ? 0.013 : 0.0 })
                    if (t > 0.0)
                        addNoise (s, r, t, { 0.3, 0.003, 0.0004, 0.0, 0.0, 1500.0, 1.5, 0.015 });
                // Quieter than the main noise but with a longer decay and a start 10 ms late, so
                // it is left behind as a tail.
                addNoise (s, r, 0.01, { 0.12, 0.16, 0.005, 400.0, 5000.0 });
                return done (std::move (s), 1.8, alt ? 0.95f : (float) levelFor (layer, 0.55, 0.75, 0.95, 3));
            }

            case Piece::sideStick:
            {
                Signal s (rate, 0.15);
                addNoise (s, r, 0.0, { 0.5, 0.001, 0.0, 600.0, 8000.0 });
                addModes (s, 0.0, { { 1700.0, 0.5, 0.01 }, { 820.0, 0.35, 0.015, 0.7 }, { 2900.0, 0.2, 0.006 } });
                return done (std::move (s), 1.5, 0.7f);
            }

            case Piece::clap:
            {
                Signal s (rate, 0.9);
                double t = 0.0;
                // Level, pitch and gap are all drawn anew for each burst, in that order. After
                // five gaps of 6 to 12 ms, t puts the tail 30 to 60 ms in.
                for (int i = 0; i < 5; ++i, t += r.between (0.006, 0.012))
                    addNoise (s, r, t, { r.between (0.6, 0.9), 0.0035, 0.0004, 0.0, 0.0, r.vary (1300.0, 0.1), 1.6, 0.018 });
                addNoise (s, r, t, { 0.5, 0.13, 0.002, 0.0, 0.0, 1250.0, 1.1 });
                return done (std::move (s), 1.4, 0.8f);
            }

            case Piece::tomLow:
            case Piece::tomMid:
            case Piece::tomHigh:
            {
                const int size = piece == Piece::tomLow ? 0 : piece == Piece::tomMid ? 1 : 2;
                const double f = size == 0 ? 75.0 : size == 1 ? 100.0 : 135.0;
                Signal s (rate, 1.5);
                // The pitch falls from 1.4 times f, 105 to 75 Hz for the low tom. Unlike the other
                // two drum-set styles with size-dependent decays, all three toms share 0.22.
                addSweep (s, 0.0, { f * 1.4, f, 0.035, 1.0, 0.22 });
                addNoise (s, r, 0.0, { 0.2, 0.004, 0.0, 300.0, 4000.0 });
                return done (std::move (s), 1.8, 0.88f);
            }

            case Piece::closedHat:
            case Piece::pedalHat:
            case Piece::openHat:
            {
                const double decay = piece == Piece::openHat ? 0.25 : piece == Piece::pedalHat ? 0.015 : r.vary (0.022, 0.15);
                Signal s (rate, piece == Piece::openHat ? 1.7 : 0.2);
                addNoise (s, r, 0.0, { 0.6, decay, 0.0008, 6500.0, 12000.0 });
                // Six partials are enough to tint the noise. The lowest last about 30 percent
                // longer than the noise, so a little tone remains at the end.
                addShimmer (s, r, 0.0, 6, 4000.0, 9000.0, 0.04, decay * 1.3, decay);
                if (piece == Piece::pedalHat)
                    addNoise (s, r, 0.0, { 0.35, 0.01, 0.002, 0.0, 0.0, 3000.0, 1.0 });
                return done (std::move (s), 0.0, 0.45f);
            }

            case Piece::crash:
            case Piece::crashAlt:
            {
                const bool alt = piece == Piece::crashAlt;
                Signal s (rate, alt ? 2.0 : 3.0);
                addNoise (s, r, 0.0, { 0.4, 0.03, 0.0, 1500.0, 0.0 });
                // The cymbals are single-channel in this style. Many partials down to 300 Hz, with
                // modest differences in decay, give a dark wash.
                addShimmer (s, r, 0.0, 50, 300.0, 9000.0, 0.03, alt ? 0.7 : 1.1, 0.4);
                addNoise (s, r, 0.0, { 0.12, alt ? 0.45 : 0.7, 0.003, 2000.0, 9000.0 });
                // The cymbals and rides replace the default floor of -70 with -60.
                return done (std::move (s), 0.0, 0.5f, -60.0);
            }

            case Piece::ride:
            case Piece::rideBell:
            {
                const bool bell = piece == Piece::rideBell;
                Signal s (rate, 3.0);
                addNoise (s, r, 0.0, { 0.25, 0.002, 0.0, 2500.0, 0.0 });
                if (bell)
                    addModes (s, 0.0, { { 760.0, 0.4, 1.0 }, { 1240.0, 0.35, 0.8, 1.0 }, { 2100.0, 0.25, 0.6 } });
                else
                    addModes (s, 0.0, { { 2900.0, 0.1, 0.8 }, { 4100.0, 0.08, 0.7, 1.0 } });
                addShimmer (s, r, 0.0, 30, 600.0, 9000.0, 0.012, 1.2, 0.5);
                highPass (s, 250.0);
                return done (std::move (s), 0.0, 0.5f, -60.0);
            }

            case Piece::tambourine:
            {
                Signal s (rate, 0.4);
                for (double t : { 0.0, 0.015 })
                {
                    addShimmer (s, r, t, 10, 4500.0, 9500.0, 0.05, 0.08, 0.05);
                    addNoise (s, r, t, { 0.3, 0.04, 0.0, 5000.0, 0.0 });
                }
                return done (std::move (s), 0.0, 0.55f);
            }

            case Piece::cowbell:
            {
                Signal s (rate, 0.8);
                addNoise (s, r, 0.0, { 0.3, 0.001, 0.0, 1000.0, 0.0 });
                addModes (s, 0.0, { { 600.0, 0.6, 0.12 }, { 905.0, 0.5, 0.1, 0.8 }, { 1520.0, 0.2, 0.06 } });
                return done (std::move (s), 1.5, 0.55f);
            }

            case Piece::shaker:
            {
                Signal s (rate, 0.2);
                addNoise (s, r, 0.0, { 0.7, 0.035, 0.012, 4000.0, 11000.0 });
                return done (std::move (s), 0.0, 0.5f);
            }

            default: break;
        }

        return {};
    }

    //==========================================================================
    // Micron: 8-bit chip
    //==========================================================================
    Sound micron (Piece piece, int layer, int variant)
    {
        // No Randomness here: the tones are computed and the noise register restarts the same way
        // on each call. variant therefore has an effect just where a case uses it, in the snare
        // and the closed hat.
        constexpr double rate = 44100.0;

        // Softens the hard edges of the chip waves before the peak is set, because filtering
        // changes the peak.
        auto done = [] (Signal s, float peak)
        {
            lowPass (s, 12000.0);
            finish (s, peak);
            return mono (std::move (s));
        };

        switch (piece)
        {
            case Piece::kick:
            {
                Signal s (rate, 0.5);
                addChipTone (s, 0.0, { 300.0, 42.0, 0.025, 1.0, 0.09, 0.0005, Wave::triangle });
                // Hard hits add a very short, bright pulse on top of the triangle; the soft layer
                // is the bare triangle.
                if (layer > 0)
                    addChipTone (s, 0.0, { 900.0, 200.0, 0.004, 0.3, 0.008, 0.0002, Wave::pulse25 });
                return done (std::move (s), layer > 0 ? 0.9f : 0.7f);
            }

            case Piece::kickAlt:
            {
                Signal s (rate, 0.35);
                addChipTone (s, 0.0, { 180.0, 45.0, 0.02, 0.7, 0.07, 0.0005, Wave::pulse25 });
                return done (std::move (s), 0.85f);
            }

            case Piece::snare:
            {
                Signal s (rate, 0.3);
                // Variants change the noise clock, as the bits are the same each time: 12000,
                // 13440 and 14880 Hz for variants 0 to 2.
                addChipNoise (s, 0.0, 12000.0 * (1.0 + 0.12 * variant), false, 1.0, 0.06 + 0.01 * layer, 0.3);
                addChipTone (s, 0.0, { 260.0, 160.0, 0.02, 0.6, 0.04, 0.0005, Wave::triangle });
                return done (std::move (s), (float) levelFor (layer, 0.55, 0.75, 0.95, 3));
            }

            case Piece::snareAlt:
            {
                Signal s (rate, 0.2);
                addChipNoise (s, 0.0, 20000.0, false, 1.0, 0.04, 0.2);
                addChipTone (s, 0.0, { 440.0, 220.0, 0.01, 0.5, 0.03, 0.0005, Wave::square });
                return done (std::move (s), 0.85f);
            }

            case Piece::sideStick:
            {
                Signal s (rate, 0.06);
                addChipTone (s, 0.0, { 1400.0, 1400.0, 1.0, 0.6, 0.012, 0.0003, Wave::pulse12 });
                return done (std::move (s), 0.7f);
            }

            case Piece::clap:
            {
                Signal s (rate, 0.3);
                // Each burst lasts 12 ms, so one ends where the next begins. The tail takes over
                // at 36 ms and ends at 286 ms, inside the 0.3 s buffer.
                for (double t : { 0.0, 0.012, 0.024 })
                    addChipNoise (s, t, 9000.0, false, 0.9, 0.006, 0.012);
                addChipNoise (s, 0.036, 9000.0, false, 0.7, 0.06, 0.25);
                return done (std::move (s), 0.8f);
            }

            case Piece::tomLow:
            case Piece::tomMid:
            case Piece::tomHigh:
            {
                const double f = piece == Piece::tomLow ? 110.0 : piece == Piece::tomMid ? 147.0 : 196.0;
                Signal s (rate, 0.45);
                addChipTone (s, 0.0, { f * 1.6, f, 0.05, 1.0, 0.1, 0.0005, Wave::pulse25 });
                return done (std::move (s), 0.8f);
            }

            case Piece::closedHat:
            {
                Signal s (rate, 0.12);
                // Short sequence with a fast clock; variant 2 runs at 70000 Hz, which raises the
                // metallic pitch by a sixth.
                addChipNoise (s, 0.0, 60000.0 + 5000.0 * variant, true, 1.0, 0.025, 0.12);
                highPass (s, 2500.0);
                return done (std::move (s), 0.45f);
            }
            case Piece::pedalHat:
            {
                Signal s (rate, 0.06);
                addChipNoise (s, 0.0, 50000.0, true, 1.0, 0.012, 0.06);
                highPass (s, 2500.0);
                return done (std::move (s), 0.4f);
            }
            case Piece::openHat:
            {
                Signal s (rate, 0.75);
                addChipNoise (s, 0.0, 60000.0, true, 1.0, 0.18, 0.75);
                highPass (s, 2500.0);
                return done (std::move (s), 0.45f);
            }
            case Piece::crash:
            case Piece::crashAlt:
            {
                const bool alt = piece == Piece::crashAlt;
                Signal s (rate, alt ? 1.1 : 1.7);
                // The noise length equals the buffer length in both crashes, so changing one means
                // changing the other.
                addChipNoise (s, 0.0, alt ? 45000.0 : 30000.0, false, 1.0, alt ? 0.3 : 0.45, alt ? 1.1 : 1.7);
                highPass (s, 800.0);
                return done (std::move (s), 0.5f);
            }
            case Piece::ride:
            {
                Signal s (rate, 1.8);
                addChipNoise (s, 0.0, 40000.0, true, 0.6, 0.5, 1.8);
                addChipTone (s, 0.0, { 1760.0, 1760.0, 1.0, 0.4, 0.15, 0.0003, Wave::pulse25 });
                return done (std::move (s), 0.45f);
            }
            case Piece::rideBell:
            {
                Signal s (rate, 1.3);
                addChipTone (s, 0.0, { 1320.0, 1320.0, 1.0, 0.5, 0.35, 0.0003, Wave::pulse25 });
                addChipTone (s, 0.0, { 1980.0, 1980.0, 1.0, 0.3, 0.3, 0.0003, Wave::pulse25 });
                return done (std::move (s), 0.5f);
            }
            case Piece::tambourine:
            {
                Signal s (rate, 0.25);
                // The strikes begin 20 ms apart but last up to 100 ms, so they overlap and add up;
                // the last ends at 140 ms.
                for (double t : { 0.0, 0.02, 0.04 })
                    addChipNoise (s, t, 70000.0, true, 0.8, 0.03, 0.1);
                highPass (s, 3000.0);
                return done (std::move (s), 0.45f);
            }
            case Piece::cowbell:
            {
                Signal s (rate, 0.4);
                addChipTone (s, 0.0, { 587.0, 587.0, 1.0, 0.5, 0.12, 0.0003, Wave::pulse25 });
                addChipTone (s, 0.0, { 845.0, 845.0, 1.0, 0.4, 0.12, 0.0003, Wave::pulse25 });
                return done (std::move (s), 0.55f);
            }

            case Piece::coin:
            {
                Signal s (rate, 0.55);
                // addChipTone plays to the end of the buffer it is given, so the first note gets a
                // 0.07 s buffer of its own and stops just where the second one starts.
                Signal first (rate, 0.07);
                // A decay of 10 s barely moves within 0.07 s: the level falls to 0.993, which
                // still rounds to step 15, so the note holds full volume.
                addChipTone (first, 0.0, { 988.0, 988.0, 1.0, 0.6, 10.0, 0.0003, Wave::square });
                mix (s, first, 0.0);
                addChipTone (s, 0.07, { 1319.0, 1319.0, 1.0, 0.6, 0.12, 0.0003, Wave::square });
                return done (std::move (s), 0.6f);
            }
            case Piece::laser:
            {
                Signal s (rate, 0.75);
                addChipTone (s, 0.0, { 2400.0, 180.0, 0.06, 0.8, 0.2, 0.0003, Wave::pulse12 });
                return done (std::move (s), 0.6f);
            }
            case Piece::jump:
            {
                Signal s (rate, 0.9);
                // The end pitch is above the start, so this sweep rises two octaves, from 300 to
                // 1200 Hz.
                addChipTone (s, 0.0, { 300.0, 1200.0, 0.08, 0.7, 0.25, 0.0005, Wave::square });
                return done (std::move (s), 0.6f);
            }
            case Piece::powerUp:
            {
                Signal s (rate, 0.55);
                const double notes[] = { 523.25, 659.26, 783.99, 1046.5 };
                // Eight steps play the four notes and then repeat them an octave higher; step 5 is
                // 659.26 * 2 = 1318.52 Hz.
                for (int i = 0; i < 8; ++i)
                {
                    // Each step has its own 50 ms buffer, which cuts the note off where the next
                    // begins.
                    Signal step (rate, 0.05);
                    addChipTone (step, 0.0, { notes[i % 4] * (i < 4 ? 1.0 : 2.0), notes[i % 4] * (i < 4 ? 1.0 : 2.0), 1.0, 0.6, 10.0, 0.0003, Wave::pulse25 });
                    // Steps start every 50 ms and get quieter: the last starts at 0.35 s with a
                    // factor of 0.58 and ends at 0.40 s, leaving the rest of the buffer silent.
                    mix (s, step, 0.05 * i, 1.0 - 0.06 * i);
                }
                return done (std::move (s), 0.6f);
            }

            default: break;
        }

        return {};
    }
}

// Repeats the rate constants inside the style functions. If one is changed there, it has to change
// here as well, or the samples would be described with the wrong rate and play at the wrong pitch.
double sampleRateFor (Style style)
{
    return style == Style::voltage ? 48000.0 : 44100.0;
}

// Depends on its arguments alone, so a hit can be made in any order and comes out the same. The
// result is empty if the style has no such piece or the style value matches no case.
Sound makePiece (Style style, Piece piece, int layer, int variant)
{
    switch (style)
    {
        case Style::marshal:  return marshal (piece, layer, variant);
        case Style::micron:   return micron (piece, layer, variant);
        case Style::uppercut: return uppercut (piece, layer, variant);
        case Style::voltage:  return voltage (piece, layer, variant);
    }

    return {};
}
}
