#pragma once

#include <juce_core/juce_core.h>

namespace PlinkoraTest
{
/** Points HOME (and the XDG folders) at a fresh temporary folder for the
    lifetime of the object, so that no test touches the real user's files.
    The previous values come back and the folder is deleted afterwards. */
class ScopedTestHome
{
public:
    ScopedTestHome();
    ~ScopedTestHome();

    const juce::File& getHome() const noexcept { return home; }

    /** All files and folders below the home folder, hidden ones (such as
        ".local") included, relative to it. */
    juce::StringArray listContents() const;

private:
    juce::File home;
    juce::StringArray savedNames;
    juce::StringArray savedValues;
    juce::Array<bool> wasSet;

    JUCE_DECLARE_NON_COPYABLE (ScopedTestHome)
};

/** A temporary folder that is deleted with the object. */
class ScopedTempFolder
{
public:
    explicit ScopedTempFolder (const juce::String& prefix = "plinkora");
    ~ScopedTempFolder();

    const juce::File& getFolder() const noexcept { return folder; }
    juce::File getChildFile (const juce::String& path) const { return folder.getChildFile (path); }

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (ScopedTempFolder)
};
}
