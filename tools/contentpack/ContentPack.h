#pragma once

#include <juce_core/juce_core.h>

/** The demo sample content: the nine instruments, synthesised.

    `writePack` fills a folder exactly as the plug-in's sample folder holds
    it: one "<instrument>.xml" description per instrument beside the audio
    files it names (in a subfolder per instrument), and "MANIFEST.txt" listing
    every one of those files. `writeArchive` zips that folder's content, with
    paths relative to it, as the archive the plug-in downloads and unpacks
    into its sample folder.

    Both are deterministic: the same code writes the same bytes every time
    (fixed seeds, fixed entry order and fixed archive timestamps). */
namespace ContentPack
{
extern const char* const manifestFileName; // "MANIFEST.txt"
extern const char* const archiveFileName;  // "PlinkoraSamples.zip"

/** The nine instruments, in the order of the plug-in's instrument list. */
juce::StringArray getInstrumentNames();

/** Writes every description, every audio file and the manifest into the
    folder, creating it when needed. Files already there with the same names
    are replaced; others are left alone and not listed. */
juce::Result writePack (const juce::File& folder);

/** Zips "MANIFEST.txt" and every file it lists, in manifest order, into the
    archive file (replaced if it exists). */
juce::Result writeArchive (const juce::File& packFolder, const juce::File& archive);
}
