#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/** Makes readers for one audio source on demand. */
class AudioFormatReaderFactory
{
public:
    virtual ~AudioFormatReaderFactory() = default;

    /** A new reader open on the source, or nullptr when no registered format opens it. */
    virtual std::unique_ptr<juce::AudioFormatReader> make (juce::AudioFormatManager& manager) const = 0;

    virtual std::unique_ptr<AudioFormatReaderFactory> clone() const = 0;
};

/** Makes readers for an audio file on disk. */
class FileAudioFormatReaderFactory : public AudioFormatReaderFactory
{
public:
    explicit FileAudioFormatReaderFactory (const juce::File& f) : file (f) {}

    std::unique_ptr<juce::AudioFormatReader> make (juce::AudioFormatManager& manager) const override
    {
        return std::unique_ptr<juce::AudioFormatReader> (manager.createReaderFor (file));
    }

    std::unique_ptr<AudioFormatReaderFactory> clone() const override
    {
        return std::make_unique<FileAudioFormatReaderFactory> (file);
    }

private:
    juce::File file;
};
