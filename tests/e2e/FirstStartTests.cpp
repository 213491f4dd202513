#include <gtest/gtest.h>

#include "contentpack/ContentPack.h"
#include "processor/PluginProcessor.h"
#include "support/JucePrinters.h"
#include "support/LoopbackHttpServer.h"
#include "support/MessageLoop.h"
#include "support/ProcessorRig.h"
#include "support/StdoutCapture.h"
#include "support/TestHome.h"

using namespace juce;
using PlinkoraTest::ProcessorRig;

namespace
{
/** The demo content and its archive, generated once per test process. */
struct GeneratedContent
{
    PlinkoraTest::ScopedTempFolder temp { "firststart" };
    File pack = temp.getChildFile ("pack");
    File archive = temp.getChildFile (ContentPack::archiveFileName);
    Result result = Result::ok();

    GeneratedContent()
    {
        result = ContentPack::writePack (pack);
        if (result.wasOk())
            result = ContentPack::writeArchive (pack, archive);
    }
};

const GeneratedContent& generatedContent()
{
    static const GeneratedContent content;
    return content;
}

/** A note each instrument maps: a letter key, a keyboard key, middle C, a
    snare on each kit, and a bell and a buzz tone. */
struct InstrumentNote
{
    int index;
    const char* name;
    int note;
};

const InstrumentNote instrumentNotes[] = {
    { 0, "Typewriter", 60 },   { 1, "Computer Keyboard", 60 }, { 2, "MIDI Keyboard", 60 },
    { 3, "Marshal Kit", 38 },  { 4, "Micron Kit", 38 },        { 5, "Uppercut Kit", 38 },
    { 6, "Voltage Kit", 38 },  { 7, "Typewriter Bells", 72 },  { 8, "Typewriter Buzz", 48 },
};

constexpr int memberChannel = 2; // the first member channel of the lower zone

std::vector<PlinkoraTest::TimedMidi> shortNote (int note, int lengthSamples)
{
    return { { 0, MidiMessage::noteOn (memberChannel, note, (uint8) 100) },
             { lengthSamples, MidiMessage::noteOff (memberChannel, note) } };
}

/** A fresh home with an empty sample folder, made before the processor,
    which finds its sample folder from the home when it is built. */
class ThreadedFirstStart : public ::testing::Test
{
protected:
    PlinkoraTest::ScopedTestHome home;
    HalcyraAudioProcessor processor;
};
}

TEST_F (ThreadedFirstStart, ADownloadedPackLetsEveryInstrumentLoadAndSound)
{
    const auto& content = generatedContent();
    ASSERT_TRUE (content.result.wasOk()) << content.result.getErrorMessage();

    auto& downloader = processor.sampleDownloader;
    ASSERT_TRUE (downloader.sampleDirectory.isAChildOf (home.getHome()));
    ASSERT_FALSE (downloader.sampleDirectory.getChildFile (ContentPack::manifestFileName).exists());

    ProcessorRig rig (processor);

    // The first check finds the folder empty: a note stays silent and no
    // instrument is asked for.
    ASSERT_TRUE (rig.waitForLoaderIdle());
    const auto beforeDownload = rig.render (ProcessorRig::blockSize * 4, shortNote (60, ProcessorRig::blockSize));
    EXPECT_EQ (beforeDownload.getMagnitude (0, beforeDownload.getNumSamples()), 0.0f);
    EXPECT_EQ (processor.currentInstrument, 9);

    MemoryBlock archiveBytes;
    ASSERT_TRUE (content.archive.loadFileAsData (archiveBytes));
    PlinkoraTest::LoopbackHttpServer::Response response;
    response.body = archiveBytes;
    response.chunkSize = 65536;
    PlinkoraTest::LoopbackHttpServer server (response);

    bool downloaded = false;
    {
        PlinkoraTest::StdoutCapture quiet;
        PlinkoraTest::runOffMessageThread ([&] { downloaded = downloader.downloadFiles (server.getUrl(), processor.downloadProgress); });
        const auto lines = quiet.takeLines();
        EXPECT_EQ (lines[lines.size() - 1], "Unzip: " + String ((int64) archiveBytes.getSize())) << lines.joinIntoString ("\n");
    }

    ASSERT_TRUE (downloaded);
    ASSERT_TRUE (downloader.validateFiles (true));
    EXPECT_EQ (downloader.sampleDirectory.getChildFile (ContentPack::manifestFileName).loadFileAsString(),
               content.pack.getChildFile (ContentPack::manifestFileName).loadFileAsString());
    EXPECT_FALSE (downloader.getArchiveFile().exists());

    for (const auto& instrument : instrumentNotes)
    {
        SCOPED_TRACE (instrument.name);
        ASSERT_EQ (processor.instrumentNames[instrument.index], instrument.name);

        rig.setParameter ("inst", (float) instrument.index);
        ASSERT_TRUE (rig.waitForInstrument (instrument.index));
        EXPECT_FALSE (processor.samplerLoader.getVoices().empty());

        // A quarter second: a tenth of it held, the rest for the decay.
        const auto output = rig.render (12000, shortNote (instrument.note, 4800));
        const auto m = PlinkoraTest::measure (output);

        EXPECT_TRUE (m.finite);
        EXPECT_GT (Decibels::gainToDecibels (m.rms), -45.0f) << "RMS " << m.rms;
        EXPECT_LT (m.peak, 1.0f);
    }
}
