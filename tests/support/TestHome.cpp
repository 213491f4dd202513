/*
 * Gives tests temporary folders and redirects the home folder through environment variables. These
 * belong to the whole process, so nested ScopedTestHome objects must end in reverse order to
 * restore the right values.
 */
#include "support/TestHome.h"

#include <cstdlib>

namespace PlinkoraTest
{
namespace
{
    const char* const variables[] = { "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                      "XDG_DOCUMENTS_DIR" };

    juce::File makeUniqueTempFolder (const juce::String& prefix)
    {
        auto base = juce::File::getSpecialLocation (juce::File::tempDirectory);
        // The random part keeps test processes running side by side apart.
        auto folder = base.getNonexistentChildFile (prefix + "-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()), {}, false);
        folder.createDirectory();
        return folder;
    }
}

ScopedTestHome::ScopedTestHome()
{
    home = makeUniqueTempFolder ("plinkora-home");

    for (auto* name : variables)
    {
        const char* value = std::getenv (name);
        savedNames.add (name);
        savedValues.add (value != nullptr ? juce::String (value) : juce::String());
        // Kept separately because an unset variable and one set to an empty text both save an
        // empty string, yet are restored differently.
        wasSet.add (value != nullptr);
    }

    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    // The XDG variables take precedence over the defaults below HOME, so a value left in place
    // would lead out of the temporary folder.
    for (auto* name : variables)
        if (juce::String (name) != "HOME")
            unsetenv (name);
}

ScopedTestHome::~ScopedTestHome()
{
    for (int i = 0; i < savedNames.size(); ++i)
    {
        if (wasSet[i])
            setenv (savedNames[i].toRawUTF8(), savedValues[i].toRawUTF8(), 1);
        else
            unsetenv (savedNames[i].toRawUTF8());
    }

    home.deleteRecursively();
}

juce::StringArray ScopedTestHome::listContents() const
{
    juce::StringArray result;
    for (const auto& entry : juce::RangedDirectoryIterator (home, true, "*", juce::File::findFilesAndDirectories))
        result.add (entry.getFile().getRelativePathFrom (home));
    // Directory iteration has no fixed order; the case-sensitive sort makes the list comparable.
    result.sort (false);
    return result;
}

ScopedTempFolder::ScopedTempFolder (const juce::String& prefix)
    : folder (makeUniqueTempFolder (prefix))
{
}

ScopedTempFolder::~ScopedTempFolder()
{
    folder.deleteRecursively();
}
}
