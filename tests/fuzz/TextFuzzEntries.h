#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

/** The fuzzing entry points for what the plug-in reads as text or archives:
    host state, preset files, the content archive and the sample folder's
    manifest. Each hands the bytes to the plug-in's own code and then checks
    what must hold whatever the bytes were; it returns an empty string, or
    what did not hold.

    The fuzz targets (tests/fuzz/<Kind>Fuzzer.cpp) and the ordinary test
    suite (the seed corpora and every case found) call the same functions.
    Each keeps what it builds (a processor, folders) for the whole process, so
    an input costs only its own work. Message thread. */
namespace PlinkoraFuzz
{
    /** setStateInformation with the bytes as the host's block; then every
        parameter is finite and inside its range. */
    juce::String hostState (const uint8_t* data, size_t size);

    /** The bytes as a user preset file, loaded by name; then every parameter
        is finite and inside its range. */
    juce::String presetFile (const uint8_t* data, size_t size);

    /** The bytes as the downloaded content archive, unpacked into an empty
        sample folder; nothing may appear outside that folder, and a
        successful unpack leaves every file entry at its size. */
    juce::String contentArchive (const uint8_t* data, size_t size);

    /** The bytes as the sample folder's manifest, checked against a folder
        holding a few files; a manifest with a zero byte never passes. */
    juce::String manifest (const uint8_t* data, size_t size);

    /** For the fuzz targets, once at start: the process's home and data
        folders in a temporary folder of its own, and a message manager. */
    void initialiseForFuzzing();

    /** Deletes what the entries made (the processor, the folders); the test
        suite calls it before the framework shuts down. */
    void release();

    /** For the fuzz targets: aborts with the problem on standard error, so
        that the fuzzer records the input. */
    int abortOnProblem (const juce::String& problem);
}
