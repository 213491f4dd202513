#pragma once

#include "contentpack/Synthesis.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace ContentPack
{
/** The note name of a MIDI note as instrument descriptions write it:
    middle C (60) is "C3", 0 is "C-2", sharps only ("F#1"). */
juce::String noteName (int midiNote);

/** A compact decimal text for an attribute value: "0.6", "1", "0.025". */
juce::String number (double value);

/** Attribute names and values, written in this order. */
using Attributes = std::vector<std::pair<juce::String, juce::String>>;

/** Builds one instrument description: a `PATCH` root with its `SETTINGS`
    and `GROUPS` elements, and groups, samples and data below them. */
class InstrumentDescription
{
public:
    InstrumentDescription (int numVoices, bool voiceStealing, const Attributes& groupDefaults);

    juce::XmlElement& addGroup (const Attributes& attributes);
    static juce::XmlElement& addSample (juce::XmlElement& group, const Attributes& attributes);
    static juce::XmlElement& addData (juce::XmlElement& sample, const Attributes& attributes);

    const juce::XmlElement& getPatch() const noexcept { return patch; }

private:
    juce::XmlElement patch { "PATCH" };
    juce::XmlElement* groups = nullptr;
};

enum class AudioFileType
{
    wav16,   // 16-bit PCM WAV
    flac24   // 24-bit FLAC
};

/** Writes the files of an instrument into the pack folder and keeps the
    relative path of each, in the order written, for the manifest. The first
    failure is kept; later writes are skipped. */
class PackWriter
{
public:
    explicit PackWriter (const juce::File& packFolder);

    /** Writes the channels (one or two signals of one rate and length) as an
        audio file at the given path relative to the pack folder, which must
        end in the type's extension. Returns the path. */
    juce::String writeAudio (const juce::String& relativePath, const std::vector<Synthesis::Signal>& channels,
                             AudioFileType type = AudioFileType::wav16);

    /** Writes "<instrumentName>.xml". */
    void writeDescription (const juce::String& instrumentName, const InstrumentDescription& description);

    const juce::StringArray& getWrittenFiles() const noexcept { return written; }
    const juce::Result& getResult() const noexcept { return result; }

private:
    juce::File folder;
    juce::StringArray written;
    juce::Result result = juce::Result::ok();

    bool prepareTarget (const juce::String& relativePath, juce::File& target);
};
}
