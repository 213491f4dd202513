/*
 * Builds the instruments of a content pack by rendering synthesised sounds to audio files and
 * describing which keys and velocities play them. The table at the end pairs a name with a writer
 * function, and nothing is rendered until a writer is called with a PackWriter. A writer first
 * sends its signals through writeAudio, then puts the returned names as Filename entries under
 * samples, which sit in groups of an InstrumentDescription. Writing that description comes last,
 * when its groups are complete. The four drum kits share one writer and differ in style, voice
 * settings and a short list of extra pieces.
 */
#include "contentpack/Instruments.h"

#include "contentpack/DrumSounds.h"
#include "contentpack/MechanicalSounds.h"
#include "contentpack/TonalSounds.h"

namespace ContentPack::Instruments
{
using Synthesis::Signal;

namespace
{
    // Wraps one signal as the single channel of a channel list, the form writeAudio is given
    // throughout. The signal is taken by value and moved in, because a braced initialiser list
    // would copy the samples.
    std::vector<Signal> mono (Signal s)
    {
        std::vector<Signal> channels;
        channels.push_back (std::move (s));
        return channels;
    }

    // Both ends are inclusive: zone (36, 47) covers twelve keys, and zone (note, note) exactly
    // one.
    Attributes zone (int low, int high)
    {
        return { { "Low", noteName (low) }, { "High", noteName (high) } };
    }

    // The first list is taken by value, so the caller's copy stays unchanged and one `keys` list
    // can serve several samples. The second list is simply appended: a name found in both would
    // appear twice, so callers pass lists whose names don't overlap.
    Attributes with (Attributes attributes, const Attributes& more)
    {
        attributes.insert (attributes.end(), more.begin(), more.end());
        return attributes;
    }

    // Callers count takes from 0 but pass v + 1, so the files of a set start at 1: take 0 of
    // "strike-soft" becomes "strike-soft-1".
    juce::String numbered (const juce::String& stem, int n)
    {
        return stem + "-" + juce::String (n);
    }

    /** A file name for a note: three digits so that they sort by pitch. */
    juce::String forNote (const juce::String& stem, int midiNote)
    {
        // Note 24 gives "mellow-024" and note 102 gives "mellow-102"; without the padding, 102
        // would sort ahead of 24.
        return stem + "-" + juce::String (midiNote).paddedLeft ('0', 3);
    }

    /** Roots every `step` semitones from `first` to `last`; each covers the
        notes nearest to it, the outermost ones reaching the ends of the MIDI
        range. */
    struct Split
    {
        // Both low and high belong to the split. The root need not lie in its middle: the
        // outermost splits stretch much further on one side.
        int root, low, high;
    };

    // With a step of 6 a root takes three notes below it and two above: root 30 covers 27 to 32,
    // and root 36 starts at 33. Subtracting step / 2 from the step, instead of halving twice,
    // keeps the splits free of gaps and overlaps for odd steps too: a step of 5 gives root - 2 to
    // root + 2.
    std::vector<Split> splitsFor (int first, int last, int step)
    {
        std::vector<Split> splits;
        for (int root = first; root <= last; root += step)
            splits.push_back ({ root, root == first ? 0 : root - step / 2, root + step - step / 2 - 1 });
        // Needs at least one split, so `first` must not be above `last`; back() on an empty vector
        // is undefined. For roots 24 to 102 this turns the last range from 99-104 into 99-127.
        splits.back().high = 127;
        return splits;
    }

    //==========================================================================
    void writeTypewriter (PackWriter& pack)
    {
        using namespace MechanicalSounds;
        const juce::String folder = "Typewriter/";

        // These lists keep the names writeAudio returns, in take order, so the zones below can
        // refer to one file many times without rendering it again.
        juce::StringArray soft, hard, space, release;
        for (int v = 0; v < 6; ++v)
        {
            soft.add (pack.writeAudio (folder + numbered ("strike-soft", v + 1) + ".wav", mono (typewriterStrike (v, false))));
            hard.add (pack.writeAudio (folder + numbered ("strike-hard", v + 1) + ".wav", mono (typewriterStrike (v, true))));
        }
        for (int v = 0; v < 3; ++v)
            space.add (pack.writeAudio (folder + numbered ("space-bar", v + 1) + ".wav", mono (typewriterSpaceBar (v))));
        for (int v = 0; v < 4; ++v)
            release.add (pack.writeAudio (folder + numbered ("key-release", v + 1) + ".wav", mono (typewriterKeyRelease (v))));

        const auto bell = pack.writeAudio (folder + "bell.wav", mono (typewriterBell()));
        const auto carriageReturn = pack.writeAudio (folder + "carriage-return.wav", mono (typewriterCarriageReturn (0.0)));
        // A second rendering of the return, made with 0.35 in place of 0.0. It is the one that
        // sounds together with the bell on note 96, while the plain one has a key to itself.
        const auto returnAfterBell = pack.writeAudio (folder + "carriage-return-after-bell.wav", mono (typewriterCarriageReturn (0.35)));
        const auto lineFeed = pack.writeAudio (folder + "line-feed.wav", mono (typewriterLineFeed()));
        const auto shift = pack.writeAudio (folder + "shift.wav", mono (typewriterShift()));

        // The attributes given here apply to the instrument as a whole; a group that needs
        // something else, such as the release group with its "noteoff" loop mode, names its own
        // value.
        InstrumentDescription description (24, true, { { "LoopMode", "oneshot" }, { "Release", "0.05" } });

        // Letter keys, C2 to B5: each three-key zone has its own four takes
        // per velocity layer, picked at random, tuned within a semitone.
        auto& strikes = description.addGroup ({ { "SequenceMode", "random" } });
        for (int z = 0; z < 16; ++z)
        {
            // Sixteen zones of three keys fill 48 to 95 exactly. The root is the middle key, so
            // zone 0 has root 49 and plays 48 and 50 one semitone away from it.
            const int low = 48 + 3 * z;
            const auto keys = with (zone (low, low + 2), { { "Root", noteName (low + 1) } });

            // The two layers meet at 0.6. Both bounds have to move together, or some velocities
            // would have no strike or two layers at once.
            auto& softSample = InstrumentDescription::addSample (strikes, with (keys, { { "MaxVelocity", "0.6" } }));
            auto& hardSample = InstrumentDescription::addSample (strikes, with (keys, { { "MinVelocity", "0.6" } }));

            for (int k = 0; k < 4; ++k)
            {
                // Takes four of the six files, starting one further on in each zone and wrapping
                // round: zone 0 uses indices 0 to 3, zone 1 uses 1 to 4, zone 5 uses 5, 0, 1 and
                // 2. Neighbouring zones therefore differ in one take, and the pattern repeats
                // after six zones. The modulus must match the number of takes rendered above.
                InstrumentDescription::addData (softSample, { { "Filename", soft[(z + k) % 6] } });
                InstrumentDescription::addData (hardSample, { { "Filename", hard[(z + k) % 6] } });
            }
        }

        // The space bar, C1 to B1, its takes in turn.
        auto& spaceBar = description.addGroup (with (zone (36, 47), { { "Root", noteName (42) }, { "SequenceMode", "roundrobin" } }));
        // The sample has no attributes of its own because the group already holds the zone, the
        // root and the sequence mode.
        auto& spaceSample = InstrumentDescription::addSample (spaceBar, {});
        for (const auto& file : space)
            InstrumentDescription::addData (spaceSample, { { "Filename", file } });

        // Each key falling back when it is let go.
        auto& releases = description.addGroup ({ { "LoopMode", "noteoff" }, { "SequenceMode", "truerandom" }, { "Gain", "0.7" } });
        // Five octaves from 36 to 95 cover the space bar and the letter keys together. The
        // carriage keys from 96 upwards are left out, so letting them go adds no key release.
        for (int octave = 0; octave < 5; ++octave)
        {
            auto& sample = InstrumentDescription::addSample (releases, with (zone (36 + 12 * octave, 47 + 12 * octave),
                                                                            { { "Root", noteName (42 + 12 * octave) } }));
            for (const auto& file : release)
                InstrumentDescription::addData (sample, { { "Filename", file } });
        }

        // The carriage, from C6: the bell and the return together, the return
        // alone, the bell alone, a line feed and the shift.
        auto& carriage = description.addGroup ({});
        // The reference return type has to be spelled out: a lambda with a deduced type would
        // return a copy of the element, and attributes or data added to it would not reach the
        // description.
        auto single = [&] (int note) -> juce::XmlElement&
        {
            return InstrumentDescription::addSample (carriage, with (zone (note, note), { { "Root", noteName (note) } }));
        };

        auto& endOfLine = single (96);
        // With "always" the two files added below sound together on one key instead of taking
        // turns, which is how the bell and the return form a single event.
        endOfLine.setAttribute ("SequenceMode", "always");
        InstrumentDescription::addData (endOfLine, { { "Filename", bell }, { "Gain", "0.8" } });
        InstrumentDescription::addData (endOfLine, { { "Filename", returnAfterBell } });
        InstrumentDescription::addData (single (98), { { "Filename", carriageReturn } });
        InstrumentDescription::addData (single (100), { { "Filename", bell } });
        InstrumentDescription::addData (single (101), { { "Filename", lineFeed } });
        InstrumentDescription::addData (single (103), { { "Filename", shift } });

        pack.writeDescription ("Typewriter", description);
    }

    //==========================================================================
    void writeComputerKeyboard (PackWriter& pack)
    {
        using namespace MechanicalSounds;
        const juce::String folder = "Computer Keyboard/";
        // Indexed by the same layer number that goes to keyboardPress and that picks the row of
        // velocityBounds below, so the three must stay in the same order, soft to hard.
        const char* const layerNames[] = { "soft", "medium", "hard" };

        juce::StringArray presses[3], release, space, enter;
        for (int layer = 0; layer < 3; ++layer)
            for (int v = 0; v < 6; ++v)
                presses[layer].add (pack.writeAudio (folder + numbered ("key-" + juce::String (layerNames[layer]), v + 1) + ".wav",
                                                     mono (keyboardPress (v, layer))));
        for (int v = 0; v < 4; ++v)
            release.add (pack.writeAudio (folder + numbered ("key-release", v + 1) + ".wav", mono (keyboardRelease (v))));
        for (int v = 0; v < 3; ++v)
            space.add (pack.writeAudio (folder + numbered ("space-bar", v + 1) + ".wav", mono (keyboardSpaceBar (v))));
        for (int v = 0; v < 2; ++v)
            enter.add (pack.writeAudio (folder + numbered ("enter", v + 1) + ".wav", mono (keyboardEnter (v))));
        const auto backspace = pack.writeAudio (folder + "backspace.wav", mono (keyboardBackspace()));

        InstrumentDescription description (24, true, { { "LoopMode", "oneshot" }, { "Release", "0.02" } });

        // Letter keys, C2 to B5, in four-key zones with three velocity layers.
        const char* const velocityBounds[][2] = { { "0", "0.4" }, { "0.4", "0.75" }, { "0.75", "1" } };
        auto& keys = description.addGroup ({ { "SequenceMode", "random" } });
        for (int z = 0; z < 12; ++z)
        {
            // Twelve zones of four keys fill 48 to 95. An even width has no middle key; with the
            // root at low + 2, zone 0 plays 48 two semitones below its root 50 and 51 one above.
            const int low = 48 + 4 * z;
            for (int layer = 0; layer < 3; ++layer)
            {
                auto& sample = InstrumentDescription::addSample (keys, with (zone (low, low + 3),
                    { { "Root", noteName (low + 2) },
                      { "MinVelocity", velocityBounds[layer][0] },
                      { "MaxVelocity", velocityBounds[layer][1] } }));

                // The starting take moves on by two per zone: zone 0 uses indices 0 to 3, zone 1
                // uses 2 to 5, zone 2 uses 4, 5, 0 and 1, and zone 3 is back at 0. Adjacent zones
                // share two of their four takes.
                for (int k = 0; k < 4; ++k)
                    InstrumentDescription::addData (sample, { { "Filename", presses[layer][(z * 2 + k) % 6] } });
            }
        }

        auto& wideKeys = description.addGroup ({ { "SequenceMode", "roundrobin" } });
        auto& spaceSample = InstrumentDescription::addSample (wideKeys, with (zone (36, 47), { { "Root", noteName (42) } }));
        for (const auto& file : space)
            InstrumentDescription::addData (spaceSample, { { "Filename", file } });

        // Enter and backspace each take two keys, directly above the letter keys that end at 95.
        // The root is the lower key, so the upper one plays a semitone higher.
        auto& enterSample = InstrumentDescription::addSample (wideKeys, with (zone (96, 97), { { "Root", noteName (96) } }));
        for (const auto& file : enter)
            InstrumentDescription::addData (enterSample, { { "Filename", file } });

        InstrumentDescription::addData (InstrumentDescription::addSample (wideKeys, with (zone (98, 99), { { "Root", noteName (98) } })),
                                        { { "Filename", backspace } });

        // The key caps springing back when the keys are let go.
        auto& releases = description.addGroup ({ { "LoopMode", "noteoff" }, { "SequenceMode", "truerandom" }, { "Gain", "0.6" } });
        for (int octave = 0; octave < 6; ++octave)
        {
            // The first five rounds span whole octaves, 36 to 95. The last starts at 96 and is cut
            // at 99, where the backspace zone ends; low + 11 would reach 107 and add releases to
            // keys that have no press sound. Its root, 102, lies above the zone.
            const int low = 36 + 12 * octave;
            auto& sample = InstrumentDescription::addSample (releases, with (zone (low, octave == 5 ? 99 : low + 11),
                                                                            { { "Root", noteName (low + 6) } }));
            for (const auto& file : release)
                InstrumentDescription::addData (sample, { { "Filename", file } });
        }

        pack.writeDescription ("Computer Keyboard", description);
    }

    //==========================================================================
    void writeMidiKeyboard (PackWriter& pack)
    {
        const juce::String folder = "MIDI Keyboard/";

        // Envelope A shapes every note; the tails loop forward for as long as
        // a key is held.
        InstrumentDescription description (24, true, { { "LoopMode", "forward" }, { "GlobalADSR", "true" },
                                                       { "Attack", "0.002" }, { "Release", "0.4" } });

        for (const bool hard : { false, true })
        {
            // A conditional expression can't have bare braced lists as its operands, so both
            // branches name the Attributes type. The velocity bound sits on the group and so
            // covers all the splits inside it.
            auto& group = description.addGroup (hard ? Attributes { { "MinVelocity", "0.6" } }
                                                      : Attributes { { "MaxVelocity", "0.6" } });

            // Fourteen roots from 24 to 102. Both velocity groups use the same splits, so a key
            // changes timbre with velocity but keeps its root.
            for (const auto& split : splitsFor (24, 102, 6))
            {
                // Not const, so that the signal can be moved into the channel list below. Only
                // that member is moved from; the loop points are separate members and are still
                // valid afterwards.
                auto tone = TonalSounds::softKeysTone (split.root, hard);
                const auto file = pack.writeAudio (folder + forNote (hard ? "bright" : "mellow", split.root) + ".wav",
                                                   mono (std::move (tone.signal)));

                auto& sample = InstrumentDescription::addSample (group, zone (split.low, split.high));
                // The loop points were made for this very signal and belong with its file. The
                // root is set here on the data entry, while the sample holds only the key range.
                InstrumentDescription::addData (sample, { { "Filename", file },
                                                          { "Root", noteName (split.root) },
                                                          { "LoopStart", juce::String (tone.loopStart) },
                                                          { "LoopEnd", juce::String (tone.loopEnd) },
                                                          { "LoopFade", juce::String (tone.loopFade) } });
            }
        }

        pack.writeDescription ("MIDI Keyboard", description);
    }

    //==========================================================================
    void writeTypewriterBells (PackWriter& pack)
    {
        const juce::String folder = "Typewriter Bells/";

        // Bells ring out by themselves while held, fading a little further
        // with the envelope, and die away when released.
        InstrumentDescription description (32, true, { { "LoopMode", "none" }, { "Decay", "3" },
                                                       { "Sustain", "0.5" }, { "Release", "1.2" } });

        for (const bool hard : { false, true })
        {
            // Softly tapped bells get a short attack of their own; the struck group sets none.
            auto& group = description.addGroup (hard ? Attributes { { "MinVelocity", "0.55" } }
                                                      : Attributes { { "MaxVelocity", "0.55" }, { "Attack", "0.004" } });

            for (const auto& split : splitsFor (48, 108, 6))
            {
                // A bell tone comes back as a plain signal without loop points, in keeping with
                // the "none" loop mode above. These tones are written as FLAC, so the name's
                // extension and the AudioFileType argument have to agree.
                const auto file = pack.writeAudio (folder + forNote (hard ? "struck" : "tapped", split.root) + ".flac",
                                                   mono (TonalSounds::bellTone (split.root, hard)), AudioFileType::flac24);

                InstrumentDescription::addData (InstrumentDescription::addSample (group, with (zone (split.low, split.high),
                                                                                              { { "Root", noteName (split.root) } })),
                                                { { "Filename", file } });
            }
        }

        // The clapper's tick over the whole keyboard, a second layer on top
        // of the tone.
        auto& clapper = description.addGroup (with (zone (0, 127), { { "Root", noteName (84) }, { "LoopMode", "oneshot" },
                                                                     { "SequenceMode", "truerandom" }, { "Gain", "0.5" } }));
        // The clapper group spans all 128 notes and both velocity ranges, so a key starts a tick
        // as well as its tone. Its single sample carries no attributes because the group holds
        // them.
        auto& tick = InstrumentDescription::addSample (clapper, {});
        for (int v = 0; v < 3; ++v)
            InstrumentDescription::addData (tick, { { "Filename", pack.writeAudio (folder + numbered ("clapper", v + 1) + ".wav",
                                                                                    mono (TonalSounds::bellStrike (v))) } });

        pack.writeDescription ("Typewriter Bells", description);
    }

    //==========================================================================
    void writeTypewriterBuzz (PackWriter& pack)
    {
        const juce::String folder = "Typewriter Buzz/";

        // Sustained tones shaped by envelope A: soft notes hum (looped back
        // and forth), hard notes buzz (looped forward with the automatic fade).
        InstrumentDescription description (16, true, { { "GlobalADSR", "true" }, { "Attack", "0.005" }, { "Release", "0.08" } });

        for (const bool hard : { false, true })
        {
            // The loop mode is set per group rather than on the description, since the two layers
            // loop differently.
            auto& group = description.addGroup (hard ? Attributes { { "MinVelocity", "0.5" }, { "LoopMode", "forward" } }
                                                      : Attributes { { "MaxVelocity", "0.5" }, { "LoopMode", "pingpong" } });

            for (const auto& split : splitsFor (24, 102, 6))
            {
                auto tone = TonalSounds::buzzTone (split.root, hard);
                const auto file = pack.writeAudio (folder + forNote (hard ? "buzz" : "hum", split.root) + ".wav",
                                                   mono (std::move (tone.signal)));

                // No LoopFade is written here, unlike in the MIDI keyboard, which leaves the fade
                // of the forward loop to the automatic one.
                InstrumentDescription::addData (InstrumentDescription::addSample (group, zone (split.low, split.high)),
                                                { { "Filename", file },
                                                  { "Root", noteName (split.root) },
                                                  { "LoopStart", juce::String (tone.loopStart) },
                                                  { "LoopEnd", juce::String (tone.loopEnd) } });
            }
        }

        pack.writeDescription ("Typewriter Buzz", description);
    }

    //==========================================================================
    struct Extra
    {
        // The note must be one the common pieces leave free, such as 52, 55 or those from 58 up;
        // otherwise two samples would answer the same key. The file name has no folder or
        // extension, as writeKit adds both.
        int note;
        DrumSounds::Piece piece;
        const char* fileName;
    };

    /** A kit on the usual drum notes: kick C1 (B0 a second kick), side stick
        C#1, snare D1 (E1 a second snare), clap D#1, toms F1 to D2, hi-hats
        F#1, G#1 and A#1, crash C#2 and A2, ride D#2, ride bell F2, tambourine
        F#2 and cowbell G#2, plus the kit's own pieces. */
    void writeKit (PackWriter& pack, const juce::String& name, DrumSounds::Style style,
                   int numVoices, bool voiceStealing, const std::vector<Extra>& extras)
    {
        using DrumSounds::Piece;
        const auto folder = name + "/";

        // Every call renders a piece and writes a file, so a name may be used only once per kit.
        // makePiece already returns a list of one or two channels, which is why `mono` isn't
        // needed here.
        auto file = [&] (Piece piece, const juce::String& fileName, int layer = 0, int variant = 0)
        {
            return pack.writeAudio (folder + fileName + ".wav", DrumSounds::makePiece (style, piece, layer, variant));
        };

        // The root equals the key, so a piece plays at its rendered pitch. `more` can add a
        // velocity range, or a sequence mode for that sample alone.
        auto single = [] (juce::XmlElement& group, int note, const Attributes& more = {}) -> juce::XmlElement&
        {
            return InstrumentDescription::addSample (group, with (with (zone (note, note), { { "Root", noteName (note) } }), more));
        };

        // Keeps the order of the list, which matters where takes are played in turn. Calls to
        // `file` inside a braced list run from left to right, so the files are also written in
        // that order.
        auto addFiles = [] (juce::XmlElement& sample, const juce::StringArray& files)
        {
            for (const auto& f : files)
                InstrumentDescription::addData (sample, { { "Filename", f } });
        };

        InstrumentDescription description (numVoices, voiceStealing, { { "LoopMode", "oneshot" }, { "Release", "0.05" } });

        // Kicks: two velocity layers of two takes each, in turn.
        auto& kicks = description.addGroup ({ { "SequenceMode", "roundrobin" } });
        for (int layer = 0; layer < 2; ++layer)
        {
            juce::StringArray takes;
            for (int v = 0; v < 2; ++v)
                takes.add (file (Piece::kick, numbered (layer == 0 ? "kick-soft" : "kick-hard", v + 1), layer, v));

            // Layer 0 plays up to 0.5 and layer 1 from 0.5, both on note 36. The alternative kick
            // on 35 has one file for all velocities.
            addFiles (single (kicks, 36, layer == 0 ? Attributes { { "MaxVelocity", "0.5" } }
                                                    : Attributes { { "MinVelocity", "0.5" } }), takes);
        }
        addFiles (single (kicks, 35), { file (Piece::kickAlt, "kick-alt") });

        // Snares: three velocity layers of three takes, at random.
        auto& snares = description.addGroup ({ { "SequenceMode", "random" } });
        // Names and bounds are indexed by the layer number passed to makePiece, where 0 is the
        // softest. Layer 2, take 0 thus becomes "snare-accent-1" and plays from 0.75 up.
        const char* const snareLayers[] = { "snare-ghost", "snare", "snare-accent" };
        const char* const snareBounds[][2] = { { "0", "0.35" }, { "0.35", "0.75" }, { "0.75", "1" } };
        for (int layer = 0; layer < 3; ++layer)
        {
            juce::StringArray takes;
            for (int v = 0; v < 3; ++v)
                takes.add (file (Piece::snare, numbered (snareLayers[layer], v + 1), layer, v));

            addFiles (single (snares, 38, { { "MinVelocity", snareBounds[layer][0] }, { "MaxVelocity", snareBounds[layer][1] } }), takes);
        }
        addFiles (single (snares, 40), { file (Piece::snareAlt, "snare-alt") });
        addFiles (single (snares, 37), { file (Piece::sideStick, "side-stick") });
        // The claps sit in the snare group, whose mode is random, so this sample sets its own mode
        // to alternate its two takes.
        addFiles (single (snares, 39, { { "SequenceMode", "roundrobin" } }),
                  { file (Piece::clap, "clap-1", 0, 0), file (Piece::clap, "clap-2", 0, 1) });

        // Toms: three drums, each tuned to two keys.
        auto& toms = description.addGroup ({});
        const std::pair<Piece, const char*> tomPieces[] = { { Piece::tomLow, "tom-low" }, { Piece::tomMid, "tom-mid" }, { Piece::tomHigh, "tom-high" } };
        // These three arrays are parallel, low to high. The root is the lower key of each pair:
        // the low tom plays as rendered on 41 and two semitones higher on 43.
        const int tomRoots[] = { 41, 45, 48 };
        const int tomNotes[][2] = { { 41, 43 }, { 45, 47 }, { 48, 50 } };
        for (int t = 0; t < 3; ++t)
        {
            // Rendered once, outside the inner loop, and shared by both keys. `single` isn't used
            // for the samples because it would make each key its own root and lose the tuning.
            const auto tom = file (tomPieces[t].first, tomPieces[t].second);
            for (int note : tomNotes[t])
                InstrumentDescription::addData (InstrumentDescription::addSample (toms, zone (note, note)),
                                                { { "Filename", tom }, { "Root", noteName (tomRoots[t]) } });
        }

        // Hi-hats, a little lower in the mix.
        auto& hats = description.addGroup ({ { "SequenceMode", "random" }, { "Gain", "0.9" } });
        addFiles (single (hats, 42), { file (Piece::closedHat, "hat-closed-1", 0, 0), file (Piece::closedHat, "hat-closed-2", 0, 1),
                                       file (Piece::closedHat, "hat-closed-3", 0, 2) });
        addFiles (single (hats, 44), { file (Piece::pedalHat, "hat-pedal") });
        addFiles (single (hats, 46), { file (Piece::openHat, "hat-open") });

        auto& cymbals = description.addGroup ({});
        addFiles (single (cymbals, 49), { file (Piece::crash, "crash") });
        addFiles (single (cymbals, 51), { file (Piece::ride, "ride") });
        addFiles (single (cymbals, 53), { file (Piece::rideBell, "ride-bell") });
        addFiles (single (cymbals, 57), { file (Piece::crashAlt, "crash-2") });

        auto& percussion = description.addGroup ({});
        addFiles (single (percussion, 54), { file (Piece::tambourine, "tambourine") });
        addFiles (single (percussion, 56), { file (Piece::cowbell, "cowbell") });
        // Extras go into the percussion group, which has no mode or gain of its own. A kit without
        // extras would simply skip this loop.
        for (const auto& extra : extras)
            addFiles (single (percussion, extra.note), { file (extra.piece, extra.fileName) });

        pack.writeDescription (name, description);
    }

    // The china fills note 52, the gap between the ride on 51 and the ride bell on 53; the sticks
    // lie below the kicks.
    void writeMarshalKit (PackWriter& pack)
    {
        using DrumSounds::Piece;
        writeKit (pack, "Marshal Kit", DrumSounds::Style::marshal, 24, true,
                  { { 31, Piece::sticks, "sticks" }, { 52, Piece::china, "china" } });
    }

    void writeMicronKit (PackWriter& pack)
    {
        // Short sounds and plenty of voices: a new hit never cuts another.
        using DrumSounds::Piece;
        writeKit (pack, "Micron Kit", DrumSounds::Style::micron, 32, false,
                  { { 60, Piece::coin, "coin" }, { 61, Piece::laser, "laser" }, { 62, Piece::jump, "jump" },
                    { 63, Piece::powerUp, "power-up" } });
    }

    // The shaker is on note 70, the key the Voltage kit gives to its maracas, so a pattern carries
    // over between the two.
    void writeUppercutKit (PackWriter& pack)
    {
        using DrumSounds::Piece;
        writeKit (pack, "Uppercut Kit", DrumSounds::Style::uppercut, 24, true, { { 70, Piece::shaker, "shaker" } });
    }

    // The extra pieces named here and in the other kits belong to one style each, so an entry
    // can't simply be moved to another kit's list.
    void writeVoltageKit (PackWriter& pack)
    {
        using DrumSounds::Piece;
        writeKit (pack, "Voltage Kit", DrumSounds::Style::voltage, 24, true,
                  { { 62, Piece::congaMute, "conga-mute" }, { 63, Piece::congaHigh, "conga-high" }, { 64, Piece::congaLow, "conga-low" },
                    { 70, Piece::maracas, "maracas" }, { 75, Piece::claves, "claves" } });
    }
}

// The list is built on the first call and lives until the program ends, so the returned reference
// can be kept. Initialising a local static is thread-safe in C++.
const std::vector<Instrument>& all()
{
    // Each name repeats the one its writer passes to writeDescription, so renaming an instrument
    // means changing both places. A new writer is reached through this table only once it has an
    // entry here.
    static const std::vector<Instrument> instruments {
        { "Typewriter",        writeTypewriter },
        { "Computer Keyboard", writeComputerKeyboard },
        { "MIDI Keyboard",     writeMidiKeyboard },
        { "Marshal Kit",       writeMarshalKit },
        { "Micron Kit",        writeMicronKit },
        { "Uppercut Kit",      writeUppercutKit },
        { "Voltage Kit",       writeVoltageKit },
        { "Typewriter Bells",  writeTypewriterBells },
        { "Typewriter Buzz",   writeTypewriterBuzz },
    };

    return instruments;
}
}
