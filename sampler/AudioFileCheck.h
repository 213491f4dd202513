#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** Checks of an audio file that keep the framework's readers away from
    input they mishandle. The WAV and AIFF readers allocate a metadata chunk
    at the length its header claims, parse a WAV's XML chunks without checking
    their text, and never finish reading frames larger than their work buffer.
    Run on the loader thread, before a reader is made or reads. */
namespace AudioFileCheck
{
/** The most channels a file may have: the sampler plays two of them, and a
    frame of this many 64-bit values still fits every reader's work buffer. */
constexpr unsigned int maxChannels = 64;

/** Empty when the file's structure may be handed to the framework's reader;
    otherwise the reason it may not, for a diagnostic line. A WAV (RIFF or
    RF64) or AIFF file must have every chunk but its audio data inside the
    file, and a WAV's XML chunks (iXML, axml) must hold text that the XML fence
    lets through (content/XmlFence.h). Other files pass. */
juce::String problemBeforeReading (const juce::File& file);

/** Empty when the reader's frames can be read and played; otherwise the
    reason: a channel count outside 1..maxChannels, or, for a WAV or AIFF
    file, a sample size that is not 8, 16, 24, 32 or 64 bits. */
juce::String problemWithFormat (const juce::AudioFormatReader& reader);
}
