/*
 * Writes a content pack once, reads it back from disk and checks its structure, its audio and its
 * file lists. The function resolve turns a description into groups of sounds with inherited
 * attributes filled in, and the tests on samples, loops, key ranges and features work on that
 * result instead of raw XML. The manifest and archive tests compare names and bytes. Two further
 * tests use folders of their own: one compares the archives of two runs, the other feeds in bad
 * folders and manifests and expects an error and no archive.
 */
#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include "contentpack/ContentPack.h"
#include "support/TestHome.h"

#include <map>
#include <set>

namespace
{
// The order counts: one test compares it with getInstrumentNames element by element, while others
// walk it to open every description.
const char* const instrumentNames[] = { "Typewriter", "Computer Keyboard", "MIDI Keyboard", "Marshal Kit", "Micron Kit",
                                        "Uppercut Kit", "Voltage Kit", "Typewriter Bells", "Typewriter Buzz" };

// Names allowed on GROUPS, GROUP and SAMPLE. A DATA element may not carry them, because envelope,
// range and modes belong to the whole sound.
const std::set<juce::String> sampleLevelAttributes { "Attack", "Decay", "Sustain", "Release", "LoopMode", "SequenceMode",
                                                     "MinVelocity", "MaxVelocity", "Low", "High", "GlobalADSR" };
// These may stand at each level; set higher up, they are defaults for the DATA elements below.
const std::set<juce::String> dataLevelAttributes { "Filename", "LoopStart", "LoopEnd", "LoopFade", "Root", "Gain" };
// The words accepted for the two modes. One test rejects others, and another demands that each
// word is used somewhere in the pack.
const std::set<juce::String> loopModeWords { "forward", "pingpong", "oneshot", "noteoff", "none" };
const std::set<juce::String> sequenceModeWords { "roundrobin", "random", "truerandom", "always" };

/** A note name read the way instrument descriptions are read: the last of
    the twelve sharp names found, its letters removed, then the octave. */
int noteNumber (juce::String text)
{
    // Each sharp follows its natural, so the last match is the longer name. For "A#-1" both "A"
    // (9) and "A#" (10) are found, and 10 stays.
    const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    int index = 0;
    for (int i = 0; i < 12; ++i)
        if (text.contains (names[i]))
            index = i;

    // Takes out the name's characters and leaves the octave: "A#-1" becomes "-1".
    text = text.removeCharacters (names[index]);
    // Adding 24 makes C-2 note 0: "A#-1" gives 10 - 12 + 24 = 22, and "G8" gives 7 + 96 + 24 =
    // 127.
    return index + 12 * text.getIntValue() + 24;
}

using AttributeMap = std::map<juce::String, juce::String>;

// Takes the parent's values by copy, so one child's changes cannot reach its siblings. An
// attribute on the element replaces the inherited one, and names outside the given set are
// ignored.
AttributeMap inherit (AttributeMap values, const juce::XmlElement& element, const std::set<juce::String>& names)
{
    for (int i = 0; i < element.getNumAttributes(); ++i)
        if (names.count (element.getAttributeName (i)) > 0)
            values[element.getAttributeName (i)] = element.getAttributeValue (i);
    return values;
}

// The fallback applies when no level set the attribute; one set to an empty string is returned as
// it is.
juce::String valueOr (const AttributeMap& values, const char* name, const char* fallback)
{
    auto found = values.find (name);
    return found != values.end() ? found->second : juce::String (fallback);
}

struct Data
{
    juce::String filename;
    int root;
    // Positions in frames of the file. A loopFade of -1 means that none was given.
    int loopStart, loopEnd, loopFade;
    double gain;
};

struct Sound
{
    int minNote, maxNote; // maxNote exclusive
    // Open at the bottom and closed at the top, so neighbouring layers share a border without
    // overlap: with layers 0 to 0.5 and 0.5 to 1, velocity 0.5 belongs to the first alone.
    float minVelocity, maxVelocity;
    juce::String loopMode, sequenceMode;
    bool globalAdsr;
    double release;
    std::vector<Data> data;

    bool matches (int note, float velocity) const
    {
        return minNote <= note && note < maxNote && minVelocity < velocity && velocity <= maxVelocity;
    }
};

/** An instrument description resolved into sounds, attributes passed down
    from GROUPS through GROUP and SAMPLE to DATA with their defaults. */
struct Instrument
{
    int numVoices = 0;
    std::vector<std::vector<Sound>> groups;
};

Instrument resolve (const juce::XmlElement& patch)
{
    Instrument instrument;
    instrument.numVoices = patch.getChildByName ("SETTINGS")->getIntAttribute ("NumVoices", 1);

    auto* groupsElement = patch.getChildByName ("GROUPS");
    // From GROUPS to SAMPLE both kinds of attribute pass down, so the two sets are joined; DATA
    // below takes the data kind alone.
    auto all = sampleLevelAttributes;
    all.insert (dataLevelAttributes.begin(), dataLevelAttributes.end());
    const auto top = inherit ({}, *groupsElement, all);

    for (auto* group : groupsElement->getChildWithTagNameIterator ("GROUP"))
    {
        const auto groupValues = inherit (top, *group, all);
        auto& sounds = instrument.groups.emplace_back();

        for (auto* sample : group->getChildWithTagNameIterator ("SAMPLE"))
        {
            const auto v = inherit (groupValues, *sample, all);
            Sound sound;
            sound.minNote = noteNumber (valueOr (v, "Low", "C-2"));
            // One is added because maxNote is exclusive: the default High of C8 is 0 + 96 + 24 =
            // 120 and is stored as 121.
            sound.maxNote = noteNumber (valueOr (v, "High", "C8")) + 1;
            sound.minVelocity = (float) valueOr (v, "MinVelocity", "0").getDoubleValue();
            sound.maxVelocity = (float) valueOr (v, "MaxVelocity", "1").getDoubleValue();
            sound.loopMode = valueOr (v, "LoopMode", "");
            sound.sequenceMode = valueOr (v, "SequenceMode", "");
            sound.globalAdsr = valueOr (v, "GlobalADSR", "false") == "true";
            sound.release = valueOr (v, "Release", "0.01").getDoubleValue();

            for (auto* data : sample->getChildWithTagNameIterator ("DATA"))
            {
                // Starts from the sound's values, so a Filename, Root or loop set on SAMPLE or
                // above reaches each DATA that does not replace it. The default Root C2 is note
                // 48.
                const auto d = inherit (v, *data, dataLevelAttributes);
                sound.data.push_back ({ valueOr (d, "Filename", ""), noteNumber (valueOr (d, "Root", "C2")),
                                        valueOr (d, "LoopStart", "0").getIntValue(), valueOr (d, "LoopEnd", "0").getIntValue(),
                                        valueOr (d, "LoopFade", "-1").getIntValue(), valueOr (d, "Gain", "1").getDoubleValue() });
            }

            sounds.push_back (sound);
        }
    }

    return instrument;
}

juce::StringArray manifestLines (const juce::File& folder)
{
    juce::StringArray lines;
    // A text that ends in a line break yields one more, empty line at the end; the tests that
    // compare names remove it.
    lines.addLines (folder.getChildFile (ContentPack::manifestFileName).loadFileAsString());
    return lines;
}

/** The sample-folder check: every manifest line names something that exists. */
bool folderValidates (const juce::File& folder)
{
    const auto manifest = folder.getChildFile (ContentPack::manifestFileName);
    if (! manifest.existsAsFile())
        return false;

    // An empty last line resolves to the folder itself, which exists, so a final line break does
    // no harm.
    for (const auto& line : manifestLines (folder))
        if (! folder.getChildFile (line).exists())
            return false;

    return true;
}

juce::StringArray filesBelow (const juce::File& folder)
{
    juce::StringArray files;
    // Searches subfolders too and returns relative paths. The sort is case-sensitive, like the one
    // used on the manifest lines, so that the two lists can be compared entry by entry.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        files.add (entry.getFile().getRelativePathFrom (folder));
    files.sort (false);
    return files;
}

//==============================================================================
/** One pack per test process, written once and shared by the tests. */
class ContentPackTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite. The result is stored rather than asserted
    // here, and SetUp then fails each test with the message if writing went wrong.
    static void SetUpTestSuite()
    {
        temp = std::make_unique<PlinkoraTest::ScopedTempFolder> ("contentpack");
        pack = temp->getChildFile ("pack");
        packResult = ContentPack::writePack (pack);
    }

    static void TearDownTestSuite() { temp.reset(); }

    void SetUp() override { ASSERT_TRUE (packResult.wasOk()) << packResult.getErrorMessage(); }

    // Parses the file as written to disk, so the tests see what a reader of the pack sees. Null if
    // it is absent or not XML.
    static std::unique_ptr<juce::XmlElement> description (const juce::String& name)
    {
        return juce::XmlDocument::parse (pack.getChildFile (name + ".xml"));
    }

    static std::unique_ptr<PlinkoraTest::ScopedTempFolder> temp;
    static juce::File pack;
    static juce::Result packResult;
};

std::unique_ptr<PlinkoraTest::ScopedTempFolder> ContentPackTest::temp;
juce::File ContentPackTest::pack;
// juce::Result has no public default constructor, so it starts as ok until SetUpTestSuite stores
// the real one.
juce::Result ContentPackTest::packResult = juce::Result::ok();

TEST (ContentPack, NamesTheNineInstrumentsInTheirOrder)
{
    EXPECT_EQ (ContentPack::getInstrumentNames(), juce::StringArray (instrumentNames, 9));
}

TEST_F (ContentPackTest, EveryDescriptionHasThePatchStructure)
{
    for (auto* name : instrumentNames)
    {
        SCOPED_TRACE (name);
        auto patch = description (name);
        ASSERT_NE (patch, nullptr);
        EXPECT_EQ (patch->getTagName(), "PATCH");

        // SETTINGS then GROUPS, nothing else, each once.
        ASSERT_EQ (patch->getNumChildElements(), 2);
        auto* settings = patch->getChildElement (0);
        auto* groups = patch->getChildElement (1);
        EXPECT_EQ (settings->getTagName(), "SETTINGS");
        EXPECT_EQ (groups->getTagName(), "GROUPS");
        EXPECT_GE (settings->getIntAttribute ("NumVoices"), 8);
        EXPECT_TRUE (settings->hasAttribute ("VoiceStealingEnabled"));

        // Shared by all four levels. DATA passes false, which leaves it the data attributes; the
        // checks of words and notes then apply at whatever level an attribute appears.
        auto checkAttributes = [] (const juce::XmlElement& element, bool sampleLevelAllowed)
        {
            for (int i = 0; i < element.getNumAttributes(); ++i)
            {
                const auto attribute = element.getAttributeName (i);
                const auto value = element.getAttributeValue (i);
                EXPECT_TRUE (dataLevelAttributes.count (attribute) > 0 || (sampleLevelAllowed && sampleLevelAttributes.count (attribute) > 0))
                    << element.getTagName() << " " << attribute;

                if (attribute == "LoopMode")     EXPECT_EQ (loopModeWords.count (value), 1u) << value;
                if (attribute == "SequenceMode") EXPECT_EQ (sequenceModeWords.count (value), 1u) << value;
                if (attribute == "GlobalADSR")   EXPECT_TRUE (value == "true" || value == "false") << value;
                if (attribute == "Low" || attribute == "High" || attribute == "Root")
                {
                    const int note = noteNumber (value);
                    EXPECT_TRUE (note >= 0 && note <= 127) << value;
                }
            }
        };

        checkAttributes (*groups, true);
        ASSERT_GT (groups->getNumChildElements(), 0);

        // Walks all children rather than those named GROUP, so that a stray element fails the tag
        // check instead of being skipped.
        for (auto* group : groups->getChildIterator())
        {
            EXPECT_EQ (group->getTagName(), "GROUP");
            checkAttributes (*group, true);
            EXPECT_GT (group->getNumChildElements(), 0);

            for (auto* sample : group->getChildIterator())
            {
                EXPECT_EQ (sample->getTagName(), "SAMPLE");
                checkAttributes (*sample, true);
                EXPECT_GT (sample->getNumChildElements(), 0);

                for (auto* data : sample->getChildIterator())
                {
                    EXPECT_EQ (data->getTagName(), "DATA");
                    EXPECT_EQ (data->getNumChildElements(), 0);
                    EXPECT_TRUE (data->hasAttribute ("Filename"));
                    checkAttributes (*data, false);
                }
            }
        }
    }
}

TEST_F (ContentPackTest, NoteNamesReadBackAsTheIntendedNotes)
{
    // The names the descriptions use, read with the loader's rule.
    const std::pair<const char*, int> cases[] = { { "C-2", 0 }, { "A#-1", 22 }, { "B0", 35 }, { "C1", 36 }, { "F#1", 42 },
                                                  { "C3", 60 }, { "A3", 69 }, { "D#4", 75 }, { "G8", 127 } };
    for (const auto& [name, number] : cases)
        EXPECT_EQ (noteNumber (name), number) << name;

    auto kit = resolve (*description ("Voltage Kit"));
    std::set<int> kitNotes;
    for (const auto& group : kit.groups)
        for (const auto& sound : group)
        {
            EXPECT_EQ (sound.maxNote, sound.minNote + 1); // one drum per key
            kitNotes.insert (sound.minNote);
        }

    for (int note : { 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 53, 54, 56, 57 })
        EXPECT_EQ (kitNotes.count (note), 1u) << note;
}

TEST_F (ContentPackTest, EveryNamedSampleIsAudioWithFrames)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    for (auto* name : instrumentNames)
    {
        SCOPED_TRACE (name);
        for (const auto& group : resolve (*description (name)).groups)
            for (const auto& sound : group)
                for (const auto& data : sound.data)
                {
                    SCOPED_TRACE (data.filename.toStdString());
                    const auto file = pack.getChildFile (data.filename);
                    ASSERT_TRUE (file.existsAsFile());

                    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
                    ASSERT_NE (reader, nullptr);
                    EXPECT_GT (reader->lengthInSamples, 0);
                    EXPECT_TRUE (reader->numChannels == 1 || reader->numChannels == 2);
                    EXPECT_TRUE (reader->sampleRate == 44100.0 || reader->sampleRate == 48000.0);

                    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
                    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
                    const float peak = audio.getMagnitude (0, audio.getNumSamples());
                    EXPECT_GT (peak, 0.1f);   // audible
                    EXPECT_LT (peak, 0.99f);  // headroom

                    EXPECT_GT (data.gain, 0.0);
                    EXPECT_TRUE (data.root >= 0 && data.root <= 127);
                }
    }
}

TEST_F (ContentPackTest, LoopedSamplesLoopSeamlessly)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    int loopsChecked = 0;

    for (auto* name : instrumentNames)
        for (const auto& group : resolve (*description (name)).groups)
            for (const auto& sound : group)
            {
                const bool forward = sound.loopMode == "forward";
                if (! forward && sound.loopMode != "pingpong")
                    continue;

                for (const auto& data : sound.data)
                {
                    SCOPED_TRACE (data.filename.toStdString());
                    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (pack.getChildFile (data.filename)));
                    ASSERT_NE (reader, nullptr);
                    const int length = (int) reader->lengthInSamples;
                    juce::AudioBuffer<float> audio (1, length);
                    // Reads the left channel into one buffer channel; for a stereo file the right
                    // one is not compared.
                    reader->read (&audio, 0, length, 0, true, false);
                    const float* x = audio.getReadPointer (0);

                    // A loop set inside the file, its fade at most half of it.
                    ASSERT_GE (data.loopStart, 0);
                    ASSERT_LT (data.loopStart, data.loopEnd);
                    ASSERT_LT (data.loopEnd + 4, length);
                    // Without a given fade, 0.05 seconds is used: 2205 frames at 44100 Hz, 2400 at
                    // 48000 Hz.
                    const int fade = data.loopFade == -1 ? (int) (reader->sampleRate * 0.05) : data.loopFade;
                    EXPECT_GE (fade, 0);
                    EXPECT_LE (fade, (data.loopEnd - data.loopStart) / 2);

                    const float peak = audio.getMagnitude (data.loopStart, data.loopEnd - data.loopStart);
                    if (forward)
                    {
                        // The forward loop jumps back by this many frames just
                        // before the fade: what plays after the jump must be
                        // what would have played without it.
                        const int jump = data.loopEnd - fade - data.loopStart;
                        // The loop below reads up to x[loopStart + 64 + jump], so that index has
                        // to lie inside the file.
                        ASSERT_LT (data.loopStart + jump + 64, length);
                        float worst = 0.0f;
                        for (int i = data.loopStart; i <= data.loopStart + 64; ++i)
                            worst = juce::jmax (worst, std::abs (x[i] - x[i + jump]));
                        // Measured against the loop's own peak, so quiet samples face the same
                        // test as loud ones.
                        EXPECT_LT (worst, 0.01f * peak);
                    }

                    else
                    {
                        // A ping-pong loop turns at both ends, so its level
                        // must stay steady from one end to the other.
                        const int quarter = (data.loopEnd - data.loopStart) / 4;
                        // Compares the RMS level of the first and last quarter; they may differ by
                        // up to 1 dB, a ratio of about 1.12.
                        const float head = audio.getRMSLevel (0, data.loopStart, quarter);
                        const float tail = audio.getRMSLevel (0, data.loopEnd - quarter, quarter);
                        EXPECT_NEAR (juce::Decibels::gainToDecibels (tail / head), 0.0f, 1.0f);
                    }
                    ++loopsChecked;
                }
            }

    // Without this, a pack whose modes never matched would pass with nothing checked.
    EXPECT_GT (loopsChecked, 50);
}

TEST_F (ContentPackTest, EveryKeyAndVelocityOfAnInstrumentsRangePlaysOnceInEachGroup)
{
    struct Range { const char* instrument; int lowestNote, highestNote; };
    // Both ends are inclusive. The ranges are stated here and not read from the descriptions, so a
    // missing zone cannot shrink its own test.
    const Range ranges[] = {
        { "Typewriter", 36, 96 },        { "Computer Keyboard", 36, 99 }, { "MIDI Keyboard", 0, 127 },
        { "Marshal Kit", 35, 51 },       { "Micron Kit", 35, 51 },        { "Uppercut Kit", 35, 51 },
        { "Voltage Kit", 35, 51 },       { "Typewriter Bells", 0, 127 },  { "Typewriter Buzz", 0, 127 },
    };

    for (const auto& range : ranges)
    {
        SCOPED_TRACE (range.instrument);
        const auto instrument = resolve (*description (range.instrument));

        for (int note = range.lowestNote; note <= range.highestNote; ++note)
            for (int velocity = 1; velocity <= 127; ++velocity)
            {
                // MIDI velocities 1 to 127 map to values above 0 and up to exactly 1, which fits
                // the open lower and closed upper bound in matches; velocity 0 is left out because
                // MIDI reads it as note off.
                const float v = (float) velocity / 127.0f;
                int soundsWithData = 0;

                // Layers come from separate groups; within one group a note
                // meets at most one sound, so nothing doubles by mistake.
                for (const auto& group : instrument.groups)
                {
                    int matchesInGroup = 0;
                    for (const auto& sound : group)
                        if (sound.matches (note, v))
                        {
                            ++matchesInGroup;
                            // A sound without DATA matches but has nothing to play, so it counts
                            // towards the limit per group and not towards the sounds that are
                            // heard.
                            soundsWithData += sound.data.empty() ? 0 : 1;
                        }

                    ASSERT_LE (matchesInGroup, 1) << "note " << note << " velocity " << velocity;
                }

                ASSERT_GE (soundsWithData, 1) << "note " << note << " velocity " << velocity;
            }
    }
}

TEST_F (ContentPackTest, TheDescriptionsUseEveryFeatureOfTheFormat)
{
    std::set<juce::String> loopModes, sequenceModes, extensions;
    std::set<int> channelCounts;
    std::set<double> rates;
    bool globalEnvelope = false, ownEnvelope = false, velocityLayers = false, stealingOff = false, explicitFade = false;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    for (auto* name : instrumentNames)
    {
        auto patch = description (name);
        // With a default of true, an absent attribute does not count; the feature has to be
        // switched off explicitly.
        stealingOff |= ! patch->getChildByName ("SETTINGS")->getBoolAttribute ("VoiceStealingEnabled", true);

        for (const auto& group : resolve (*patch).groups)
            for (const auto& sound : group)
            {
                loopModes.insert (sound.loopMode);
                // A missing SequenceMode is counted as roundrobin. LoopMode has no such
                // substitute, so each sound must get one from some level, or the empty word would
                // make the sets differ below.
                sequenceModes.insert (sound.sequenceMode.isEmpty() ? "roundrobin" : sound.sequenceMode);
                (sound.globalAdsr ? globalEnvelope : ownEnvelope) = true;
                velocityLayers |= sound.minVelocity > 0.0f;

                for (const auto& data : sound.data)
                {
                    extensions.insert (pack.getChildFile (data.filename).getFileExtension());
                    explicitFade |= data.loopFade > 0;
                    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (pack.getChildFile (data.filename)));
                    ASSERT_NE (reader, nullptr);
                    channelCounts.insert ((int) reader->numChannels);
                    rates.insert (reader->sampleRate);
                }
            }
    }

    // Set equality works both ways: an unused word fails, and so does an unknown one.
    EXPECT_EQ (loopModes, loopModeWords);
    EXPECT_EQ (sequenceModes, sequenceModeWords);
    EXPECT_TRUE (globalEnvelope && ownEnvelope && velocityLayers && stealingOff && explicitFade);
    // The outer parentheses are needed: the macro would otherwise split its arguments at the
    // commas inside the braces.
    EXPECT_EQ (extensions, (std::set<juce::String> { ".wav", ".flac" }));
    EXPECT_EQ (channelCounts, (std::set<int> { 1, 2 }));
    EXPECT_EQ (rates, (std::set<double> { 44100.0, 48000.0 }));
}

TEST_F (ContentPackTest, TheManifestListsExactlyThePackFiles)
{
    auto lines = manifestLines (pack);
    ASSERT_FALSE (lines.isEmpty());
    EXPECT_TRUE (lines[lines.size() - 1].isEmpty()); // ends with a line break
    lines.removeEmptyStrings();

    auto sorted = lines;
    sorted.sort (false);
    auto unique = sorted;
    unique.removeDuplicates (false);
    // Removing duplicates keeps the sorted order, so the lists differ exactly when a name occurs
    // twice.
    EXPECT_EQ (unique, sorted) << "duplicate lines";

    auto files = filesBelow (pack);
    // The manifest does not list itself, so it is taken out of the files found on disk.
    files.removeString (ContentPack::manifestFileName);
    EXPECT_EQ (sorted, files);

    // Equal lists do not show that the descriptions point into the pack; this ties each
    // description and sample name to a manifest line.
    for (auto* name : instrumentNames)
    {
        EXPECT_TRUE (lines.contains (juce::String (name) + ".xml")) << name;
        for (const auto& group : resolve (*description (name)).groups)
            for (const auto& sound : group)
                for (const auto& data : sound.data)
                    EXPECT_TRUE (lines.contains (data.filename)) << data.filename;
    }

    EXPECT_TRUE (folderValidates (pack));
}

TEST_F (ContentPackTest, TheArchiveUnpacksIntoAValidSampleFolder)
{
    // Written beside the pack folder rather than in it, so the archive does not turn up among the
    // pack's files.
    const auto archive = temp->getChildFile (ContentPack::archiveFileName);
    ASSERT_TRUE (ContentPack::writeArchive (pack, archive).wasOk());

    juce::ZipFile zip (archive);
    auto lines = manifestLines (pack);
    lines.removeEmptyStrings();
    // The entries must be the manifest first and then the files in manifest order; nothing is
    // sorted before comparing.
    lines.insert (0, ContentPack::manifestFileName);
    juce::StringArray entries;
    for (int i = 0; i < zip.getNumEntries(); ++i)
        entries.add (zip.getEntry (i)->filename);
    EXPECT_EQ (entries, lines);

    // The archive's paths are relative to the sample folder it is unpacked into.
    const auto samples = temp->getChildFile ("unpacked/Sorvane Audio/Plinkora/Samples");
    ASSERT_TRUE (samples.createDirectory());
    ASSERT_TRUE (zip.uncompressTo (samples, true).wasOk());
    EXPECT_TRUE (folderValidates (samples));

    for (const auto& file : filesBelow (pack))
        EXPECT_TRUE (samples.getChildFile (file).hasIdenticalContentTo (pack.getChildFile (file))) << file;
}

TEST (ContentPack, TwoRunsWriteTheSameBytes)
{
    PlinkoraTest::ScopedTempFolder temp ("contentpack-runs");
    juce::File archives[2];
    for (int run = 0; run < 2; ++run)
    {
        // The runs use folders with different names, so a full path that slipped into the archive
        // would make the bytes differ.
        const auto folder = temp.getChildFile ("run" + juce::String (run));
        archives[run] = folder.getChildFile (ContentPack::archiveFileName);
        ASSERT_TRUE (ContentPack::writePack (folder.getChildFile ("pack")).wasOk());
        ASSERT_TRUE (ContentPack::writeArchive (folder.getChildFile ("pack"), archives[run]).wasOk());
    }

    // A size above one million bytes rules out two archives that are equal because they are nearly
    // empty.
    EXPECT_GT (archives[0].getSize(), 1000000);
    EXPECT_TRUE (archives[0].hasIdenticalContentTo (archives[1]));
}

//==============================================================================
TEST (ContentPackFailures, ReportBadFoldersAndManifestsWithoutWriting)
{
    PlinkoraTest::ScopedTempFolder temp ("contentpack-bad");
    // A file stands where a parent folder is needed, so the pack folder cannot be created below
    // it.
    const auto blocker = temp.getChildFile ("file");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));

    auto failed = ContentPack::writePack (blocker.getChildFile ("pack"));
    EXPECT_TRUE (failed.failed());
    EXPECT_TRUE (failed.getErrorMessage().contains ("Cannot create")) << failed.getErrorMessage();

    struct Case { const char* name; const char* manifest; const char* message; };
    // A null manifest means that none is written. In the second row the first file is present, so
    // the failure comes at the second line, and still no archive may remain.
    const Case cases[] = {
        { "no manifest", nullptr, "No MANIFEST.txt" },
        { "missing file", "present.wav\nabsent.wav\n", "Missing pack file: absent.wav" },
        { "path leaving the folder", "../outside.wav\n", "Missing pack file: ../outside.wav" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto folder = temp.getChildFile (c.name);
        ASSERT_TRUE (folder.createDirectory());
        folder.getChildFile ("present.wav").replaceWithText ("x");
        // The file exists, so "../outside.wav" has to be refused for leaving the folder, not for
        // being absent.
        temp.getChildFile ("outside.wav").replaceWithText ("x");
        if (c.manifest != nullptr)
            folder.getChildFile ("MANIFEST.txt").replaceWithText (c.manifest);

        const auto archive = temp.getChildFile (juce::String (c.name) + ".zip");
        const auto result = ContentPack::writeArchive (folder, archive);
        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().contains (c.message)) << result.getErrorMessage();
        EXPECT_FALSE (archive.exists());
    }
}
}
