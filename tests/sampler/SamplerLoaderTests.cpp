/*
 * Tests how an instrument description and its audio files become voices, groups, sounds and
 * samples in a sampler. Tests on the fixture write files into a temporary folder, load a
 * description directly or through the loader's thread pool, then look at the sampler and the
 * captured diagnostics. Out-of-range values are clamped and unusable files skipped with a
 * diagnostic, while a file without frames ends the load with an exception. Threaded tests let the
 * pool finish, by polling it or by destroying the loader, before they check the resulting engine.
 */
#include <gtest/gtest.h>

#include "sampler/FileAudioFormatReaderFactory.h"
#include "sampler/SamplerLoader.h"
#include "support/AllocationCounter.h"
#include "support/InstrumentFixture.h"
#include "support/OutputCapture.h"
#include "support/TestHome.h"
#include "support/WavFixture.h"

#if JUCE_LINUX || JUCE_MAC
 #include <sys/stat.h>
#endif

#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <thread>

using namespace PlinkoraTest;

namespace
{
/** A loader on its own MPE instrument, over a fresh instrument folder. */
struct LoaderFixture : public ::testing::Test
{
    // The order of these members matters: the folder is made inside temp and the loader refers to
    // the instrument. Destruction runs backwards, so the loader goes while its instrument still
    // exists. The unique_ptr lets a test destroy the loader earlier.
    ScopedTempFolder temp;
    InstrumentFolder folder { temp.getChildFile ("Samples") };
    juce::MPEInstrument instrument;
    std::unique_ptr<SamplerLoader> loader = std::make_unique<SamplerLoader> (instrument);

    juce::File describe (const DescriptionBuilder& builder, const juce::String& name = "Test.xml")
    {
        // Calls without a name write Test.xml again, so in a loop over cases the description of
        // the case before is replaced.
        return folder.addDescription (name, *builder.build());
    }

    int numVoices() const { return loader->sampler.getNumVoices(); }

    const MPESamplerSound& sound (size_t group, size_t index) const
    {
        // The at() calls throw when a load made fewer groups or sounds than expected, which fails
        // the test instead of reading past the end. Do not keep the reference over another load,
        // since that replaces the groups.
        return *loader->sampler.groups.at (group)->sounds.at (index);
    }

    /** Waits until the pool has run every job (bounded, so a hung load fails the test). */
    bool waitForLoads() const
    {
        // 2000 sleeps of 5 ms give a limit of about ten seconds. The job count includes the
        // running job, so zero means the work is finished and not merely started.
        for (int i = 0; i < 2000 && loader->threadPool->getNumJobs() > 0; ++i)
            juce::Thread::sleep (5);
        return loader->threadPool->getNumJobs() == 0;
    }
};

juce::AudioBuffer<float> readBack (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    juce::AudioBuffer<float> b ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&b, 0, b.getNumSamples(), 0, true, true);
    return b;
}
}

TEST_F (LoaderFixture, BuildsVoicesSoundsAndSamplesFromTheDescription)
{
    const auto ramp = makeRamp (2, 1000);
    folder.addWav ("a.wav", ramp, 48000.0);
    folder.addWav ("sub/b.wav", makeRamp (1, 300, 0.5f), 44100.0);
    // Attributes are spread over GROUPS, GROUP, SAMPLE and the single file entries to show
    // inheritance: the first sound takes its release from the outermost level, its attack from the
    // group and its decay from itself. The nearest level wins, as with PingPong over forward, and
    // Root A4 over A3.
    const auto file = describe (DescriptionBuilder()
        .settings (R"(NumVoices="8" VoiceStealingEnabled="false")")
        .groups (R"(Root="A3" Release="0.3" LoopMode="forward")")
        .group (R"(Attack="0.25" GlobalADSR="yes")")
        .sample (R"(Low="C3" High="B3" MinVelocity="0.2" MaxVelocity="0.9" Decay="0.5" Sustain="0.6" SequenceMode="Always")",
                 { R"(Filename="a.wav" LoopStart="200" LoopEnd="900" LoopFade="100" Gain="0.5")",
                   R"(Filename="missing.wav")",
                   R"(Filename="sub/b.wav" Root="A4")" })
        .sample (R"(Low="D3" High="C3" LoopMode="PingPong")")
        .group()
        .sample (R"(GlobalADSR="on")"));

    // The voices do not exist yet at this point, so the loader has to keep these values and apply
    // them to the voices it creates later.
    loader->prepareToPlay (96000.0, 512, 2);
    ASSERT_TRUE (loader->LoadFromFile (file));

    EXPECT_EQ (numVoices(), 8);
    EXPECT_EQ (loader->sampler.maxVoices, 8);
    EXPECT_FALSE (loader->sampler.shouldStealVoices.load());
    ASSERT_EQ (loader->getVoices().size(), 8u);
    for (size_t i = 0; i < 8; ++i)
    {
        // The loader's own list must name the same voice objects as the sampler, in the same
        // order.
        auto* voice = loader->getVoices()[i];
        EXPECT_EQ (voice, loader->sampler.getVoice ((int) i));
        EXPECT_EQ (voice->currentSampleRate, 96000.0);
        EXPECT_EQ (voice->voiceBuffer.getNumChannels(), 2);
        EXPECT_EQ (voice->voiceBuffer.getNumSamples(), 512);
    }

    ASSERT_EQ (loader->sampler.groups.size(), 2u);
    ASSERT_EQ (loader->sampler.groups[0]->sounds.size(), 2u);
    ASSERT_EQ (loader->sampler.groups[1]->sounds.size(), 1u);

    const auto& first = sound (0, 0);
    EXPECT_EQ (first.adsr.attack, 0.25f);
    EXPECT_EQ (first.adsr.decay, 0.5f);
    EXPECT_EQ (first.adsr.sustain, 0.6f);
    EXPECT_EQ (first.adsr.release, 0.3f);
    EXPECT_EQ (first.loopMode, 1);
    EXPECT_EQ (first.sequenceMode, 3);
    // C3 is note 60. B3 is 71, but the maximum is stored as the first note outside the zone, hence
    // 72.
    EXPECT_EQ (first.minNote, 60);
    EXPECT_EQ (first.maxNote, 72);
    EXPECT_EQ (first.minVelocity, 0.2f);
    EXPECT_EQ (first.maxVelocity, 0.9f);
    EXPECT_TRUE (first.useGlobalAdsr);

    // The missing file is skipped; the other two keep their order.
    ASSERT_EQ (first.samples.size(), 2u);
    const auto& a = *first.samples[0];
    EXPECT_EQ (a.fileSampleRate, 48000.0);
    EXPECT_EQ (a.length, 1000);
    EXPECT_EQ (a.buffer.getNumChannels(), 2);
    EXPECT_DOUBLE_EQ (a.rootFrequency, 440.0);
    EXPECT_EQ (a.gain, 0.5f);
    EXPECT_EQ (a.loopStart, 200);
    EXPECT_EQ (a.loopEnd, 900);
    EXPECT_EQ (a.loopFade, 100);
    // The right channel is compared at both ends, next to the start and in the middle, which would
    // reveal a shift or a read that stopped early.
    for (int i : { 0, 1, 500, 999 })
        EXPECT_EQ (a.buffer.getSample (1, i), ramp.getSample (1, i));
    const auto& b = *first.samples[1];
    // This file entry has its own Root, A4, one octave above the inherited A3, so 440 Hz doubles
    // to 880.
    EXPECT_DOUBLE_EQ (b.rootFrequency, 880.0);
    EXPECT_EQ (b.buffer.getNumChannels(), 1);
    EXPECT_EQ (b.length, 300);

    const auto& empty = sound (0, 1);
    EXPECT_EQ (empty.loopMode, 2);
    EXPECT_EQ (empty.minNote, empty.maxNote); // D3..C3 holds no note
    EXPECT_TRUE (empty.samples.empty());
    EXPECT_TRUE (empty.useGlobalAdsr);        // from its group

    EXPECT_FALSE (sound (1, 0).useGlobalAdsr); // "on" is false
    // Without Low and High the zone covers notes 0 to 120, as the stored maximum is exclusive.
    EXPECT_EQ (sound (1, 0).minNote, 0);
    EXPECT_EQ (sound (1, 0).maxNote, 121);
}

TEST_F (LoaderFixture, NumVoicesGivesThatManyVoicesUpToTheLimit)
{
    // Without the attribute there is one voice; a negative number counts as zero, and a huge one
    // is cut to the limit. The same loader runs through the table, so going from 3 voices to 1
    // also shows that a load replaces the earlier voices and does not add to them.
    const struct { const char* settings; int voices; } cases[] = {
        { R"(NumVoices="3")", 3 },
        { "", 1 },
        { R"(NumVoices="0")", 0 },
        { R"(NumVoices="-2")", 0 },
        { R"(NumVoices="2000000000")", InstrumentDescription::maxNumVoices },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (loader->LoadFromFile (describe (DescriptionBuilder().settings (c.settings)))) << c.settings;
        EXPECT_EQ (numVoices(), c.voices) << c.settings;
        EXPECT_EQ ((int) loader->getVoices().size(), c.voices) << c.settings;
        EXPECT_EQ (loader->sampler.maxVoices, c.voices) << c.settings;
        // None of the cases mentions voice stealing, so this checks that it is on by default.
        EXPECT_TRUE (loader->sampler.shouldStealVoices.load());
        EXPECT_TRUE (loader->sampler.groups.empty());
    }
}

TEST_F (LoaderFixture, BadDescriptionsReturnFalseWithADiagnostic)
{
    folder.addWav ("a.wav", makeRamp (1, 100));
    const auto good = describe (DescriptionBuilder().settings (R"(NumVoices="4")").sample ("", { R"(Filename="a.wav")" }), "Good.xml");

    // The keepsEngine column splits the failures in two. If the text cannot be parsed or the root
    // is not PATCH, the previous instrument stays as it was. Once a PATCH root is found, a missing
    // section leaves the engine empty: NoGroups.xml asks for 2 voices and still ends with 0.
    const struct { const char* name; const char* text; bool keepsEngine; const char* diagnostic; } cases[] = {
        { "Missing.xml", nullptr, true, "Could not read instrument description" },
        { "Broken.xml", "<PATCH><SETTINGS NumVoices=\"2\"><GROUPS>", true, "Could not read instrument description" },
        { "Empty.xml", "", true, "Could not read instrument description" },
        { "Lower.xml", "<patch><SETTINGS/><GROUPS/></patch>", true, "no PATCH root" },
        { "Other.xml", "<INSTRUMENT><SETTINGS/><GROUPS/></INSTRUMENT>", true, "no PATCH root" },
        { "NoSettings.xml", "<PATCH><GROUPS><GROUP><SAMPLE/></GROUP></GROUPS></PATCH>", false, "without SETTINGS" },
        { "NoGroups.xml", "<PATCH><SETTINGS NumVoices=\"2\"/></PATCH>", false, "without GROUPS" },
    };
    for (const auto& c : cases)
    {
        // The good instrument is loaded again for each case, because the cases that empty the
        // engine would leave nothing for the next one to compare with.
        ASSERT_TRUE (loader->LoadFromFile (good));
        auto* voiceBefore = loader->getVoices().front();
        // Copying the shared pointer keeps the old group alive, so a newly built group cannot get
        // the same address and pass for it.
        auto groupBefore = loader->sampler.groups.front();

        auto file = folder.getFile (c.name);
        // A null text means the file is not written, which makes the missing-file case.
        if (c.text != nullptr)
            folder.addTextFile (c.name, c.text);

        // Capturing starts after the good load, so the diagnostics looked at belong to the failing
        // one.
        ScopedOutputCapture output;
        EXPECT_FALSE (loader->LoadFromFile (file)) << c.name;
        EXPECT_TRUE (output.contains (c.diagnostic)) << c.name << ": " << output.getLines().joinIntoString ("|");

        if (c.keepsEngine)
        {
            EXPECT_EQ (numVoices(), 4) << c.name;
            EXPECT_EQ (loader->getVoices().front(), voiceBefore) << c.name;
            ASSERT_EQ (loader->sampler.groups.size(), 1u) << c.name;
            EXPECT_EQ (loader->sampler.groups.front(), groupBefore) << c.name;
        }
        else
        {
            EXPECT_EQ (numVoices(), 0) << c.name;
            EXPECT_TRUE (loader->getVoices().empty()) << c.name;
            EXPECT_TRUE (loader->sampler.groups.empty()) << c.name;
        }
    }
}

TEST_F (LoaderFixture, UnusableSampleFilesAreSkippedWithADiagnostic)
{
    ScopedTempFolder elsewhere;
    // This file and the one beside the instrument folder are proper WAVs, so it is their place and
    // not their content that gets them refused.
    writeWav (elsewhere.getChildFile ("secret.wav"), makeRamp (1, 100), 44100.0);
    writeWav (temp.getChildFile ("beside.wav"), makeRamp (1, 100), 44100.0);
    folder.addWav ("good.wav", makeRamp (1, 100), 44100.0);
    folder.addTextFile ("text.wav", "this is not audio");
    // The length is passed explicitly because the text contains zero bytes, at which a plain C
    // string would end. The 16 bytes start like a WAV but have no chunks that a reader could use.
    folder.addFile ("noise.wav", juce::MemoryBlock ("RIFF\x10\0\0\0WAVEjunk", 16));
    // A directory with an audio file's name must be reported as not found, not opened.
    folder.getFile ("folder.wav").createDirectory();
    writeWavHeaderClaiming (folder.getFile ("huge.wav"), 2, 16, 44100, 0xfffffff0u);

    const struct { juce::String filename; const char* diagnostic; } cases[] = {
        { "../beside.wav", "outside the instrument folder" },
        { elsewhere.getChildFile ("secret.wav").getFullPathName(), "outside the instrument folder" },
        { "", "without a file name" },
        { "missing.wav", "not found" },
        { "folder.wav", "not found" },
        { "text.wav", "Not a readable audio file" },
        { "noise.wav", "Not a readable audio file" },
        { "huge.wav", "too large" },
    };
    for (const auto& c : cases)
    {
        // The unusable file comes first and a good one follows, so the one remaining sample shows
        // that loading went on after the skip.
        const auto file = describe (DescriptionBuilder().sample ("", { "Filename=\"" + c.filename + "\"", R"(Filename="good.wav")" }));

        ScopedOutputCapture output;
        ASSERT_TRUE (loader->LoadFromFile (file)) << c.filename;
        EXPECT_TRUE (output.contains (c.diagnostic)) << c.filename << ": " << output.getLines().joinIntoString ("|");
        // Exactly one line: the skipped file is reported once, and the good file and the
        // description add nothing.
        EXPECT_EQ (output.getLines().size(), 1) << c.filename;
        ASSERT_EQ (sound (0, 0).samples.size(), 1u) << c.filename;
        EXPECT_EQ (sound (0, 0).samples[0]->length, 100) << c.filename;
    }
}

TEST_F (LoaderFixture, GainSustainAndEnvelopeTimesAreClampedToSoundRangesWithADiagnostic)
{
    folder.addWav ("a.wav", makeRamp (1, 100), 44100.0);

    struct Case { const char* sampleAttributes; const char* dataAttributes; const char* attribute; ADSR::Parameters adsr; float gain; };
    // The envelope columns are attack, decay, sustain and release. Left-out attributes give 0, 0,
    // 1 and 0.01, not the 0.1 attack of a newly made sound. Times are held to 0 to 60, sustain to
    // 0 to 1 and gain to 0 to 16, so an attack of 1e9 becomes 60 and a gain of -2 becomes 0. The
    // last row is within range throughout; its null attribute means that no diagnostic is
    // expected.
    const Case cases[] = {
        { "", R"(Gain="1e30")", "Gain", { 0.0f, 0.0f, 1.0f, 0.01f }, 16.0f },
        { "", R"(Gain="1e39")", "Gain", { 0.0f, 0.0f, 1.0f, 0.01f }, 16.0f },      // infinite as a float
        { "", R"(Gain="-2")", "Gain", { 0.0f, 0.0f, 1.0f, 0.01f }, 0.0f },
        { R"(Sustain="1.5")", "", "Sustain", { 0.0f, 0.0f, 1.0f, 0.01f }, 1.0f },
        { R"(Sustain="-0.5")", "", "Sustain", { 0.0f, 0.0f, 0.0f, 0.01f }, 1.0f },
        { R"(Attack="1e9")", "", "Attack", { 60.0f, 0.0f, 1.0f, 0.01f }, 1.0f },
        { R"(Decay="-3")", "", "Decay", { 0.0f, 0.0f, 1.0f, 0.01f }, 1.0f },
        { R"(Release="1e30")", "", "Release", { 0.0f, 0.0f, 1.0f, 60.0f }, 1.0f },
        { R"(Attack="0.5" Decay="2" Sustain="0.25" Release="30")", R"(Gain="4")", nullptr, { 0.5f, 2.0f, 0.25f, 30.0f }, 4.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.sampleAttributes) + " " + c.dataAttributes);
        // The first set of attributes goes on the SAMPLE element and the second on its file entry,
        // which is where Gain belongs.
        const auto file = describe (DescriptionBuilder().sample (c.sampleAttributes, { juce::String (R"(Filename="a.wav" )") + c.dataAttributes }));

        ScopedOutputCapture output;
        ASSERT_TRUE (loader->LoadFromFile (file));

        const auto& s = sound (0, 0);
        EXPECT_EQ (s.adsr.attack, c.adsr.attack);
        EXPECT_EQ (s.adsr.decay, c.adsr.decay);
        EXPECT_EQ (s.adsr.sustain, c.adsr.sustain);
        EXPECT_EQ (s.adsr.release, c.adsr.release);
        ASSERT_EQ (s.samples.size(), 1u);
        EXPECT_EQ (s.samples[0]->gain, c.gain);

        if (c.attribute == nullptr)
        {
            EXPECT_EQ (output.getLines().size(), 0) << output.getLines().joinIntoString ("|");
        }
        else
        {
            ASSERT_EQ (output.getLines().size(), 1) << output.getLines().joinIntoString ("|");
            // The line must begin with the attribute's name, so a message about a different
            // attribute does not satisfy the case.
            EXPECT_TRUE (output.getLines()[0].startsWith (juce::String (c.attribute) + "=")) << output.getLines()[0];
            EXPECT_TRUE (output.contains ("out of range"));
            EXPECT_TRUE (output.contains (file.getFullPathName()));
        }
    }
}

TEST_F (LoaderFixture, RootIsKeptToMidiNotesWithADiagnostic)
{
    folder.addWav ("a.wav", makeRamp (1, 100), 44100.0);
    // Equal temperament with note 69 at 440 Hz: an octave lower, note 57 gives 220. It is worked
    // out here so that the loader's own conversion is not used to check itself.
    const auto frequencyOf = [] (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); };

    struct Case { const char* root; int note; bool diagnostic; };
    // Octaves begin at C-2, which is note 0, so a note is (octave + 2) * 12 plus its semitone: A3
    // is 60 + 9 = 69, G8 is 120 + 7 = 127, and A#-3 is -12 + 10 = -2. Octaves too big for an int
    // must not wrap in this sum, as a wrapped result could land on some note inside the range.
    const Case cases[] = {
        { "C999", 127, true },                      // note 12012
        { "C-99999999999", 0, true },               // saturates at the least int
        { "G#-99999999999", 0, true },
        { "C99999999999", 127, true },              // the greatest int
        { "A#-3", 0, true },                        // -2: just below
        { "G#9", 127, true },                       // 128: just above
        { "C-2", 0, false },
        { "G8", 127, false },
        { "A3", 69, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.root);
        const auto file = describe (DescriptionBuilder().sample (R"(LoopMode="oneshot")",
                                                                 { juce::String (R"(Filename="a.wav" Root=")") + c.root + "\"" }));
        ScopedOutputCapture output;
        ASSERT_TRUE (loader->LoadFromFile (file));
        ASSERT_EQ (sound (0, 0).samples.size(), 1u);
        EXPECT_DOUBLE_EQ (sound (0, 0).samples[0]->rootFrequency, frequencyOf (c.note));

        if (c.diagnostic)
        {
            ASSERT_EQ (output.getLines().size(), 1) << output.getLines().joinIntoString ("|");
            EXPECT_TRUE (output.getLines()[0].startsWith ("Root=")) << output.getLines()[0];
            // The diagnostic has to name the note really used, so a clamped 12012 is reported as
            // 127.
            EXPECT_TRUE (output.contains ("out of range 0..127, using " + juce::String (c.note)));
            EXPECT_TRUE (output.contains (file.getFullPathName()));
        }
        else
        {
            EXPECT_EQ (output.getLines().size(), 0) << output.getLines().joinIntoString ("|");
        }
    }
}

TEST_F (LoaderFixture, DecodedValuesAreFiniteAndBoundedWithADiagnosticNamingTheFile)
{
    // Each value as a float file holds it, and what the sample keeps of it.
    struct Case { float stored; float kept; };
    // NaN and both infinities become silence, whereas finite values that are too large keep their
    // sign and are cut to the limit. A value exactly on the limit is kept and does not count as
    // repaired.
    const Case cases[] = {
        { std::numeric_limits<float>::quiet_NaN(), 0.0f },
        { std::numeric_limits<float>::infinity(), 0.0f },
        { -std::numeric_limits<float>::infinity(), 0.0f },
        { 3.4e38f, Sample::maxMagnitude },
        { -3.4e38f, -Sample::maxMagnitude },
        { 16.5f, Sample::maxMagnitude },
        { Sample::maxMagnitude, Sample::maxMagnitude },
        { -Sample::maxMagnitude, -Sample::maxMagnitude },
        { 1.5f, 1.5f },
        { -0.25f, -0.25f },
    };
    const int numCases = (int) std::size (cases);
    // The first six rows are the ones whose kept value differs from the stored one. Change this
    // number along with the table.
    const int numRepaired = 6;

    // Both channels of a stereo file: the right one holds the values backwards.
    juce::AudioBuffer<float> content (2, numCases);
    for (int i = 0; i < numCases; ++i)
    {
        // Writing the values forwards on the left and backwards on the right puts different ones
        // at the same frame, so a repair that covers one channel, or mixes the two up, fails.
        content.setSample (0, i, cases[i].stored);
        content.setSample (1, numCases - 1 - i, cases[i].stored);
    }
    const auto wav = folder.addWav ("damaged.wav", content, 44100.0);
    // A second, undamaged file in the same load shows that the repair count belongs to a single
    // sample and is not carried over.
    folder.addWav ("clean.wav", makeRamp (2, numCases), 44100.0);

    ScopedOutputCapture output;
    ASSERT_TRUE (loader->LoadFromFile (describe (DescriptionBuilder().sample ("", { R"(Filename="damaged.wav")", R"(Filename="clean.wav")" }))));
    ASSERT_EQ (sound (0, 0).samples.size(), 2u);
    const auto& sample = *sound (0, 0).samples[0];
    ASSERT_EQ (sample.length, numCases);

    for (int i = 0; i < numCases; ++i)
    {
        SCOPED_TRACE (cases[i].stored);
        EXPECT_EQ (sample.buffer.getSample (0, i), cases[i].kept);
        EXPECT_EQ (sample.buffer.getSample (1, numCases - 1 - i), cases[i].kept);
    }
    // Both channels count: 6 values in each make 12.
    EXPECT_EQ (sample.numValuesRepaired, 2 * numRepaired);
    EXPECT_EQ (sound (0, 0).samples[1]->numValuesRepaired, 0);

    ASSERT_EQ (output.getLines().size(), 1) << output.getLines().joinIntoString ("|");
    EXPECT_TRUE (output.contains ("Sample file holds " + juce::String (2 * numRepaired) + " values that are not finite"));
    EXPECT_TRUE (output.getLines()[0].endsWith (wav.getFullPathName())) << output.getLines()[0];
}

TEST_F (LoaderFixture, AnInflatedHeaderIsSizedByTheFileAndEachInstrumentKeepsAMemoryBudget)
{
    // 60 bytes of file (8 frames of audio) whose header claims 64 million
    // frames, 256 MB as float: the sample is sized by the file's 60 bytes.
    const auto inflated = folder.getFile ("inflated.wav");
    // 0x08000000 is 134217728 bytes, or 67108864 frames of two bytes, while just 16 bytes of audio
    // follow the 44-byte header.
    ASSERT_TRUE (writeWavHeaderClaiming (inflated, 1, 16, 44100, 0x08000000u, 16));
    ASSERT_EQ (inflated.getSize(), 60);

    {
        ScopedOutputCapture output;
        ASSERT_TRUE (loader->LoadFromFile (describe (DescriptionBuilder().sample ("", { R"(Filename="inflated.wav")" }))));
        ASSERT_EQ (sound (0, 0).samples.size(), 1u);
        const auto& sample = *sound (0, 0).samples[0];
        // A range is checked, not an exact length: the 8 real frames must be there, and 30 is the
        // most that 60 bytes could hold if the header were counted as audio too.
        EXPECT_GE (sample.length, 8);
        EXPECT_LE (sample.length, 30);                          // 60 bytes of 16-bit mono frames
        EXPECT_LE (sample.buffer.getNumSamples(), 30 + Sample::numSilentFrames);
        EXPECT_EQ (sample.claimedLength, 67108864);
        EXPECT_TRUE (output.contains ("of the 67108864 frames its header claims")) << output.getLines().joinIntoString ("|");
    }

    // Four files of 1000 mono frames (4016 bytes each as float with padding),
    // a budget for three: the fourth is skipped, in every load of its own.
    for (int i = 0; i < 4; ++i)
        folder.addWav ("f" + juce::String (i) + ".wav", makeRamp (1, 1000), 44100.0);

    // One file needs (1000 + 4) * 4 = 4016 bytes, so three come to exactly 12048. The third must
    // still be accepted, which means that reaching the budget is allowed and passing it is not.
    loader->memoryBudget = 3 * 4016;
    const auto file = describe (DescriptionBuilder().sample ("", { R"(Filename="f0.wav")", R"(Filename="f1.wav")",
                                                                   R"(Filename="f2.wav")", R"(Filename="f3.wav")" }));
    // The second load must give the same result. If the budget already used were carried over, no
    // file would fit any more.
    for (int load = 0; load < 2; ++load)
    {
        SCOPED_TRACE (load);
        ScopedOutputCapture output;
        ASSERT_TRUE (loader->LoadFromFile (file));
        EXPECT_EQ (sound (0, 0).samples.size(), 3u);
        ASSERT_EQ (output.getLines().size(), 1);
        EXPECT_TRUE (output.contains ("memory budget")) << output.getLines()[0];
        EXPECT_TRUE (output.contains ("f3.wav"));
    }
}

TEST_F (LoaderFixture, AFileWithoutFramesEndsTheLoadAndLeavesTheFlagClear)
{
    folder.addWav ("good.wav", makeRamp (1, 100));
    folder.addWav ("empty.wav", juce::AudioBuffer<float> (1, 0));
    auto builder = DescriptionBuilder().settings (R"(NumVoices="2")");
    // The third of four groups gets the empty file, so there are good groups both before and after
    // the failure.
    for (int g = 0; g < 4; ++g)
        builder.group().sample ("", { g == 2 ? R"(Filename="empty.wav")" : R"(Filename="good.wav")" });
    const auto broken = describe (builder, "Broken.xml");

    {
        ScopedOutputCapture output;
        try
        {
            // A direct call lets the exception through to the caller. It is caught by hand because
            // its text is checked as well.
            loader->LoadFromFile (broken);
            ADD_FAILURE() << "the load went on past the empty file";
        }
        catch (const std::exception& e)
        {
            EXPECT_STREQ (e.what(), "Unable to load sample");
        }
        EXPECT_TRUE (output.contains ("Unable to load sample: " + folder.getFile ("empty.wav").getFullPathName()));
    }
    // Unlike a refused description, this failure leaves a partly built engine: the voices were
    // made before the groups, and the first two groups were finished.
    EXPECT_EQ (numVoices(), 2);
    EXPECT_EQ (loader->sampler.groups.size(), 2u); // the groups before the failing one

    std::atomic<bool> loaded { false };
    // In the pool the same exception must stay inside its job. A clear flag is then the sign that
    // the load broke off.
    loader->LoadFromFileThreaded (broken, loaded);
    ASSERT_TRUE (waitForLoads());
    EXPECT_FALSE (loaded.load());

    // The next instrument loads as usual and raises the flag.
    loader->LoadFromFileThreaded (describe (DescriptionBuilder(), "Next.xml"), loaded);
    // That this job runs and finishes shows that the worker survived the exception.
    ASSERT_TRUE (waitForLoads());
    EXPECT_TRUE (loaded.load());
}

TEST_F (LoaderFixture, ThreadedLoadsRunInOrderAndAFailedOneStillRaisesTheFlag)
{
    folder.addWav ("a.wav", makeRamp (1, 100));
    const auto first = describe (DescriptionBuilder().settings (R"(NumVoices="3")").sample ("", { R"(Filename="a.wav")" }), "First.xml");
    const auto second = describe (DescriptionBuilder().settings (R"(NumVoices="5")").group().group(), "Second.xml");

    // The pool's thread writes to this flag when a job ends, so it has to outlive the loads that
    // were given it.
    std::atomic<bool> loaded { false };
    // Both jobs are queued at once. The engine must end as the second description has it, with 5
    // voices and 2 groups; the other order would leave 3 and 1.
    loader->LoadFromFileThreaded (first, loaded);
    loader->LoadFromFileThreaded (second, loaded);
    ASSERT_TRUE (waitForLoads());
    EXPECT_TRUE (loaded.load());
    EXPECT_EQ (numVoices(), 5);
    EXPECT_EQ (loader->sampler.groups.size(), 2u);

    // A missing description returns false but the job still raises the flag,
    // and the previous instrument stays.
    loaded = false;
    // The raised flag therefore means that the job ran to its end, not that an instrument was
    // loaded. This differs from a file without frames, which leaves it clear.
    loader->LoadFromFileThreaded (folder.getFile ("Missing.xml"), loaded);
    ASSERT_TRUE (waitForLoads());
    EXPECT_TRUE (loaded.load());
    EXPECT_EQ (numVoices(), 5);
}

#if JUCE_LINUX || JUCE_MAC
TEST_F (LoaderFixture, ThreadedDestroyingTheLoaderWaitsForTheRunningLoad)
{
    // The description is a pipe: the load blocks reading it until the test writes.
    const auto pipe = folder.getFile ("Slow.xml");
    // Opening a pipe for reading waits until somebody opens it for writing, so the test decides
    // how long the load stays busy. The mode 0600 lets the owner read and write.
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    std::atomic<bool> loaded { false };
    loader->LoadFromFileThreaded (pipe, loaded);
    // Passing true asks for running jobs alone. The next load may be added only once the first one
    // is running, or the destructor could drop both.
    for (int i = 0; i < 2000 && loader->threadPool->getNamesOfAllJobs (true).isEmpty(); ++i)
        juce::Thread::sleep (1);
    ASSERT_EQ (loader->threadPool->getNamesOfAllJobs (true).size(), 1);
    loader->LoadFromFileThreaded (pipe, loaded); // queued behind it: dropped

    ScopedOutputCapture output;
    // The pool's address is taken beforehand because reset() clears the loader pointer while the
    // other thread is still destroying the object. It can be used just as long as the blocked load
    // holds up the destructor, that is, until the pipe is written.
    auto* const pool = loader->threadPool.get();
    std::atomic<bool> destroyed { false }, loadedBeforeDestroyed { false };
    // Destroying the loader blocks until the load is done, and the load waits for this thread to
    // write, so doing both on one thread would hang.
    std::thread destroyer ([&]
    {
        loader.reset();
        // Read straight after reset() returns, the flag tells whether the load finished inside the
        // destructor.
        loadedBeforeDestroyed = loaded.load();
        destroyed = true;
    });

    // The destructor has begun once it has dropped the queued load; the
    // running one still waits for the pipe, so the pool is still there.
    for (int i = 0; i < 20000 && pool->getNumJobs() > 1; ++i)
        juce::Thread::sleep (1);
    ASSERT_EQ (pool->getNumJobs(), 1);
    // The remaining job has not finished, so the pool can still be looked at here.
    EXPECT_FALSE (loaded.load());

    // Opening the pipe for writing releases the waiting reader, and closing it marks the end of
    // the text, which completes the description.
    if (auto* out = std::fopen (pipe.getFullPathName().toRawUTF8(), "w"))
    {
        std::fputs (DescriptionBuilder().settings (R"(NumVoices="2")").build()->toString().toRawUTF8(), out);
        std::fclose (out);
    }
    destroyer.join();
    EXPECT_TRUE (destroyed.load());
    EXPECT_TRUE (loadedBeforeDestroyed.load()); // the running load finished before the loader went
    // Silence shows that the description arrived whole and was accepted even while the loader was
    // being destroyed.
    EXPECT_TRUE (output.getLines().isEmpty()) << output.getLines().joinIntoString ("|");
}
#endif

TEST_F (LoaderFixture, UpdateAdsrReachesGlobalSoundsAndEnvelopeB)
{
    ASSERT_TRUE (loader->LoadFromFile (describe (DescriptionBuilder().settings (R"(NumVoices="2")")
        .sample (R"(GlobalADSR="1" Attack="0.5")")
        .sample (R"(Attack="0.7" Decay="0.1" Sustain="0.2" Release="0.3")"))));

    // The last argument picks the target: 0 goes to the sounds with a global envelope, 1 to the
    // second envelope of the voices. The second sound has no GlobalADSR and must keep its own
    // values.
    loader->updateAdsr (0.01f, 0.02f, 0.5f, 0.04f, 0);
    EXPECT_EQ (sound (0, 0).adsr.attack, 0.01f);
    EXPECT_EQ (sound (0, 0).adsr.decay, 0.02f);
    EXPECT_EQ (sound (0, 0).adsr.sustain, 0.5f);
    EXPECT_EQ (sound (0, 0).adsr.release, 0.04f);
    EXPECT_EQ (sound (0, 1).adsr.attack, 0.7f);    // keeps its description's envelope
    EXPECT_EQ (sound (0, 1).adsr.release, 0.3f);
    // Target 0 must leave the second envelope of the voices alone.
    for (auto* voice : loader->getVoices())
        EXPECT_NE (voice->envelopes[1].parameters.attack, 0.01f);

    {
        // The audio thread makes these calls every block.
        ScopedAllocationCounter allocations;
        // The two targets are called one after the other with different values, so that the checks
        // below can tell which call reached what.
        loader->updateAdsr (1.0f, 2.0f, 0.25f, 3.0f, 1);
        loader->updateAdsr (0.2f, 0.02f, 0.5f, 0.04f, 0);
        // Fetching the voices is measured as well: returning the vector by value would copy it and
        // allocate.
        EXPECT_EQ (loader->getVoices().size(), 2u);
        EXPECT_EQ (allocations.getCount(), 0);
    }
    EXPECT_EQ (sound (0, 0).adsr.attack, 0.2f);
    for (auto* voice : loader->getVoices())
    {
        EXPECT_EQ (voice->envelopes[1].parameters.attack, 1.0f);
        EXPECT_EQ (voice->envelopes[1].parameters.sustain, 0.25f);
        EXPECT_EQ (voice->envelopes[1].parameters.release, 3.0f);
        // The first envelope must not have received the values meant for the second.
        EXPECT_NE (voice->envelopes[0].parameters.attack, 1.0f);
    }
}

TEST (FileAudioFormatReaderFactory, MakesReadersForAudioFilesOnly)
{
    ScopedTempFolder temp;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto wav = temp.getChildFile ("a.wav");
    writeWav (wav, makeRamp (2, 10), 22050.0);
    const auto text = temp.getChildFile ("b.wav");
    text.replaceWithText ("not audio");

    const FileAudioFormatReaderFactory factory (wav);
    // The clone is put through the same checks as the original, since it has to carry the file
    // with it.
    const std::unique_ptr<AudioFormatReaderFactory> copy = factory.clone();
    for (auto* f : std::initializer_list<const AudioFormatReaderFactory*> { &factory, copy.get() })
    {
        auto reader = f->make (formats);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, 10);
        EXPECT_EQ (reader->sampleRate, 22050.0);
    }
    // The name ends in .wav, but the content decides: a file that cannot be read as audio gives
    // null, not an exception, and so does a missing file.
    EXPECT_EQ (FileAudioFormatReaderFactory (text).make (formats), nullptr);
    EXPECT_EQ (FileAudioFormatReaderFactory (temp.getChildFile ("none.wav")).make (formats), nullptr);
}

TEST_F (LoaderFixture, ReadsWavAiffFlacAndOggVorbisFiles)
{
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    // The ramp rises by 1/4096 a frame and ends at 3999/4096, just below full scale, so the
    // integer formats do not clip it.
    const auto content = makeRamp (2, 4000, 0.0f, 1.0f / 4096.0f);
    folder.addWav ("a.wav", content, 44100.0, 16);
    folder.addAudio ("a.aiff", content, 44100.0, aiff, 16);
    folder.addAudio ("a.flac", content, 44100.0, flac, 16);
    folder.addAudio ("a.ogg", makeSine (2, 4000, 441.0, 44100.0), 44100.0, ogg, 16, 5);

    // Ogg Vorbis is lossy, so its row is checked for rate, length, channels and a plausible level,
    // not for single values.
    const struct { const char* name; bool exact; } cases[] = {
        { "a.wav", true }, { "a.aiff", true }, { "a.flac", true }, { "a.ogg", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (loader->LoadFromFile (describe (DescriptionBuilder().sample ("", { "Filename=\"" + juce::String (c.name) + "\"" }))));
        ASSERT_EQ (sound (0, 0).samples.size(), 1u);
        const auto& s = *sound (0, 0).samples[0];
        EXPECT_EQ (s.fileSampleRate, 44100.0);
        EXPECT_EQ (s.length, 4000);
        EXPECT_EQ (s.buffer.getNumChannels(), 2);
        // One 16-bit step is 1/32768, about 0.00003, so the tolerance allows roughly three steps.
        if (c.exact) // lossless, up to 16-bit quantisation
            for (int i : { 0, 1, 2000, 3999 })
                EXPECT_NEAR (s.buffer.getSample (1, i), content.getSample (1, i), 1.0e-4f) << i;
        else
            EXPECT_GT (s.buffer.getMagnitude (0, 0, s.length), 0.3f);
    }
}

TEST_F (LoaderFixture, AFlacFileIsSizedByTheFramesItDecodesToNotByItsHeader)
{
    juce::FlacAudioFormat flac;
    const auto content = makeRamp (1, 1000, 0.0f, 1.0f / 4096.0f);
    const auto real = folder.addAudio ("real.flac", content, 44100.0, flac, 16);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (real.loadFileAsData (bytes));
    // The marker (4 bytes), a block header (4) and the stream information (34) make 42 bytes, the
    // part that is patched below.
    ASSERT_GT (bytes.getSize(), 42u);
    ASSERT_EQ (juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), 4), "fLaC");

    // The stream information's 36-bit total of frames, in bytes 21 (low
    // nibble) to 25, raised to 100 million (as much as a sample may hold);
    // its rate of 44100 (20 bits from byte 18) lowered to 19 Hz: two months
    // of audio claimed.
    const auto claimMonths = [] (juce::MemoryBlock b)
    {
        auto* p = static_cast<unsigned char*> (b.getData());
        // The rate of 19 is 0x00013 in 20 bits: bytes 00 and 01, then 3 in the high nibble. The
        // low nibble of this byte and the high nibble of the next hold other fields and must be
        // kept.
        p[18] = 0x00; p[19] = 0x01; p[20] = (unsigned char) ((p[20] & 0x0f) | 0x30);
        p[21] &= 0xf0;
        // 0x05f5e100 is 100000000. At 19 frames a second that lasts about 5.26 million seconds, or
        // 61 days.
        const unsigned char total[] = { 0x05, 0xf5, 0xe1, 0x00 };
        std::copy (total, total + 4, p + 22);
        return b;
    };

    // The lambda takes its block by value, so the original bytes are still unpatched for the
    // second file.
    folder.addFile ("claims.flac", claimMonths (bytes));
    folder.addFile ("header.flac", claimMonths (juce::MemoryBlock (bytes.getData(), 42)));

    {
        ScopedOutputCapture output;
        ASSERT_TRUE (loader->LoadFromFile (describe (DescriptionBuilder().sample ("", { R"(Filename="real.flac")", R"(Filename="claims.flac")" }))));
        ASSERT_EQ (sound (0, 0).samples.size(), 2u) << output.getLines().joinIntoString ("|");
        EXPECT_EQ (sound (0, 0).samples[0]->length, 1000);

        const auto& claims = *sound (0, 0).samples[1];
        EXPECT_EQ (claims.fileSampleRate, 19.0);
        EXPECT_EQ (claims.claimedLength, 100000000);
        // The length comes from decoding, although the header's rate is believed and its claim is
        // kept in claimedLength for the diagnostic.
        EXPECT_EQ (claims.length, 1000);
        for (int i : { 0, 500, 999 })
            EXPECT_NEAR (claims.buffer.getSample (0, i), content.getSample (0, i), 1.0e-4f) << i;
        EXPECT_TRUE (output.contains ("Sample file holds 1000 of the 100000000 frames its header claims")) << output.getLines().joinIntoString ("|");
    }

    // The header alone decodes to nothing: a file without frames.
    ScopedOutputCapture output;
    // These 42 bytes claim as much as the other file but hold no audio frame, so the load ends as
    // it does for an empty WAV.
    EXPECT_THROW (loader->LoadFromFile (describe (DescriptionBuilder().sample ("", { R"(Filename="header.flac")" }))), SampleLoadError);
    EXPECT_TRUE (output.contains ("Unable to load sample: " + folder.getFile ("header.flac").getFullPathName())) << output.getLines().joinIntoString ("|");
}

// Notes from the on-screen keyboard arrive on the message thread while the
// loader thread replaces voices and groups: neither may deadlock or touch a
// deleted voice.
TEST_F (LoaderFixture, ThreadedKeyboardNotesDuringLoadsAreSafe)
{
    folder.addWav ("a.wav", makeRamp (1, 2000));
    const auto file = describe (DescriptionBuilder().settings (R"(NumVoices="4")")
                                    .sample ("", { R"(Filename="a.wav")" }).group().sample ("", { R"(Filename="a.wav")" }));
    // One direct load first gives the keyboard an instrument to play from its first note on.
    ASSERT_TRUE (loader->LoadFromFile (file));

    std::atomic<bool> loaded { false };
    for (int i = 0; i < 8; ++i)
        loader->LoadFromFileThreaded (file, loaded);

    std::thread keyboard ([this]
    {
        // Until the loads are over (at least 400 notes, at most 100000).
        for (int i = 0; i < 100000 && (i < 400 || loader->threadPool->getNumJobs() > 0); ++i)
        {
            // The notes go round 48 to 71 over channels 2 to 5, and each is released right after
            // it starts, so voices are begun and stopped throughout the reloads.
            const auto note = 48 + i % 24;
            instrument.noteOn (2 + i % 4, note, juce::MPEValue::from7BitInt (100));
            instrument.noteOff (2 + i % 4, note, juce::MPEValue::from7BitInt (0));
        }
    });
    // The keyboard thread uses the loader and its pool, so it must have ended before the test goes
    // on and the fixture is torn down.
    keyboard.join();

    ASSERT_TRUE (waitForLoads());
    EXPECT_TRUE (loaded.load());
    // After eight reloads there are still 4 voices and 2 groups, so loads under playing replaced
    // the engine and did not pile up.
    EXPECT_EQ (numVoices(), 4);
    EXPECT_EQ (loader->sampler.groups.size(), 2u);
}
