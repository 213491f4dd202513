#include "contentpack/MechanicalSounds.h"

namespace ContentPack::MechanicalSounds
{
using namespace Synthesis;

namespace
{
    /** A short bright tick: a metal part catching (escapement, pawl, ratchet). */
    void addTick (Signal& s, Randomness& r, double at, double level, double hz)
    {
        addNoise (s, r, at, { level, 0.0005, 0.0, 0.0, 0.0, hz, 1.4, 0.004 });
        addModes (s, at, { { r.vary (hz * 0.82, 0.05), level * 0.25, 0.018 },
                           { r.vary (hz * 1.31, 0.05), level * 0.16, 0.012, 1.3 } });
    }

    /** The frame of the machine answering a blow: low, wooden-metal thud. */
    void addFrameThud (Signal& s, Randomness& r, double at, double level, double pitch)
    {
        addModes (s, at, { { r.vary (115.0 * pitch, 0.05), level * 0.80, 0.050 },
                           { r.vary (310.0 * pitch, 0.05), level * 0.50, 0.035, 0.7 },
                           { r.vary (740.0 * pitch, 0.05), level * 0.28, 0.018, 1.9 } });
    }

    /** Steel parts ringing after a hit. */
    void addMetalRing (Signal& s, Randomness& r, double at, double level, double pitch, double length)
    {
        addModes (s, at, { { r.vary (1750.0 * pitch, 0.03), level * 1.00, length },
                           { r.vary (2620.0 * pitch, 0.03), level * 0.75, length * 0.8, 1.0 },
                           { r.vary (3950.0 * pitch, 0.03), level * 0.50, length * 0.6, 2.1 },
                           { r.vary (5480.0 * pitch, 0.03), level * 0.30, length * 0.4, 0.4 } });
    }

    /** The stabiliser wire of a long key rattling in its clips. */
    void addRattle (Signal& s, Randomness& r, double at, int clicks, double level)
    {
        double t = at;
        for (int i = 0; i < clicks; ++i)
        {
            t += r.between (0.002, 0.006);
            addNoise (s, r, t, { level, 0.0004, 0.0, 0.0, 0.0, r.between (1800.0, 3200.0), 1.5, 0.003 });
            level *= 0.6;
        }
    }
}

//==============================================================================
Signal typewriterStrike (int variant, bool hard)
{
    Randomness r (seedFor ("typewriter strike", variant, hard ? 1 : 0));
    const double force = hard ? 1.0 : 0.55;
    Signal s (sampleRate, 0.32);

    // The type slug hitting paper on the rubber platen: a very short burst,
    // brighter the harder the key is struck.
    addNoise (s, r, 0.0, { 1.0 * force, hard ? 0.0008 : 0.0012, 0.0, 700.0, hard ? 9500.0 : 4500.0 });

    // The platen and the carriage answering the blow.
    addModes (s, 0.0, { { r.vary (190.0, 0.08), 0.45 * force, 0.022 },
                        { r.vary (470.0, 0.08), 0.32 * force, 0.016, 0.5 },
                        { r.vary (980.0, 0.06), 0.20 * force, 0.010, 1.1 } });

    // The steel type bar, swinging back and ringing briefly.
    addMetalRing (s, r, 0.0004, (hard ? 0.10 : 0.05), r.vary (1.08, 0.06), 0.040);

    // The escapement letting the carriage move on by one letter.
    const double escapement = r.vary (0.042, 0.15);
    addTick (s, r, escapement, 0.28, r.vary (3200.0, 0.08));
    addFrameThud (s, r, escapement, 0.08, 1.3);

    // Loose parts rattling after the blow.
    addNoise (s, r, 0.004, { 0.035 * force, 0.035, 0.003, 0.0, 0.0, 2200.0, 0.8, 0.15 });

    finish (s, hard ? 0.89f : 0.63f);
    return s;
}

Signal typewriterSpaceBar (int variant)
{
    Randomness r (seedFor ("typewriter space bar", variant));
    Signal s (sampleRate, 0.4);

    // The long bar bottoming out: a dull knock without a type slug.
    addNoise (s, r, 0.0, { 0.55, 0.0015, 0.0, 200.0, 3000.0 });
    addModes (s, 0.0, { { r.vary (140.0, 0.06), 0.60, 0.035 },
                        { r.vary (310.0, 0.06), 0.40, 0.025, 0.6 },
                        { r.vary (720.0, 0.06), 0.22, 0.012, 1.4 } });

    const double escapement = r.vary (0.030, 0.2);
    addTick (s, r, escapement, 0.35, r.vary (3100.0, 0.08));
    addMetalRing (s, r, escapement, 0.03, 1.0, 0.05);
    addRattle (s, r, 0.006, 4, 0.08);

    finish (s, 0.8f);
    return s;
}

Signal typewriterKeyRelease (int variant)
{
    Randomness r (seedFor ("typewriter key release", variant));
    Signal s (sampleRate, 0.14);

    // The key lever and the type bar falling back onto their felt rests.
    addNoise (s, r, 0.0, { 0.35, 0.0007, 0.0, 900.0, 6000.0 });
    addModes (s, 0.0, { { r.vary (260.0, 0.08), 0.25, 0.014 },
                        { r.vary (1200.0, 0.08), 0.18, 0.010, 0.8 },
                        { r.vary (2400.0, 0.08), 0.12, 0.008, 1.7 } });
    addTick (s, r, r.vary (0.012, 0.3), 0.08, r.vary (4200.0, 0.1));

    finish (s, 0.45f);
    return s;
}

Signal typewriterCarriageReturn (double lead)
{
    Randomness r (seedFor ("typewriter carriage return"));
    Signal s (sampleRate, lead + 1.05);
    const double t0 = lead;

    // The lever is pushed: a knock, then the line-feed ratchet turns the platen.
    addNoise (s, r, t0, { 0.5, 0.002, 0.0, 300.0, 5000.0 });
    addFrameThud (s, r, t0, 0.35, 1.6);
    for (int i = 0; i < 3; ++i)
        addTick (s, r, t0 + 0.030 + 0.045 * i + r.between (0.0, 0.006), 0.30, r.vary (2900.0, 0.05));

    // The carriage slides back: a whoosh of the rails, a rumble, and the pawl
    // skipping over the escapement teeth.
    const double slideStart = t0 + 0.16, slideLength = 0.48;
    Signal slide (sampleRate, slideLength);
    for (int i = 0; i < slide.size(); ++i)
    {
        const double x = (double) i / slide.size();
        const double shape = std::sin (juce::MathConstants<double>::pi * std::pow (x, 0.7));
        slide.samples[(size_t) i] = (float) (r.white() * shape);
    }
    Signal whoosh = slide, rumble = slide;
    bandPass (whoosh, 1100.0, 0.7);
    lowPass (rumble, 180.0);
    mix (s, whoosh, slideStart, 0.22);
    mix (s, rumble, slideStart, 0.9);

    for (double t = slideStart + 0.01; t < slideStart + slideLength - 0.02; t += r.between (0.014, 0.020))
        addTick (s, r, t, 0.06, r.vary (3600.0, 0.1));

    // The carriage hits its stop: a heavy clunk and a ringing frame.
    const double stop = slideStart + slideLength + 0.01;
    addNoise (s, r, stop, { 0.9, 0.003, 0.0, 150.0, 6000.0 });
    addFrameThud (s, r, stop, 1.0, 1.0);
    addMetalRing (s, r, stop, 0.16, 1.0, 0.11);

    finish (s, 0.85f, -66.0);
    return s;
}

Signal typewriterBell()
{
    Randomness r (seedFor ("typewriter bell"));
    Signal s (sampleRate, 1.6);

    // A small steel dome struck by its clapper: a strong fundamental with
    // inharmonic partials, each a close pair that beats slowly.
    const double f = 2180.0;
    const double ratios[] = { 1.0, 2.32, 4.25, 6.63 };
    const double levels[] = { 1.0, 0.45, 0.20, 0.08 };
    const double decays[] = { 0.55, 0.30, 0.16, 0.08 };

    for (int k = 0; k < 4; ++k)
    {
        const double beat = 0.8 + 0.9 * k;
        addModes (s, 0.0, { { f * ratios[k] - beat * 0.5, levels[k] * 0.5, decays[k], 0.3 * k },
                            { f * ratios[k] + beat * 0.5, levels[k] * 0.5, decays[k] * 0.9, 1.1 * k } });
    }

    addNoise (s, r, 0.0, { 0.25, 0.0006, 0.0, 2500.0, 0.0 });
    finish (s, 0.7f, -60.0);
    return s;
}

Signal typewriterLineFeed()
{
    Randomness r (seedFor ("typewriter line feed"));
    Signal s (sampleRate, 0.35);

    addNoise (s, r, 0.0, { 0.4, 0.0015, 0.0, 400.0, 5000.0 });
    addFrameThud (s, r, 0.0, 0.3, 1.8);
    addTick (s, r, 0.025, 0.45, 2800.0);
    addTick (s, r, 0.070, 0.35, 3000.0);

    finish (s, 0.7f);
    return s;
}

Signal typewriterShift()
{
    Randomness r (seedFor ("typewriter shift"));
    Signal s (sampleRate, 0.45);

    // The whole type basket lifted and dropped onto its stop.
    addNoise (s, r, 0.0, { 0.35, 0.003, 0.0, 100.0, 2500.0 });
    addModes (s, 0.0, { { 95.0, 0.70, 0.050 }, { 260.0, 0.45, 0.040, 0.6 }, { 610.0, 0.20, 0.020, 1.2 } });
    addMetalRing (s, r, 0.002, 0.06, 0.8, 0.06);
    addRattle (s, r, 0.01, 3, 0.06);

    finish (s, 0.8f);
    return s;
}

//==============================================================================
Signal keyboardPress (int variant, int layer)
{
    Randomness r (seedFor ("keyboard press", variant, layer));
    const double force = 0.45 + 0.275 * layer;
    Signal s (sampleRate, 0.13);

    // The switch's leaf as the key starts down: a faint tick.
    addNoise (s, r, 0.0, { 0.10, 0.0003, 0.0, 3500.0, 0.0 });

    // Bottom-out: the stem hits the housing and the cap the plate, sooner
    // the harder the key is struck.
    const double bottom = r.vary (0.0065 - 0.0018 * layer, 0.2);
    addNoise (s, r, bottom, { force, 0.0005 + 0.0003 * (2 - layer), 0.0, 600.0, 5500.0 + 3000.0 * layer, r.vary (3800.0, 0.1), 0.9 });

    // The plastic key cap and the case cavity: a short, hollow "clack".
    const double cap = r.vary (1.0, 0.07);
    addModes (s, bottom, { { 1350.0 * cap, 0.35 * force, 0.009 },
                           { 2500.0 * cap, 0.25 * force, 0.006, 0.9 },
                           { 4100.0 * cap, 0.12 * force, 0.004, 2.2 },
                           { r.vary (380.0, 0.1), 0.45 * force, 0.014, 0.4 },
                           { r.vary (820.0, 0.08), 0.20 * force, 0.010, 1.6 } });

    // The spring, pinging faintly.
    addModes (s, bottom, { { r.vary (5600.0, 0.05), 0.015, 0.030 } });

    finish (s, (float) (0.42 + 0.23 * layer));
    return s;
}

Signal keyboardRelease (int variant)
{
    Randomness r (seedFor ("keyboard release", variant));
    Signal s (sampleRate, 0.08);

    // The key cap springing back to its top stop: lighter and higher.
    addNoise (s, r, 0.0, { 0.5, 0.0004, 0.0, 1500.0, 9000.0, r.vary (4500.0, 0.1), 1.0 });
    const double cap = r.vary (1.0, 0.08);
    addModes (s, 0.0, { { 1700.0 * cap, 0.30, 0.006 }, { 3100.0 * cap, 0.20, 0.004, 1.1 }, { 600.0 * cap, 0.25, 0.008, 0.3 } });

    finish (s, 0.4f);
    return s;
}

Signal keyboardSpaceBar (int variant)
{
    Randomness r (seedFor ("keyboard space bar", variant));
    Signal s (sampleRate, 0.3);

    // The wide bar: a deep "thock" and its stabiliser wire rattling.
    addNoise (s, r, 0.0, { 0.08, 0.0003, 0.0, 3500.0, 0.0 });
    const double bottom = r.vary (0.006, 0.2);
    addNoise (s, r, bottom, { 0.8, 0.0009, 0.0, 300.0, 6000.0, 2600.0, 0.7 });
    addModes (s, bottom, { { r.vary (210.0, 0.06), 0.60, 0.030 },
                           { r.vary (480.0, 0.06), 0.40, 0.018, 0.6 },
                           { r.vary (1100.0, 0.06), 0.22, 0.008, 1.4 },
                           { r.vary (2300.0, 0.06), 0.10, 0.005, 2.0 } });
    addRattle (s, r, bottom + 0.002, 5, 0.10);

    finish (s, 0.8f);
    return s;
}

Signal keyboardEnter (int variant)
{
    Randomness r (seedFor ("keyboard enter", variant));
    Signal s (sampleRate, 0.25);

    addNoise (s, r, 0.0, { 0.1, 0.0003, 0.0, 3500.0, 0.0 });
    const double bottom = r.vary (0.005, 0.2);
    addNoise (s, r, bottom, { 1.0, 0.0007, 0.0, 400.0, 8000.0, 3200.0, 0.8 });
    addModes (s, bottom, { { r.vary (300.0, 0.05), 0.55, 0.020 },
                           { r.vary (700.0, 0.05), 0.30, 0.012, 0.8 },
                           { r.vary (1600.0, 0.05), 0.25, 0.008, 1.5 },
                           { r.vary (3000.0, 0.05), 0.12, 0.005, 0.2 } });
    addRattle (s, r, bottom + 0.002, 2, 0.08);

    finish (s, 0.85f);
    return s;
}

Signal keyboardBackspace()
{
    Randomness r (seedFor ("keyboard backspace"));
    Signal s (sampleRate, 0.22);

    addNoise (s, r, 0.0, { 0.1, 0.0003, 0.0, 3500.0, 0.0 });
    addNoise (s, r, 0.004, { 0.9, 0.0006, 0.0, 500.0, 8000.0, 3500.0, 0.8 });
    addModes (s, 0.004, { { 340.0, 0.50, 0.018 }, { 880.0, 0.30, 0.010, 0.8 }, { 1900.0, 0.20, 0.007, 1.5 } });
    addRattle (s, r, 0.006, 2, 0.06);

    finish (s, 0.8f);
    return s;
}
}
