/*
 * Runs SampleDownloader against temporary folders and checks where it looks, what it creates, what
 * it prints and what validateFiles answers. The constructor works out sampleDirectory without
 * touching the disk; the first check creates the folder if need be and reads MANIFEST.txt, and its
 * result is kept until a forced check. The printed lines are compared as well as the result, so a
 * change of wording fails here too.
 */
#include <gtest/gtest.h>

#include "content/SampleDownloader.h"
#include "support/JucePrinters.h"
#include "support/StdoutCapture.h"
#include "support/TestHome.h"

#include <cstdlib>
#include <string>

using namespace juce;
using PlinkoraTest::ScopedTempFolder;
using PlinkoraTest::ScopedTestHome;
using PlinkoraTest::StdoutCapture;

namespace
{
// A trailing slash asks for a folder, anything else for a file holding one byte. File::create also
// makes missing parent folders, so "Typewriter/key.wav" needs no entry of its own for
// "Typewriter".
void createEntries (const File& folder, const StringArray& paths)
{
    for (const auto& path : paths)
    {
        const auto entry = folder.getChildFile (path);
        if (path.endsWithChar ('/'))
            entry.createDirectory();
        else
            entry.create().wasOk() && entry.replaceWithText ("x");
    }
}
}

TEST (SampleFolder, LiesBelowTheMakerAndProductFoldersAndIsNotTouchedOnConstruction)
{
    ScopedTempFolder root;
    SampleDownloader downloader ("Plinkora", root.getFolder());

    EXPECT_EQ (downloader.sampleDirectory, root.getChildFile ("Sorvane Audio/Plinkora/Samples"));
    EXPECT_EQ (root.getFolder().getNumberOfChildFiles (File::findFilesAndDirectories), 0);
}

TEST (SampleFolder, DefaultRootIsTheUsersDataFolder)
{
    ScopedTestHome home;
    ScopedTempFolder elsewhere;
    // The table below keeps a bare pointer from c_str(), so the string needs a name that outlives
    // the table.
    const std::string elsewherePath = elsewhere.getFolder().getFullPathName().toStdString();

    struct Case { const char* name; const char* dataHome; File expectedRoot; };
    const Case cases[] = {
        { "unset", nullptr, home.getHome().getChildFile (".local/share") },
        { "absolute", elsewherePath.c_str(), elsewhere.getFolder() },
        { "relative, so ignored", "relative/data", home.getHome().getChildFile (".local/share") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The variable is set before the downloader is built because the root is settled in the
        // constructor. A relative value counts as unset, as the XDG rules demand.
        if (c.dataHome != nullptr)
            setenv ("XDG_DATA_HOME", c.dataHome, 1);
        else
            unsetenv ("XDG_DATA_HOME");

        SampleDownloader downloader ("Plinkora");
        EXPECT_EQ (downloader.sampleDirectory, c.expectedRoot.getChildFile ("Sorvane Audio/Plinkora/Samples"));
    }

    EXPECT_TRUE (home.listContents().isEmpty());
}

TEST (SampleFolder, FirstCheckCreatesTheFolderAndLaterChecksKeepItsResultUntilForced)
{
    ScopedTempFolder root;
    SampleDownloader downloader ("Plinkora", root.getFolder());
    const auto folder = downloader.sampleDirectory;

    {
        StdoutCapture out;
        const bool result = downloader.validateFiles (false);
        // The output is taken before the expectations run, since a failed one prints to the same
        // stream.
        const auto lines = out.takeLines();
        EXPECT_FALSE (result);
        EXPECT_EQ (lines, StringArray ("Created Directory"));
        EXPECT_TRUE (folder.isDirectory());
    }

    // The content appears, but only a forced check looks again.
    createEntries (folder, { "Typewriter.xml" });
    folder.getChildFile ("MANIFEST.txt").replaceWithText ("Typewriter.xml\n");

    {
        StdoutCapture out;
        const bool result = downloader.validateFiles (false);
        const auto lines = out.takeLines();
        // The folder is complete now, yet the kept answer from the first check comes back.
        EXPECT_FALSE (result);
        EXPECT_TRUE (lines.isEmpty()) << "the disk was read again";
    }

    EXPECT_TRUE (downloader.validateFiles (true));

    // The kept answer can be out of date in the other direction too: true after the file is gone,
    // until the next forced check.
    folder.getChildFile ("Typewriter.xml").deleteFile();
    EXPECT_TRUE (downloader.validateFiles (false)) << "the forced result is the one kept";
    EXPECT_FALSE (downloader.validateFiles (true));
}

TEST (SampleFolder, AFolderThatCannotBeCreatedFailsTheCheck)
{
    ScopedTempFolder root;
    const auto blocker = root.getChildFile ("Sorvane Audio");
    // A plain file under the maker folder's name makes it impossible to create anything below it.
    blocker.replaceWithText ("a file where the maker folder should be");

    SampleDownloader downloader ("Plinkora", root.getFolder());

    StdoutCapture out;
    const bool result = downloader.validateFiles (false);
    const auto lines = out.takeLines();
    EXPECT_FALSE (result);
    EXPECT_EQ (lines, StringArray ("Failed To Create Directory"));
}

TEST (SampleFolder, AMissingManifestFailsWithoutAMessage)
{
    ScopedTempFolder root;
    SampleDownloader downloader ("Plinkora", root.getFolder());
    // Creating the entry also creates the sample folder, so no creation message is due and silence
    // is left as the expected output.
    createEntries (downloader.sampleDirectory, { "Typewriter.xml" });

    StdoutCapture out;
    const bool result = downloader.validateFiles (false);
    const auto lines = out.takeLines();
    EXPECT_FALSE (result);
    EXPECT_TRUE (lines.isEmpty());
}

TEST (SampleFolder, EveryManifestLineIsCheckedInsideTheFolder)
{
    struct Case
    {
        const char* name;
        String manifest; // "$OUT" stands for the full path of a file outside the folder
        StringArray present;
        bool valid;
        StringArray reported;
    };

    // Two rows name a file that does exist: outside.txt lies one level above the folder, so
    // presence alone is not enough and the resolved path has to stay inside. "Kit/../a.wav"
    // resolves to "a.wav" in the folder and "../Samples/a.wav" leaves and comes back, so both
    // count. " a.wav" keeps its space, which is why its message has two in a row.
    const Case cases[] = {
        { "LF line ends, final line break", "Typewriter.xml\nTypewriter/key.wav\n", { "Typewriter.xml", "Typewriter/key.wav" }, true, {} },
        { "CR LF line ends", "Typewriter.xml\r\nTypewriter/key.wav\r\n", { "Typewriter.xml", "Typewriter/key.wav" }, true, {} },
        { "CR line ends", "Typewriter.xml\rTypewriter/key.wav", { "Typewriter.xml", "Typewriter/key.wav" }, true, {} },
        { "mixed line ends", "a.wav\nb.wav\r\nc.wav\rd.wav\n", { "a.wav", "b.wav", "c.wav", "d.wav" }, true, {} },
        { "mixed line ends, one missing", "a.wav\r\nb.wav\nc.wav\r", { "a.wav", "c.wav" }, false, { "Could not validate: b.wav" } },
        { "empty manifest", "", {}, true, {} },
        { "an existing folder", "Marshal Kit\n", { "Marshal Kit/" }, true, {} },
        { "three missing files", "a.wav\nb.wav\nKit/c.wav\n", {}, false,
          { "Could not validate: a.wav", "Could not validate: b.wav", "Could not validate: Kit/c.wav" } },
        { "one missing among present ones", "a.wav\nb.wav\nc.wav", { "a.wav", "c.wav" }, false, { "Could not validate: b.wav" } },
        { "lines are not trimmed", " a.wav", { "a.wav" }, false, { "Could not validate:  a.wav" } },
        { "a step out of the folder", "../outside.txt", {}, false, { "Could not validate: ../outside.txt" } },
        { "an absolute path outside", "$OUT", {}, false, { "Could not validate: $OUT" } },
        { "a detour that lands inside", "Kit/../a.wav\n../Samples/a.wav", { "a.wav", "Kit/" }, true, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScopedTempFolder root;
        SampleDownloader downloader ("Plinkora", root.getFolder());
        const auto folder = downloader.sampleDirectory;
        const auto outside = folder.getParentDirectory().getChildFile ("outside.txt");

        folder.createDirectory();
        outside.replaceWithText ("outside");
        createEntries (folder, c.present);
        // Written byte for byte: the framework's text writer would turn every
        // line end into CR LF.
        const auto manifest = folder.getChildFile ("MANIFEST.txt");
        const auto manifestText = c.manifest.replace ("$OUT", outside.getFullPathName());
        {
            // The stream closes at the end of this block, so its bytes are on disk before the
            // manifest is read back.
            FileOutputStream out (manifest);
            ASSERT_TRUE (out.openedOk());
            ASSERT_TRUE (out.write (manifestText.toRawUTF8(), manifestText.getNumBytesAsUTF8()));
        }
        // Guards the set-up: if a line end had been changed on the way to disk, the rows about
        // line ends would test something else.
        ASSERT_EQ (manifest.loadFileAsString(), manifestText);

        StringArray expected (c.reported);
        // The temporary path is known at run time, so the placeholder is filled in here, in a
        // copy, as the table is const.
        for (auto& line : expected)
            line = line.replace ("$OUT", outside.getFullPathName());

        StdoutCapture out;
        const bool result = downloader.validateFiles (false);
        const auto lines = out.takeLines();
        EXPECT_EQ (result, c.valid);
        EXPECT_EQ (lines, expected);
    }
}

// A manifest is UTF-8 text with one name per line. One that holds a zero byte
// (it would be cut there and list less) or is no UTF-8 is not valid, and a
// line the framework would take for a home folder never counts as present.
TEST (SampleFolder, ManifestsThatAreNotTextOrNameAHomeFolderDoNotValidate)
{
    struct Case { const char* name; std::string manifest; bool valid; const char* diagnostic; };
    // Explicit lengths keep the zero bytes: "a.wav", a line feed, the zero, "b.wav" and a line
    // feed make 5 + 1 + 1 + 5 + 1 = 13. Manifests that are not text are reported as a whole by
    // file name, a home folder line by its own text.
    const Case cases[] = {
        { "plain", "a.wav\nb.wav\n", true, nullptr },
        { "UTF-8 name", "\xc3\xa9.wav\n", true, nullptr },
        { "zero byte after the first line", std::string ("a.wav\n\0b.wav\n", 13), false, "Could not validate: MANIFEST.txt" },
        { "zero byte alone", std::string ("\0", 1), false, "Could not validate: MANIFEST.txt" },
        { "not UTF-8", "a.wav\n\xfa\n", false, "Could not validate: MANIFEST.txt" },
        { "home folder line", "a.wav\n~" + std::string (70, 'x') + "\n", false, "Could not validate: ~xxxx" },
        { "home folder after steps back", "/../../../../../../../../../../~" + std::string (70, 'x') + "\n", false,
          "Could not validate: /../" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScopedTempFolder root;
        SampleDownloader downloader ("Plinkora", root.getFolder());
        createEntries (downloader.sampleDirectory, { "a.wav", "b.wav", String::fromUTF8 ("\xc3\xa9.wav") });
        // Writes the raw bytes; a text write would go through a String and stop at the zero.
        ASSERT_TRUE (downloader.sampleDirectory.getChildFile ("MANIFEST.txt").replaceWithData (c.manifest.data(), c.manifest.size()));

        StdoutCapture output;
        EXPECT_EQ (downloader.validateFiles (true), c.valid);
        const auto lines = output.takeLines();

        // The diagnostic is matched as a part of the output, so a row may give just the start of a
        // long name; null means that nothing may be printed.
        if (c.diagnostic != nullptr)
            EXPECT_TRUE (lines.joinIntoString ("\n").contains (c.diagnostic)) << lines.joinIntoString ("|");
        else
            EXPECT_TRUE (lines.isEmpty()) << lines.joinIntoString ("|");
    }
}
