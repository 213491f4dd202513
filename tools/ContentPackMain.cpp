// Writes the demo sample content: the nine instruments' descriptions, their
// synthesised audio files and MANIFEST.txt into <output>/PlinkoraSamples,
// and the same files zipped as <output>/PlinkoraSamples.zip.

#include "contentpack/ContentPack.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "Usage: " << (argc > 0 ? argv[0] : "PlinkoraContentPack") << " <output folder>\n";
        return 2;
    }

    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (juce::CharPointer_UTF8 (argv[1])));
    const auto packFolder = output.getChildFile ("PlinkoraSamples");
    const auto archive = output.getChildFile (ContentPack::archiveFileName);

    // Start from an empty pack folder so that it holds exactly the pack.
    if (packFolder.exists() && ! packFolder.deleteRecursively())
    {
        std::cerr << "Cannot clear " << packFolder.getFullPathName() << "\n";
        return 1;
    }

    auto result = ContentPack::writePack (packFolder);
    if (result.wasOk())
        result = ContentPack::writeArchive (packFolder, archive);

    if (result.failed())
    {
        std::cerr << result.getErrorMessage() << "\n";
        return 1;
    }

    std::cout << "Wrote " << packFolder.getFullPathName() << "\n"
              << "Wrote " << archive.getFullPathName() << " (" << archive.getSize() << " bytes)\n";
    return 0;
}
