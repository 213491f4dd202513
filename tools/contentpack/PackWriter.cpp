/*
 * Turns synthesised signals into WAV or FLAC files and attribute lists into XML, below one pack
 * folder. An InstrumentDescription is filled from the top down, each returned element serving as
 * parent for the next call, and is then handed to writeDescription. Both write methods go through
 * prepareTarget, which reads and sets the shared result, so after one failure later calls touch no
 * file and the first message survives.
 */
#include "contentpack/PackWriter.h"

namespace ContentPack
{
juce::String noteName (int midiNote)
{
    // Integer division counts whole octaves up from note 0: 59 / 12 - 2 gives 2, so "B2", and 61
    // gives 3, so "C#3".
    return juce::MidiMessage::getMidiNoteName (midiNote, true, false, 0) + juce::String (midiNote / 12 - 2);
}

juce::String number (double value)
{
    auto text = juce::String (value, 6);

    // Six decimals are trimmed back: 0.025000 becomes 0.025, and 1.000000 becomes 1. Without a
    // point, the zeros of a number such as 100 would be lost.
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

    // A tiny negative value such as -0.0000001 is rounded and trimmed to "-0".
    return text == "-0" ? juce::String ("0") : text;
}

//==============================================================================
namespace
{
    void setAttributes (juce::XmlElement& element, const Attributes& attributes)
    {
        for (const auto& [name, value] : attributes)
            element.setAttribute (name, value);
    }

    juce::XmlElement& addChild (juce::XmlElement& parent, const char* tag, const Attributes& attributes)
    {
        auto* child = parent.createNewChildElement (tag);
        setAttributes (*child, attributes);
        return *child;
    }
}

InstrumentDescription::InstrumentDescription (int numVoices, bool voiceStealing, const Attributes& groupDefaults)
{
    addChild (patch, "SETTINGS", { { "NumVoices", juce::String (numVoices) },
                                   { "VoiceStealingEnabled", voiceStealing ? "true" : "false" } });
    // Points into patch, which owns the element.
    groups = &addChild (patch, "GROUPS", groupDefaults);
}

juce::XmlElement& InstrumentDescription::addGroup (const Attributes& attributes)
{
    return addChild (*groups, "GROUP", attributes);
}

juce::XmlElement& InstrumentDescription::addSample (juce::XmlElement& group, const Attributes& attributes)
{
    return addChild (group, "SAMPLE", attributes);
}

juce::XmlElement& InstrumentDescription::addData (juce::XmlElement& sample, const Attributes& attributes)
{
    return addChild (sample, "DATA", attributes);
}

//==============================================================================
PackWriter::PackWriter (const juce::File& packFolder)
    : folder (packFolder)
{
}

bool PackWriter::prepareTarget (const juce::String& relativePath, juce::File& target)
{
    if (result.failed())
        return false;

    target = folder.getChildFile (relativePath);

    // getChildFile resolves ".." and accepts absolute paths, so the place is checked before
    // anything is created or deleted. An old file must go first because FileOutputStream would
    // append to it.
    if (! target.isAChildOf (folder))
        result = juce::Result::fail ("Path outside the pack folder: " + relativePath);
    else if (! target.getParentDirectory().createDirectory())
        result = juce::Result::fail ("Cannot create folder " + target.getParentDirectory().getFullPathName());
    else if (target.exists() && ! target.deleteFile())
        result = juce::Result::fail ("Cannot replace " + target.getFullPathName());

    return result.wasOk();
}

juce::String PackWriter::writeAudio (const juce::String& relativePath, const std::vector<Synthesis::Signal>& channels,
                                     AudioFileType type)
{
    juce::File target;

    if (channels.empty() || ! prepareTarget (relativePath, target))
    {
        // When prepareTarget failed, its message is already in result and must not be replaced.
        if (result.wasOk())
            result = juce::Result::fail ("No audio for " + relativePath);
        return relativePath;
    }

    // The longest channel sets the length; shorter ones end in the silence left by clear().
    int length = 0;
    for (const auto& channel : channels)
        length = juce::jmax (length, channel.size());

    juce::AudioBuffer<float> buffer ((int) channels.size(), length);
    buffer.clear();
    for (int c = 0; c < (int) channels.size(); ++c)
        buffer.copyFrom (c, 0, channels[(size_t) c].samples.data(), channels[(size_t) c].size());

    const double rate = channels.front().sampleRate;
    auto stream = std::make_unique<juce::FileOutputStream> (target);
    std::unique_ptr<juce::AudioFormatWriter> writer;

    if (stream->openedOk())
    {
        if (type == AudioFileType::flac24)
            writer.reset (juce::FlacAudioFormat().createWriterFor (stream.get(), rate, (unsigned int) buffer.getNumChannels(), 24, {}, 5));
        else
            writer.reset (juce::WavAudioFormat().createWriterFor (stream.get(), rate, (unsigned int) buffer.getNumChannels(), 16, {}, 0));

        // Release only on success: without a writer, the unique_ptr still has to delete the
        // stream.
        if (writer != nullptr)
            stream.release(); // the writer owns the stream now
    }

    if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (buffer, 0, length))
        result = juce::Result::fail ("Cannot write " + target.getFullPathName());

    // Destroying the writer completes the header and closes the file before the method returns.
    writer.reset();
    written.add (relativePath);
    return relativePath;
}

void PackWriter::writeDescription (const juce::String& instrumentName, const InstrumentDescription& description)
{
    const auto relativePath = instrumentName + ".xml";
    juce::File target;

    if (! prepareTarget (relativePath, target))
        return;

    // A fixed line ending gives the same text on every platform, and the wide wrap limit keeps an
    // element's attributes together on one line.
    juce::XmlElement::TextFormat format;
    format.lineWrapLength = 1000;
    format.newLineChars = "\n";

    if (! description.getPatch().writeTo (target, format))
        result = juce::Result::fail ("Cannot write " + target.getFullPathName());

    written.add (relativePath);
}
}
