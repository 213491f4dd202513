/*
 * Drives a sampler through MIDI blocks and checks how fast its voices fall silent after stop
 * messages. A StopRig holds one sampler with one sound; play() feeds it messages a block at a
 * time, and framesUntilFree() keeps rendering empty blocks to measure how long a voice lasts. The
 * helper functions build message lists whose order is the order the sampler receives them. The
 * first test runs a table of start and stop lists against a frame limit, the second looks inside a
 * fading voice, and the third counts heap allocations while the stop messages are rendered.
 */
#include <gtest/gtest.h>

#include "sampler/MPESampler.h"
#include "support/AllocationCounter.h"
#include "support/SamplerFixture.h"
#include "support/WavFixture.h"

#include <functional>
#include <vector>

// The host's stop (All Notes Off, All Sound Off) and a controller's zone
// layout message, as they arrive in the MIDI stream, against every loop mode.
namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 64;
constexpr float releaseSeconds = 0.05f;
constexpr int sampleFrames = 4410;                              // 0.1 s at the voice's rate
// 0.05 s at 44100 Hz is 2205 frames, plus 128, which makes 2333. The two extra blocks absorb the
// rounding to whole blocks: framesUntilFree() last looks at 2304 frames, still past the end of a
// 2205-frame fade.
constexpr int releaseBound = (int) (releaseSeconds * rate) + 2 * blockSize;
constexpr int neverBound = 3 * (int) rate;                      // longer than any note here but a loop

using Messages = std::vector<juce::MidiMessage>;

// Built anew for each case, so no held note, pedal or zone layout carries over from one stop to
// the next.
struct StopRig
{
    explicit StopRig (int loopMode)
    {
        for (int i = 0; i < 4; ++i)
            sampler.addVoice (new MPESamplerVoice (rate, blockSize, 2));
        sampler.maxVoices = 4;
        // Same rate as the voices get and releaseBound is computed from; a different one would
        // shift the length of the release in frames against its limit.
        sampler.setCurrentPlaybackSampleRate (rate);

        auto sound = PlinkoraTest::makeSound (loopMode, releaseSeconds);
        sound->samples.push_back (samples.make (PlinkoraTest::makeSine (1, sampleFrames, 441.0, rate), rate, 440.0, 1.0f,
                                                1000, 3000, 100));
        sampler.groups.push_back (std::make_shared<MPESamplerGroup>());
        sampler.groups[0]->sounds.push_back (sound);
    }

    /** Renders one block with the messages at its start. */
    void play (const Messages& messages)
    {
        juce::MidiBuffer midi;
        // Events at one position keep the order they were added in, so a list such as bend then
        // note-off is handled in that sequence within a single block. An empty list just renders
        // time.
        for (const auto& m : messages)
            midi.addEvent (m, 0);

        juce::AudioBuffer<float> out (2, blockSize);
        out.clear();
        sampler.renderNextBlock (out, midi, 0, blockSize);
    }

    // A voice counts while it fades or waits for its key, not just while it plays its sample.
    int numActive() const
    {
        int n = 0;
        for (int i = 0; i < sampler.getNumVoices(); ++i)
            n += sampler.getVoice (i)->isActive() ? 1 : 0;
        return n;
    }

    /** Frames rendered after the current block until every voice is free, or -1 past `bound`. */
    int framesUntilFree (int bound)
    {
        // The check comes before the render, so a bound of 0 demands that the stop's own block
        // already freed the voices. The result is a multiple of 64, and the block still rendered
        // after the last failed check is not looked at.
        for (int frames = 0; frames <= bound; frames += blockSize)
        {
            if (numActive() == 0)
                return frames;
            play ({});
        }
        return -1;
    }

    // Declaration order matters: the sampler is constructed from the instrument, so the instrument
    // must come first. Destruction runs in reverse and takes the sampler down before the
    // instrument and the sample maker.
    PlinkoraTest::SampleMaker samples;
    // A lower zone with 15 members has channel 1 as its master and 2 to 16 as member channels, so
    // a note on channel 2 is a member note and one on channel 1 a master note.
    juce::MPEInstrument instrument { juce::MPEZone (juce::MPEZone::Type::lower, 15) };
    MPESampler sampler { instrument };
};

Messages onEveryChannel (const std::function<juce::MidiMessage (int)>& make)
{
    Messages messages;
    for (int channel = 1; channel <= 16; ++channel)
        messages.push_back (make (channel));
    return messages;
}

// A zone layout travels as a run of controller messages, which must stay in sequence to be
// understood. Their positions are dropped, since play() puts everything at the block's start.
Messages fromBuffer (const juce::MidiBuffer& buffer)
{
    Messages messages;
    for (const auto metadata : buffer)
        messages.push_back (metadata.getMessage());
    return messages;
}

// Keeps the parts in the order given. For hostStop that is 3 x 16 = 48 messages, with both pedals
// up on all 16 channels before the first All Notes Off.
Messages join (std::initializer_list<Messages> parts)
{
    Messages all;
    for (const auto& part : parts)
        all.insert (all.end(), part.begin(), part.end());
    return all;
}

// The key is fixed at 60 in both note helpers, so a noteOff matches the noteOn of the same
// channel.
juce::MidiMessage noteOn (int channel)    { return juce::MidiMessage::noteOn (channel, 60, (juce::uint8) 100); }
juce::MidiMessage noteOff (int channel)   { return juce::MidiMessage::noteOff (channel, 60, (juce::uint8) 64); }
juce::MidiMessage allNotesOff (int channel) { return juce::MidiMessage::allNotesOff (channel); }
juce::MidiMessage allSoundOff (int channel) { return juce::MidiMessage::allSoundOff (channel); }

// The host's stop: both pedals up and All Notes Off, on every channel.
const Messages hostStop = join ({ onEveryChannel ([] (int c) { return juce::MidiMessage::controllerEvent (c, 64, 0); }),
                                  onEveryChannel ([] (int c) { return juce::MidiMessage::controllerEvent (c, 66, 0); }),
                                  onEveryChannel (allNotesOff) });
}

TEST (StopMessages, EndEveryVoiceWhateverTheLayoutAndTheLoopMode)
{
    // A bend of -48 semitones plays a one-shot 16 times its length.
    const auto bendDown = juce::MidiMessage::pitchWheel (2, 0);
    const auto sustainOn = juce::MidiMessage::controllerEvent (2, 64, 127);
    const auto noMembers = fromBuffer (juce::MPEMessages::setLowerZone (0));
    const auto wideBend = fromBuffer (juce::MPEMessages::setLowerZonePerNotePitchbendRange (24));

    // The start list is played in one block and the stop list two blocks later. A bound of
    // releaseBound allows a fade, while 0 requires silence by the end of the stop's block.
    struct Case
    {
        const char* name;
        int loopMode;
        Messages start, stop;
        int bound;          // frames after the stop's block by which every voice is free; -1: still sounding
    };

    // The bent cases need a voice that would long outlast the limit: a 4410-frame sample read at
    // its own rate takes 16 x 4410 = 70560 frames when bent, far beyond 2333, so a voice freed in
    // time was ended by the stop. The note-off sound still waiting for its key has a bound of 0,
    // as it has nothing to fade.
    const Case cases[] = {
        { "a looped note on channel 1, no member channels, then the host's stop", MPESamplerSound::forward,
          { noteOn (1) }, join ({ noMembers, hostStop }), releaseBound },
        { "a looped note, then a layout without member channels", MPESamplerSound::forward,
          { noteOn (2) }, noMembers, releaseBound },
        { "a ping-pong note, then a layout of an upper zone", MPESamplerSound::pingPong,
          { noteOn (2) }, fromBuffer (juce::MPEMessages::setUpperZone (5)), releaseBound },
        { "a looped note, then a new per-note bend range (the channels stay)", MPESamplerSound::forward,
          { noteOn (2) }, wideBend, -1 },
        { "a looped note, then All Notes Off on a member channel", MPESamplerSound::forward,
          { noteOn (2) }, { allNotesOff (9) }, releaseBound },
        { "a sustained looped note, then All Notes Off", MPESamplerSound::forward,
          { sustainOn, noteOn (2), noteOff (2) }, { allNotesOff (1) }, releaseBound },
        { "a looped note, then All Sound Off on any channel", MPESamplerSound::forward,
          { noteOn (2) }, { allSoundOff (13) }, 0 },
        { "a bent one-shot whose key is up, then All Notes Off", MPESamplerSound::oneShot,
          { noteOn (2), bendDown, noteOff (2) }, { allNotesOff (1) }, releaseBound },
        { "a bent one-shot whose key is down, then the host's stop", MPESamplerSound::oneShot,
          { noteOn (2), bendDown }, hostStop, releaseBound },
        { "a bent one-shot, then All Sound Off", MPESamplerSound::oneShot,
          { noteOn (2), bendDown }, { allSoundOff (2) }, 0 },
        { "a note-off sound waiting for its key, then All Notes Off", MPESamplerSound::noteOff,
          { noteOn (2) }, { allNotesOff (1) }, 0 },
        { "a bent note-off sound playing after its key, then All Notes Off", MPESamplerSound::noteOff,
          { noteOn (2), bendDown, noteOff (2) }, { allNotesOff (2) }, releaseBound },
        { "a bent note-off sound playing, then All Sound Off", MPESamplerSound::noteOff,
          { noteOn (2), bendDown, noteOff (2) }, { allSoundOff (16) }, 0 },
        { "a plain note, then All Notes Off", MPESamplerSound::noLoop,
          { noteOn (2) }, { allNotesOff (1) }, releaseBound },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StopRig rig (c.loopMode);
        rig.play (c.start);
        rig.play ({});
        // Proves there is a voice to stop; without it a note that never started would pass as
        // stopped. A failure here leaves the whole test, so the remaining cases do not run.
        ASSERT_EQ (rig.numActive(), 1);

        rig.play (c.stop);
        // For a bound of -1 the search runs to 132300 frames, three seconds, and reaching its end
        // without a free sampler is the expected result.
        const auto frames = rig.framesUntilFree (c.bound < 0 ? neverBound : c.bound);

        if (c.bound < 0)
        {
            EXPECT_EQ (frames, -1);
        }
        else
        {
            // Needed beside the upper limit, because the -1 for a voice that never ended would
            // satisfy EXPECT_LE by itself.
            EXPECT_GE (frames, 0) << "a voice still sounds " << c.bound << " frames after the stop";
            EXPECT_LE (frames, c.bound);
        }

        // The instrument holds no note that could start or keep a voice.
        if (c.bound >= 0)
            EXPECT_EQ (rig.instrument.getNumPlayingNotes(), 0);
    }
}

TEST (StopMessages, AVoiceWithAReleaseFadesOverItAfterAllNotesOffAndAllSoundOffCutsItAtOnce)
{
    for (const auto loopMode : { MPESamplerSound::forward, MPESamplerSound::oneShot })
    {
        SCOPED_TRACE (loopMode);
        StopRig rig (loopMode);
        rig.play ({ noteOn (2) });
        rig.play ({ allNotesOff (1) });

        // Still sounding after the stop's block, fading: not cut.
        ASSERT_EQ (rig.numActive(), 1);
        // The cast holds because the rig adds only MPESamplerVoice objects. Index 0 relies on the
        // single note having taken the first voice.
        auto& voice = *static_cast<MPESamplerVoice*> (rig.sampler.getVoice (0));
        EXPECT_EQ (voice.envelopes[0].state, ADSR::release);
        EXPECT_EQ (voice.playState, 2);

        // Arrives when just one 64-frame block of the 2205-frame release has been rendered, so the
        // voice cannot have finished fading by itself.
        rig.play ({ allSoundOff (1) });
        EXPECT_EQ (rig.numActive(), 0);
    }
}

TEST (StopMessages, AreHandledWithoutAllocating)
{
    // The voices' notes are started directly, so that only the stop messages'
    // own handling runs inside the count (the framework's instrument keeps
    // its note list in storage of its own).
    for (const auto& stop : { hostStop, onEveryChannel (allSoundOff), fromBuffer (juce::MPEMessages::setLowerZone (0)),
                              fromBuffer (juce::MPEMessages::setUpperZone (7)) })
    {
        StopRig rig (MPESamplerSound::oneShot);
        // The MIDI and audio buffers allocate, so they are filled before the counter exists.
        juce::MidiBuffer midi;
        for (const auto& m : stop)
            midi.addEvent (m, 0);
        juce::AudioBuffer<float> out (2, blockSize);

        rig.sampler.noteAdded (PlinkoraTest::makeNote (60));
        rig.sampler.noteAdded (PlinkoraTest::makeNote (64, 16383, 0.0, 3));
        // Two sounding voices make the stop handle more than one, and show that the notes really
        // started before counting begins.
        ASSERT_EQ (rig.numActive(), 2);

        // Counts from here to the end of the scope, and only on this thread, because the active
        // counter is thread-local. Anything added below this line that allocates would be charged
        // to the stop messages.
        PlinkoraTest::ScopedAllocationCounter counter;
        rig.sampler.renderNextBlock (out, midi, 0, blockSize);
        EXPECT_EQ (counter.getCount(), 0);
    }
}
