/*
 * Counts a FLAC file's audio by decoding it and discarding the samples. The decoder calls
 * countFrames for each decoded block, and the total travels in a Count on the caller's stack.
 */
#include "sampler/FlacFrameCount.h"

#include <FLAC/stream_decoder.h>

namespace
{
    struct Count
    {
        juce::int64 frames = 0;
        juce::int64 limit = 0;
    };

    FLAC__StreamDecoderWriteStatus countFrames (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                const FLAC__int32* const[], void* clientData)
    {
        auto& count = *static_cast<Count*> (clientData);
        // The block size is per channel, so a stereo sample pair counts once.
        count.frames += (juce::int64) frame->header.blocksize;

        return count.frames >= count.limit ? FLAC__STREAM_DECODER_WRITE_STATUS_ABORT
                                           : FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    // A damaged frame is skipped: the decoder searches for the next one.
    void ignoreError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}
}

juce::int64 countDecodableFlacFrames (const juce::File& file, juce::int64 limit)
{
    if (limit <= 0)
        return 0;

    auto* decoder = FLAC__stream_decoder_new();
    if (decoder == nullptr)
        return 0;

    Count count;
    count.limit = limit;

    if (FLAC__stream_decoder_init_file (decoder, file.getFullPathName().toRawUTF8(), countFrames, nullptr, ignoreError, &count)
            == FLAC__STREAM_DECODER_INIT_STATUS_OK)
    {
        FLAC__stream_decoder_process_until_end_of_stream (decoder);
        FLAC__stream_decoder_finish (decoder);
    }

    // The decoder is deleted even when opening failed; the count is then still 0.
    FLAC__stream_decoder_delete (decoder);
    // Whole blocks can overshoot: with a limit of 10000 and blocks of 4096, counting stops at
    // 12288 and 10000 is returned.
    return juce::jmin (count.frames, limit);
}
