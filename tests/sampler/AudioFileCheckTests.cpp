/*
 * Builds small WAVE and AIFF files in memory, intact or damaged in one chosen way, and loads each
 * through a SamplerLoader to see whether its sample is kept or skipped with a diagnostic. A table
 * row pairs a file's bytes with the text its diagnostic must hold, or with null if the sample must
 * load. The two builders share one chunk writer, which can claim a length the body does not have.
 * Each row gets its own folder, instrument and loader, and output is captured only from the load
 * on.
 */
#include <gtest/gtest.h>

#include "sampler/AudioFileCheck.h"
#include "sampler/SamplerLoader.h"
#include "support/InstrumentFixture.h"
#include "support/OutputCapture.h"
#include "support/TestHome.h"

using namespace PlinkoraTest;

namespace
{
struct Chunk
{
    // Exactly four characters go into the file, so a shorter id needs its trailing space, as in
    // "cue ".
    const char* id;
    juce::MemoryBlock body;
    juce::int64 claimedLength = -1;     // the length its header claims; -1: its body's
};

// The terminating zero is left out, so a chunk can end in the middle of a token: "<a>&#x4" gives 7
// bytes, with the reference cut right after its digit.
juce::MemoryBlock text (const char* s)
{
    return juce::MemoryBlock (s, std::strlen (s));
}

/** Each chunk: its id, its claimed length in the file's byte order, its body and a pad byte to an even size. */
void writeChunks (juce::MemoryOutputStream& out, const std::vector<Chunk>& chunks, bool bigEndian)
{
    for (const auto& c : chunks)
    {
        // The cast goes through uint32 because a claim such as 0xac000000 does not fit a signed
        // int, and its bit pattern must reach the file unchanged. Only a negative claimedLength
        // falls back on the body's size; 0 is a claim too.
        const auto length = (int) (juce::uint32) (c.claimedLength >= 0 ? c.claimedLength : (juce::int64) c.body.getSize());
        out.write (c.id, 4);
        if (bigEndian)
            out.writeIntBigEndian (length);
        else
            out.writeInt (length);
        out.write (c.body.getData(), c.body.getSize());
        // The padding follows the body really written, not the claimed length, and is not counted
        // in that length. The 3-byte body "<a\xfa" takes 4 bytes in the file.
        if (c.body.getSize() % 2 != 0)
            out.writeByte (0);
    }
}

/** A little-endian RIFF WAVE file: a PCM "fmt " chunk, the given chunks, then
    a data chunk of `numFrames` silent frames. */
juce::MemoryBlock wavFile (int numChannels, int bitsPerSample, const std::vector<Chunk>& chunks, int numFrames = 64)
{
    juce::MemoryOutputStream body;
    body.write ("WAVE", 4);
    body.write ("fmt ", 4);
    body.writeInt (16);
    body.writeShort (1);
    body.writeShort ((short) numChannels);
    body.writeInt (44100);
    // Integer division rounds down, so 12-bit mono gets frames of 1 byte; the minimum of 1 keeps
    // the frame size above zero for depths below 8 bits.
    const auto bytesPerFrame = numChannels * juce::jmax (1, bitsPerSample / 8);
    body.writeInt (44100 * bytesPerFrame);
    body.writeShort ((short) bytesPerFrame);
    body.writeShort ((short) bitsPerSample);

    writeChunks (body, chunks, false);

    body.write ("data", 4);
    body.writeInt (numFrames * bytesPerFrame);
    body.writeRepeatedByte (0, (size_t) (numFrames * bytesPerFrame));

    juce::MemoryOutputStream file;
    file.write ("RIFF", 4);
    file.writeInt ((int) body.getDataSize());
    file << body.getMemoryBlock();
    return file.getMemoryBlock();
}

/** A big-endian AIFF file: COMM, the given chunks, then SSND with silent frames. */
juce::MemoryBlock aiffFile (int numChannels, int bitsPerSample, const std::vector<Chunk>& chunks, int numFrames = 64)
{
    juce::MemoryOutputStream body;
    body.write ("AIFF", 4);
    body.write ("COMM", 4);
    // COMM holds 18 bytes: 2 for the channels, 4 for the frames, 2 for the sample size and 10 for
    // the rate, which AIFF stores as an 80-bit extended float and which is therefore written as
    // raw bytes.
    body.writeIntBigEndian (18);
    body.writeShortBigEndian ((short) numChannels);
    body.writeIntBigEndian (numFrames);
    body.writeShortBigEndian ((short) bitsPerSample);
    const unsigned char rate44100[10] = { 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 };
    body.write (rate44100, 10);

    writeChunks (body, chunks, true);

    const auto dataBytes = numFrames * numChannels * (bitsPerSample / 8);
    body.write ("SSND", 4);
    // The 8 extra bytes are the offset and block size fields, both zero, which stand before the
    // frames and count in the SSND length.
    body.writeIntBigEndian (dataBytes + 8);
    body.writeIntBigEndian (0);
    body.writeIntBigEndian (0);
    body.writeRepeatedByte (0, (size_t) dataBytes);

    juce::MemoryOutputStream file;
    file.write ("FORM", 4);
    file.writeIntBigEndian ((int) body.getDataSize());
    file << body.getMemoryBlock();
    return file.getMemoryBlock();
}
}

TEST (AudioFileCheck, DamagedFilesAreSkippedWithADiagnosticBeforeTheFrameworkReadsThem)
{
    const Chunk hugeSmpl { "smpl", juce::MemoryBlock (36, true), 0xac000000 };

    struct Case
    {
        const char* name;
        const char* fileName;
        juce::MemoryBlock bytes;
        const char* diagnostic;     // nullptr: the file loads
    };

    // Two rows patch a finished file. In late.wav the RIFF length becomes 35, so the header's end
    // falls at byte 43, while the iXML chunk starts at 36 and its text at 44. In short.wav the 64
    // mono 16-bit frames fill the last 128 bytes, so the 4 bytes before them are the data length;
    // setting its two low bytes to 0xff turns 128 into 65535, and the sample must still load.
    const Case cases[] = {
        { "a smpl chunk claiming 2.9 GB", "smpl.wav", wavFile (1, 16, { hugeSmpl }), "'smpl' chunk claims 2885681152 bytes" },
        { "a cue chunk claiming more than the file", "cue.wav", wavFile (1, 16, { { "cue ", juce::MemoryBlock (28, true), 100000 } }), "'cue ' chunk claims" },
        { "a LIST chunk claiming more than the file", "list.wav", wavFile (2, 24, { { "LIST", text ("INFOINAM"), 0x7fffffff } }), "'LIST' chunk claims" },
        { "an AIFF INST chunk claiming 2 GB", "inst.aif", aiffFile (1, 16, { { "INST", juce::MemoryBlock (20, true), 0x80000000 } }), "'INST' chunk claims" },
        { "an iXML chunk of malformed UTF-8", "utf8.wav", wavFile (1, 16, { { "iXML", text ("<a\xfa") } }), "iXML chunk: the text is not valid UTF-8" },
        { "an axml chunk of a cut UTF-8 sequence", "axml.wav", wavFile (1, 16, { { "axml", text ("<a>\xe2\x82</a>") } }), "axml chunk: the text is not valid UTF-8" },
        { "an iXML processing instruction inside an element", "pi.wav", wavFile (1, 16, { { "iXML", text ("<a><?1s?>e=1") } }), "processing instruction" },
        { "an iXML chunk starting before the RIFF header's end and reaching past it", "late.wav",
          [] { auto b = wavFile (1, 16, { { "iXML", text ("<a\xfa") } }); b[4] = 35; b[5] = b[6] = b[7] = 0; return b; }(),
          "iXML chunk: the text is not valid UTF-8" },
        { "an iXML reference beyond Unicode", "ref.wav", wavFile (1, 16, { { "iXML", text ("<a>&#XCCCCCCCC;</a>") } }), "character reference" },
        { "an iXML decimal reference beyond Unicode", "dec.wav", wavFile (1, 16, { { "iXML", text ("<a>&#99999999999;</a>") } }), "character reference" },
        { "an iXML hexadecimal reference cut by the chunk's end", "cut.wav", wavFile (1, 16, { { "iXML", text ("<a>&#x4") } }), "character reference" },
        { "an iXML reference to a surrogate", "sur.wav", wavFile (1, 16, { { "iXML", text ("<a>&#xD800;</a>") } }), "character reference" },
        { "valid iXML references", "refs.wav", wavFile (1, 16, { { "iXML", text ("<a>&#65;&#x10FFFF;&amp;</a>") } }), nullptr },
        { "2000 channels of 24 bits", "wide.wav", wavFile (2000, 24, {}, 2), "2000 channels" },
        { "12-bit samples", "odd.wav", wavFile (1, 12, {}), "12-bit samples" },
        { "an AIFF of 300 channels", "wide.aif", aiffFile (300, 16, {}, 2), "300 channels" },
        { "a valid iXML chunk", "ixml.wav", wavFile (1, 16, { { "iXML", text ("<?xml version=\"1.0\"?><BWFXML><NOTE>take 1</NOTE></BWFXML>") } }), nullptr },
        { "a data chunk claiming more than the file", "short.wav",
          [] { auto b = wavFile (1, 16, {}); b[b.getSize() - 128 - 4] = (char) 0xff; b[b.getSize() - 128 - 3] = (char) 0xff; return b; }(), nullptr },
        { "six channels of 32 bits", "six.wav", wavFile (6, 32, {}), nullptr },
        { "an AIFF with a small INST chunk", "ok.aif", aiffFile (2, 24, { { "INST", juce::MemoryBlock (20, true) } }), nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScopedTempFolder temp;
        InstrumentFolder folder (temp.getChildFile ("Samples"));
        const auto audio = folder.addFile (c.fileName, c.bytes);
        const auto description = folder.addDescription ("Test.xml", *DescriptionBuilder().sample ("", { juce::String ("Filename=\"") + c.fileName + "\"" }).build());

        juce::MPEInstrument instrument;
        SamplerLoader loader (instrument);
        ScopedOutputCapture output;
        // A bad sample does not fail the load: the description is still accepted, and its sound
        // stays in place with an empty sample list.
        ASSERT_TRUE (loader.LoadFromFile (description));
        const auto& samples = loader.sampler.groups.at (0)->sounds.at (0)->samples;

        if (c.diagnostic == nullptr)
        {
            EXPECT_EQ (samples.size(), 1u);
            EXPECT_FALSE (output.contains ("skipped")) << output.getLines().joinIntoString ("|");
        }
        else
        {
            EXPECT_EQ (samples.size(), 0u);
            EXPECT_EQ (output.getLines().size(), 1) << output.getLines().joinIntoString ("|");
            if (output.getLines().size() != 1)
                continue;
            EXPECT_TRUE (output.contains (c.diagnostic)) << output.getLines()[0];
            EXPECT_TRUE (output.getLines()[0].endsWith (audio.getFullPathName())) << output.getLines()[0];
        }
    }
}
