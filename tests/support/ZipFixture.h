#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace PlinkoraTest
{
/** One zip entry: its stored path and its text content. */
using ZipEntryText = std::pair<juce::String, juce::String>;

/** A zip archive, in memory, holding the given entries in order. */
juce::MemoryBlock makeZip (const std::vector<ZipEntryText>& entries);

/** Adds a symbolic-link entry pointing at linkTarget (which must exist)
    to the given entries; the link itself is made in a temporary folder. */
juce::MemoryBlock makeZipWithLink (const std::vector<ZipEntryText>& entries,
                                   const juce::String& linkPath, const juce::File& linkTarget);

/** A manifest listing every entry that is a file, one per line. */
juce::String manifestFor (const std::vector<ZipEntryText>& entries);

/** The smallest content archive's entries that validate: a manifest, one
    description and one sample file in a folder of its own. */
const std::vector<ZipEntryText>& smallContentEntries();
}
