#pragma once

#include <juce_core/juce_core.h>

/** The frames a FLAC file really decodes to. Its header's total may claim
    hours of audio that a few bytes never hold; the frames are counted by
    decoding the file (on the loader thread), stopping at `limit`. */
juce::int64 countDecodableFlacFrames (const juce::File& file, juce::int64 limit);
