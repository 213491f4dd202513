#pragma once

#include <cstddef>
#include <cstdint>

/** The fuzz entry points for the sampler's inputs. Each takes any bytes,
    must never crash, hang or leak, and aborts (through a failed check) when
    the sampler's own promises break. The libFuzzer targets and the ordinary
    test suite (seed corpora and found cases) call the same functions.
    Deliberately free of framework headers: a fuzz target includes only this. */
namespace PlinkoraFuzz
{
/** The bytes as an instrument description, loaded by the sample loader from
    a temporary instrument folder that also holds a few small audio files. */
void loadDescription (const std::uint8_t* data, std::size_t size);

/** The bytes as an audio file (the first byte picks the file's extension:
    .wav, .aif, .flac or .ogg), loaded by the sample loader through a
    description naming it; a note of it is then played. Every loaded sample
    must be finite and bounded, and the output finite. */
void loadAudioFile (const std::uint8_t* data, std::size_t size);

/** The bytes as a MIDI stream, played by the sampler over a fixture
    instrument with every loop mode. The output must stay finite, and after
    All Sound Off every voice must be free. */
void playMidi (const std::uint8_t* data, std::size_t size);
}
