#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace PlinkoraTest
{
/** Writes an instrument's sample folder for tests: descriptions, audio files
    of exact content, and a "MANIFEST.txt" naming every file written, so that
    an instrument can be loaded (and a folder validated) from real files
    without any downloaded content. Paths are relative to the folder. */
class InstrumentFolder
{
public:
    /** Creates the folder if needed. */
    explicit InstrumentFolder (const juce::File& folder);

    const juce::File& getFolder() const noexcept { return folder; }
    juce::File getFile (const juce::String& relativePath) const { return folder.getChildFile (relativePath); }

    /** Writes a WAV file (32-bit float by default, so it reads back exactly). */
    juce::File addWav (const juce::String& relativePath, const juce::AudioBuffer<float>& content,
                       double sampleRate = 44100.0, int bitsPerSample = 32);

    /** Writes an audio file in any of the framework's formats (AIFF, FLAC, Ogg Vorbis ...). */
    juce::File addAudio (const juce::String& relativePath, const juce::AudioBuffer<float>& content, double sampleRate,
                         juce::AudioFormat& format, int bitsPerSample, int qualityOptionIndex = 0);

    /** Writes a file of any bytes: an empty file, a text file named ".wav" ... */
    juce::File addFile (const juce::String& relativePath, const juce::MemoryBlock& bytes);
    juce::File addTextFile (const juce::String& relativePath, const juce::String& text);

    /** Writes a description (the PATCH element) as an XML file. */
    juce::File addDescription (const juce::String& relativePath, const juce::XmlElement& patch);

    /** Writes "MANIFEST.txt": every file added so far, one per line, each line
        ended by a line feed. Returns the manifest file. */
    juce::File writeManifest() const;

    /** Every file added so far, relative to the folder, in the order added. */
    const juce::StringArray& getFiles() const noexcept { return files; }

private:
    juce::File remember (const juce::String& relativePath);

    juce::File folder;
    juce::StringArray files;
};

/** Builds a description in memory. Attributes are given as a string of XML
    attributes, e.g. `R"(NumVoices="8")"`, so that tests read like the file. */
class DescriptionBuilder
{
public:
    DescriptionBuilder();

    /** Attributes of SETTINGS, e.g. `NumVoices="8" VoiceStealingEnabled="0"`. */
    DescriptionBuilder& settings (const juce::String& attributes);

    /** Attributes of GROUPS. */
    DescriptionBuilder& groups (const juce::String& attributes);

    /** Starts a new GROUP; the following samples go into it. */
    DescriptionBuilder& group (const juce::String& attributes = {});

    /** Adds a SAMPLE to the last group (a group is started if there is none),
        with one DATA element per entry of `data`. */
    DescriptionBuilder& sample (const juce::String& attributes, const juce::StringArray& data = {});

    /** Leaves out SETTINGS or GROUPS, to describe broken instruments. */
    DescriptionBuilder& withoutSettings();
    DescriptionBuilder& withoutGroups();

    std::unique_ptr<juce::XmlElement> build (const juce::String& rootTag = "PATCH") const;

private:
    struct Sample { juce::String attributes; juce::StringArray data; };
    struct Group { juce::String attributes; std::vector<Sample> samples; };

    juce::String settingsAttributes, groupsAttributes;
    bool hasSettings = true, hasGroups = true;
    std::vector<Group> groupList;
};

/** What the standard test instrument holds, so that a test can predict
    what it hears. */
struct TestInstrument
{
    static constexpr double fileSampleRate = 44100.0;
    static constexpr int numFrames = 22050;      // half a second
    static constexpr int rootNote = 69;          // "A3", 440 Hz
    static constexpr float gain = 0.5f;
    static constexpr int numVoices = 8;
    static constexpr double release = 0.01;

    juce::File description;                      // the description file
    juce::File audioFile;                        // "tones/ramp.wav"
    juce::AudioBuffer<float> content;            // what the audio file holds (mono)

    /** Frame i of the file: a slow ramp, which four-point interpolation
        reproduces exactly at any position. */
    static float frame (double i) { return (float) (i / 65536.0); }
};

/** Writes the standard test instrument into `folder` and its manifest: one
    group, one sound over every note and velocity with attack 0, decay 0,
    sustain 1 and release 0.01 s, playing "tones/ramp.wav" once with root A3
    and gain 0.5; NumVoices 8. The description's file name is free, so later
    tests can write it under an instrument's name ("Typewriter.xml" ...). */
TestInstrument writeTestInstrument (InstrumentFolder& folder, const juce::String& descriptionName = "Test.xml");
}
