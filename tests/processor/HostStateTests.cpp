/*
 * Tests what a host sees of the processor: its programs, its saved state and its behaviour when
 * built, prepared and destroyed. Most state tests follow one path: set up a processor, take its
 * state as a binary block, perhaps edit it as XML, give it to a processor and compare the outcome.
 * The helpers stateOf, xmlOf and blockOf convert between those forms, and snapshot turns a
 * processor into text for a before and after comparison. Thread names are read from /proc, so the
 * composition test depends on Linux. The last test runs a restore and the first preparation on two
 * threads at once.
 */
#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "support/TestHome.h"

#include <cmath>
#include <functional>
#include <set>
#include <thread>

using namespace juce;

namespace
{
    /** Names of this process's threads, from /proc. */
    std::multiset<std::string> threadNames()
    {
        std::multiset<std::string> names;
        // The multiset keeps repeated names, so two threads called "Pool" count as two.
        for (const auto& entry : RangedDirectoryIterator (File ("/proc/self/task"), false, "*", File::findDirectories))
            names.insert (entry.getFile().getChildFile ("comm").loadFileAsString().trim().toStdString());
        return names;
    }

    // set_difference needs sorted input, which a multiset provides, and it respects counts: {Pool}
    // before and {Pool, Pool} after gives {Pool}. Threads that have ended in between do not show
    // up.
    std::multiset<std::string> newThreads (const std::multiset<std::string>& before, const std::multiset<std::string>& after)
    {
        std::multiset<std::string> added;
        std::set_difference (after.begin(), after.end(), before.begin(), before.end(), std::inserter (added, added.end()));
        return added;
    }

    MemoryBlock stateOf (AudioProcessor& p)
    {
        MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    // Gives null when the block lacks the expected header or its text does not parse, so callers
    // that edit the result check it first.
    std::unique_ptr<XmlElement> xmlOf (const MemoryBlock& block)
    {
        return AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    }

    // The inverse of xmlOf: it adds the header and the closing zero byte, so an edited document
    // arrives in the form a host would hand back.
    MemoryBlock blockOf (const XmlElement& xml)
    {
        MemoryBlock block;
        AudioProcessor::copyXmlToBinary (xml, block);
        return block;
    }

    // The home is declared before the processor, so it exists when SetUp builds the processor and
    // is still there when the processor is destroyed.
    class ThreadedHostState : public ::testing::Test
    {
    protected:
        void SetUp() override { processor = std::make_unique<HalcyraAudioProcessor>(); }

        // Takes the value in the parameter's own units, such as 1234 for cutoff, because
        // setValueNotifyingHost expects a position from 0 to 1. The id must exist, since the
        // pointer is used unchecked.
        void setPlain (HalcyraAudioProcessor& p, const char* id, float value)
        {
            auto* param = p.getParameterTree().getParameter (id);
            param->setValueNotifyingHost (param->convertTo0to1 (value));
        }

        // The counterpart of setPlain: it reads the value in the parameter's own units, not the
        // normalised one that getValue returns.
        float plain (HalcyraAudioProcessor& p, const char* id)
        {
            return p.getParameterTree().getRawParameterValue (id)->load();
        }

        /** Everything setStateInformation may change, as text. */
        String snapshot (HalcyraAudioProcessor& p)
        {
            String s;
            for (auto* param : p.getParameters())
                s << param->getValue() << ",";
            return s + "|" + p.getPresetName() + "|" + String (p.windowSize.load()) + "|"
                   + p.getBackgroundColour() + "|" + String ((int) p.firstLoad.load());
        }

        PlinkoraTest::ScopedTestHome home;
        std::unique_ptr<HalcyraAudioProcessor> processor;
    };
}

// A plain TEST, not the fixture, because SetUp would build a processor before the threads could be
// counted.
TEST (ThreadedProcessorComposition, ConstructionAndTeardownLeaveNoTraceAndNoThread)
{
    PlinkoraTest::ScopedTestHome home;

    // A sanitizer runtime starts a helper thread of its own (named after the
    // process) with the first thread that the process creates: let that
    // happen before counting.
    std::thread ([] {}).join();
    const auto before = threadNames();

    {
        HalcyraAudioProcessor processor;

        // The loader's idle worker is the only thread of the processor's own
        // (the framework's shared timer thread may start for the parameter tree).
        // A new thread carries the process's name until it has named itself.
        std::multiset<std::string> added;
        // Polls for up to 200 * 10 ms, about two seconds, and stops as soon as no new thread still
        // bears the process's name.
        for (int attempt = 0; attempt < 200; ++attempt)
        {
            // Computed afresh on each pass, so a thread that has since named itself is not also
            // kept under its old name.
            added = newThreads (before, threadNames());
            added.erase ("JUCE Timer");
            if (added.count ("PlinkoraTests") == 0)
                break;
            Thread::sleep (10);
        }
        EXPECT_EQ (added, (std::multiset<std::string> { "Pool" }));

        EXPECT_EQ (processor.windowSize.load(), 1000);
        EXPECT_EQ (processor.getBackgroundColour(), "blueprint");
        EXPECT_EQ (processor.getPresetName(), "Init");
        EXPECT_TRUE (processor.firstLoad.load());
        EXPECT_EQ (processor.currentInstrument, 9);
        EXPECT_EQ (processor.instrumentNames, HalcyraAudioProcessor::getInstrumentNameList());
        EXPECT_EQ (processor.instrumentNames[2], "MIDI Keyboard");
        EXPECT_TRUE (processor.voiceFilters.empty());
    }

    // The processor went out of scope above, so its "Pool" thread must be gone too. Only the
    // shared timer thread may remain.
    auto remaining = newThreads (before, threadNames());
    remaining.erase ("JUCE Timer");
    EXPECT_TRUE (remaining.empty());
    EXPECT_TRUE (home.listContents().isEmpty()) << home.listContents().joinIntoString (", ");
}

TEST_F (ThreadedHostState, ProgramsAreTheTwentyOneFactoryPresets)
{
    ASSERT_EQ (processor->getNumPrograms(), 21);

    const StringArray expected { "Init", "Typewriter", "Computer Keyboard", "Midi Keyboard", "Marshal Kit", "Micron Kit",
                                 "Uppercut Kit", "Voltage Kit", "Typewriter Bells", "Typewriter Buzz", "Big Room Boomer",
                                 "Bootleg Business", "For Whom The Bit Tolls", "Had Too Much", "Hipster Ambience",
                                 "Interference", "Mega Sega", "No Plinkoras", "QWERTY Riser", "Robo-SMR", "Wet Pluck" };
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ (processor->getProgramName (i), expected[i]);

    // -1 and 21 are the nearest indices on either side of the valid range 0 to 20.
    for (int outside : { -1, 21, 1000 })
        EXPECT_TRUE (processor->getProgramName (outside).isEmpty());

    // The root menu's ids run 1..21 across "Init", "Instruments" and "Factory".
    PopupMenu::MenuItemIterator it (processor->rootMenu, true);
    // The iterator also walks the submenus. Entries with id 0 are skipped, since a submenu's own
    // entry has no id by default. Real ids start at 1 because JUCE reports 0 when a menu closes
    // without a choice.
    Array<int> ids;
    while (it.next())
        if (it.getItem().itemID != 0)
            ids.add (it.getItem().itemID);
    ASSERT_EQ (ids.size(), 21);
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ (ids[i], i + 1);
}

TEST_F (ThreadedHostState, SelectingAProgramLoadsItsPresetAndAChangeMarksIt)
{
    // The test supplies the time, so the gap between loading a preset and editing it does not
    // depend on how fast the machine runs.
    std::atomic<int64> now { 1'000'000 };
    processor->setClock ([&] { return now.load(); });

    processor->setCurrentProgram (10);
    EXPECT_EQ (processor->getPresetName(), "Big Room Boomer");
    EXPECT_EQ (processor->getCurrentProgram(), 10);
    EXPECT_EQ (processor->getPresetName(), processor->getProgramName (10));

    now += 500;
    setPlain (*processor, "cutoff", 1234.0f);
    EXPECT_EQ (processor->getPresetName(), "Big Room Boomer*");
    // An edited preset reports program 0, the same index as "Init", although its name still shows
    // where it came from.
    EXPECT_EQ (processor->getCurrentProgram(), 0);

    // An index outside the list loads nothing by that name.
    processor->setCurrentProgram (99);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
}

TEST_F (ThreadedHostState, AFreshInstanceWritesTheDocumentWithItsFourAttributesInOrder)
{
    const auto block = stateOf (*processor);
    // The magic number and the length are read from the first eight bytes, so a shorter block must
    // end the test here.
    ASSERT_GE (block.getSize(), 9u);

    const auto* bytes = static_cast<const uint8*> (block.getData());
    EXPECT_EQ (ByteOrder::littleEndianInt (bytes), 0x21324356u);
    // The layout is a four-byte magic number, a four-byte text length, the text and one zero byte.
    // A text of 100 bytes therefore makes a block of 109.
    const auto length = (int) ByteOrder::littleEndianInt (bytes + 4);
    ASSERT_EQ ((size_t) length + 9, block.getSize());
    EXPECT_EQ (bytes[8 + length], 0);

    const String text (CharPointer_UTF8 (reinterpret_cast<const char*> (bytes + 8)), (size_t) length);
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_TRUE (text.startsWith ("<?xml"));

    auto xml = parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Plinkora");

    ASSERT_EQ (xml->getNumAttributes(), 4);
    const char* names[] = { "Preset", "FirstLoad", "WindowSize", "BackgroundColour" };
    const char* values[] = { "Init", "1", "1000", "blueprint" };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (xml->getAttributeName (i), names[i]);
        EXPECT_EQ (xml->getAttributeValue (i), values[i]);
    }

    StringArray ids;
    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        ids.add (child->getStringAttribute ("id"));
    }
    // The 56 parameters that the randomiser lists, plus inst and gain.
    ASSERT_EQ (ids.size(), 58);
    // Strictly increasing byte order, which also rules out duplicate ids. Capitals sort before
    // small letters, so sRate comes before size.
    for (int i = 1; i < ids.size(); ++i)
        EXPECT_LT (std::strcmp (ids[i - 1].toRawUTF8(), ids[i].toRawUTF8()), 0) << ids[i];
    EXPECT_EQ (ids[0], "attackA");
    EXPECT_EQ (ids[57], "syncB");
}

TEST_F (ThreadedHostState, SaveAndRestoreKeepParametersNameWindowAndTheme)
{
    std::atomic<int64> now { 1'000'000 };
    processor->setClock ([&] { return now.load(); });
    // The first preparation clears the first-load flag, which is why the saved state carries "0"
    // at the end of this test.
    processor->prepareToPlay (48000.0, 256);

    processor->setCurrentProgram (20);
    now += 1000;
    // A fixed seed gives the same parameter values on every run, so a failure can be repeated.
    Random random (42);
    for (auto* param : processor->getParameters())
        param->setValueNotifyingHost (random.nextFloat());
    // Window size and theme are moved away from their defaults of 1000 and "blueprint", or a
    // restore that ignored them would pass unnoticed.
    processor->windowSize = 1234;
    processor->setBackgroundColour ("midnight");
    ASSERT_EQ (processor->getPresetName(), "Wet Pluck*");

    const auto block = stateOf (*processor);

    HalcyraAudioProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());

    for (auto* param : processor->getParameters())
    {
        const auto id = dynamic_cast<AudioProcessorParameterWithID*> (param)->getParameterID();
        // Compared exactly, without a tolerance: the trip through XML text must not change a value
        // at all.
        EXPECT_EQ (plain (restored, id.toRawUTF8()), plain (*processor, id.toRawUTF8())) << id;
    }
    EXPECT_EQ (restored.getPresetName(), "Wet Pluck*");
    EXPECT_EQ (restored.windowSize.load(), 1234);
    EXPECT_EQ (restored.getBackgroundColour(), "midnight");
    EXPECT_FALSE (restored.firstLoad.load());
    EXPECT_EQ (xmlOf (block)->getStringAttribute ("FirstLoad"), "0");
}

TEST_F (ThreadedHostState, AStateSavedBeforeTheFirstPreparationKeepsItsParameters)
{
    setPlain (*processor, "cutoff", 500.0f);
    setPlain (*processor, "mix", 40.0f);
    const auto block = stateOf (*processor); // carries FirstLoad "1"
    ASSERT_EQ (xmlOf (block)->getStringAttribute ("FirstLoad"), "1");

    HalcyraAudioProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());
    // The first preparation of a new instance loads Init. Here it must not, even though the
    // restored state says FirstLoad "1", because that state brought its own parameters.
    restored.prepareToPlay (48000.0, 256);

    EXPECT_FLOAT_EQ (plain (restored, "cutoff"), 500.0f);
    EXPECT_FLOAT_EQ (plain (restored, "mix"), 40.0f);

    // Without parameters the flag still says to load Init at the first preparation.
    XmlElement bare ("Plinkora");
    bare.setAttribute ("Preset", "Anything");
    bare.setAttribute ("FirstLoad", "1");
    HalcyraAudioProcessor fresh;
    const auto bareBlock = blockOf (bare);
    fresh.setStateInformation (bareBlock.getData(), (int) bareBlock.getSize());
    EXPECT_TRUE (fresh.firstLoad.load());
}

TEST_F (ThreadedHostState, BlocksOfTheWrongFormChangeNothing)
{
    setPlain (*processor, "cutoff", 700.0f);
    const auto before = snapshot (*processor);

    auto good = stateOf (*processor);
    std::vector<MemoryBlock> bad;
    bad.emplace_back();                                       // empty
    bad.emplace_back (good.getData(), 8);                     // no text at all
    // Only the first byte of the magic number changes, from 0x56 to 0xa9. The length and the text
    // stay valid, so the header alone must cause the refusal.
    auto wrongMagic = good;
    static_cast<uint8*> (wrongMagic.getData())[0] ^= 0xff;
    bad.push_back (wrongMagic);
    // The header is right and the length matches, so only the XML parser can turn this one down.
    // Twelve characters are written, "not xml at a", which makes 4 + 4 + 12 + 1 = 21 bytes.
    MemoryBlock notXml;
    {
        // The inner scope matters: the stream trims the block to the bytes written when it is
        // destroyed, before the block is copied into the list.
        MemoryOutputStream out (notXml, false);
        out.writeInt (0x21324356);
        out.writeInt (12);
        out.write ("not xml at all", 12);
        out.writeByte (0);
    }
    bad.push_back (notXml);

    for (const auto& block : bad)
    {
        processor->setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (snapshot (*processor), before) << block.getSize();
    }

    // A size of 100 would pass a length check, so the null pointer itself has to be noticed.
    processor->setStateInformation (nullptr, 100);
    EXPECT_EQ (snapshot (*processor), before);
}

TEST_F (ThreadedHostState, TheRootTagDecidesWhetherParametersAreRestored)
{
    auto saved = xmlOf (stateOf (*processor));
    ASSERT_NE (saved, nullptr);
    // Only cutoff is altered, to a value that shows whether the PARAM children were applied.
    for (auto* child : saved->getChildWithTagNameIterator ("PARAM"))
        if (child->getStringAttribute ("id") == "cutoff")
            child->setAttribute ("value", 321.0);
    saved->setAttribute ("Preset", "Restored");
    // The number is read from the leading digits, so "1500px" gives 1500.
    saved->setAttribute ("WindowSize", "1500px");
    saved->setAttribute ("BackgroundColour", "mint");

    struct Case { const char* tag; bool restoresParameters; };
    // The tag is matched without regard to case. With another tag the parameters are left alone,
    // yet the name, window size and theme are still taken over.
    for (auto c : { Case { "PLINKORA", true }, Case { "plinkora", true }, Case { "Other", false } })
    {
        // A new processor for each tag, so a cutoff restored in an earlier case cannot be mistaken
        // for this one's.
        HalcyraAudioProcessor p;
        saved->setTagName (c.tag);
        const auto block = blockOf (*saved);
        p.setStateInformation (block.getData(), (int) block.getSize());

        EXPECT_EQ (plain (p, "cutoff") == 321.0f, c.restoresParameters) << c.tag;
        EXPECT_EQ (p.getPresetName(), "Restored") << c.tag;
        EXPECT_EQ (p.windowSize.load(), 1500) << c.tag;
        EXPECT_EQ (p.getBackgroundColour(), "mint") << c.tag;
        // The parameter tree keeps its own type name whatever the root tag of the incoming
        // document was.
        EXPECT_EQ (p.getParameterTree().state.getType().toString(), "Plinkora");
    }
}

TEST_F (ThreadedHostState, MissingAttributesClearTheFlagAndTheName)
{
    XmlElement xml ("Plinkora");
    // The flag is given as "1" and still ends up false, because without "Preset" it is not taken
    // over. The name becomes empty, while window size and theme keep their defaults.
    xml.setAttribute ("FirstLoad", "1"); // no "Preset"
    const auto block = blockOf (xml);

    processor->setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FALSE (processor->firstLoad.load());
    EXPECT_EQ (processor->getPresetName(), "");
    EXPECT_EQ (processor->windowSize.load(), 1000);
    EXPECT_EQ (processor->getBackgroundColour(), "blueprint");
}

// Random bytes, cut-off states and states with a flipped byte: random bytes
// change nothing, every block leaves every parameter finite and inside its
// range, and a good state afterwards restores exactly.
// (Under AddressSanitizer, any read past a block's end is reported too.)
TEST_F (ThreadedHostState, RandomAndTruncatedBlocksLeaveOnlyValidValues)
{
    processor->setCurrentProgram (11);
    const auto good = stateOf (*processor);
    // The good state is restored once before the snapshot, so the final check compares one restore
    // with another and not with a freshly selected program.
    processor->setStateInformation (good.getData(), (int) good.getSize());
    const auto before = snapshot (*processor);
    Random random (7);
    int changedByDamagedStates = 0;

    for (int round = 0; round < 300; ++round)
    {
        SCOPED_TRACE (round);
        // Taken anew in each round, since a damaged state that still parses may change values and
        // the next round starts from there.
        const auto previous = snapshot (*processor);
        MemoryBlock block;
        const int kind = round % 3;

        if (kind == 0)
        {
            // Sizes run from 0 to 199, so empty blocks and blocks shorter than the header occur as
            // well.
            block.setSize ((size_t) random.nextInt (200));
            random.fillBitsRandomly (block.getData(), block.getSize());
        }
        else
        {
            block = good;
            // The new size is at most one less than the full one, so at least the closing zero
            // byte is cut off.
            block.setSize ((size_t) random.nextInt ((int) good.getSize()));
            // Kind 2 starts again from the whole state and damages one byte. If the size drawn
            // above was 8 or less, it stays a cut-off state like kind 1.
            if (kind == 2 && block.getSize() > 8)
            {
                block = good;
                // The index stays inside the text: for a block of 100 bytes it runs from 8 to 98,
                // sparing the header and the final zero. The mask is 1 to 255, never 0, so the
                // byte really changes.
                static_cast<uint8*> (block.getData())[8 + random.nextInt ((int) good.getSize() - 9)] ^= (uint8) (1 + random.nextInt (255));
            }
        }

        processor->setStateInformation (block.getData(), (int) block.getSize());

        if (kind == 0)
            EXPECT_EQ (snapshot (*processor), previous) << "random bytes changed something";
        else if (snapshot (*processor) != previous)
            ++changedByDamagedStates;

        for (auto* param : processor->getParameters())
        {
            auto* ranged = dynamic_cast<RangedAudioParameter*> (param);
            ASSERT_NE (ranged, nullptr);
            const auto value = param->getValue();
            const auto plainValue = plain (*processor, ranged->getParameterID().toRawUTF8());
            // Stops at the first bad value. NaN and infinity are tested for here as well as the
            // limits of the normalised range.
            ASSERT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << ranged->getParameterID() << " " << value;
            ASSERT_TRUE (std::isfinite (plainValue)) << ranged->getParameterID();
            EXPECT_GE (plainValue, ranged->getNormalisableRange().start) << ranged->getParameterID();
            EXPECT_LE (plainValue, ranged->getNormalisableRange().end) << ranged->getParameterID();
        }
    }

    // Without this the range checks could pass merely because each damaged block was refused.
    EXPECT_GT (changedByDamagedStates, 0) << "no damaged state was ever read, so no value was ever tried";

    processor->setStateInformation (good.getData(), (int) good.getSize());
    EXPECT_EQ (snapshot (*processor), before);
}

namespace
{
    /** A processor that pauses its first-preparation Init load until the
        test lets it go, so that a host restore on another thread can land in
        the middle of the preparation. */
    struct PausingProcessor : HalcyraAudioProcessor
    {
        void loadPreset (const String& presetName, bool isUserPreset) override
        {
            // The hook runs before the base class loads anything, on the thread that asked for the
            // preset. User presets, other names and an empty hook go straight through to the
            // normal load.
            if (presetName == "Init" && ! isUserPreset && onInitLoad)
                onInitLoad();

            HalcyraAudioProcessor::loadPreset (presetName, isUserPreset);
        }

        std::function<void()> onInitLoad;
    };
}

TEST (ThreadedHostStateOrder, ARestoreDuringTheFirstPreparationIsNeverOverwrittenByInit)
{
    PlinkoraTest::ScopedTestHome home;

    // The user's session: everything far from Init.
    XmlElement saved ("Plinkora");
    {
        HalcyraAudioProcessor source;
        source.loadPreset ("Interference", false);
        // The assignment replaces the whole element, tag and attributes included, so the two
        // attributes have to be set after it.
        saved = *source.getParameterTree().copyState().createXml();
        saved.setAttribute ("Preset", "My Session");
        saved.setAttribute ("FirstLoad", 0);
    }
    MemoryBlock block;
    AudioProcessor::copyXmlToBinary (saved, block);

    PausingProcessor processor;
    // A signal stays set until a wait consumes it, so it does not matter whether the host thread
    // is already waiting when Init starts.
    WaitableEvent initStarted, restoreDone;
    processor.onInitLoad = [&]
    {
        initStarted.signal();
        // Allows for both valid orders. Either the restore finishes during this pause and Init
        // must then leave it alone, or the restore is held back until Init is done, and this wait
        // runs out after 500 ms so that the preparation can continue.
        restoreDone.wait (500); // a restore that waits for Init never arrives here
    };

    std::thread host ([&]
    {
        // The limit lets this thread go on even if Init is never loaded, so the join below cannot
        // hang on this wait.
        initStarted.wait (10000);
        processor.setStateInformation (block.getData(), (int) block.getSize());
        restoreDone.signal();
    });

    processor.prepareToPlay (48000.0, 256); // on this thread, while the host restores on its own
    // Both threads must be finished before the outcome is read, and a std::thread must be joined
    // before it is destroyed.
    host.join();

    const auto& tree = processor.getParameterTree();
    for (const char* id : { "cutoff", "drive", "bits", "mix", "relA", "sustA", "inst" })
    {
        SCOPED_TRACE (id);
        // The expected value comes from the saved document and not from a copied number, so it
        // follows the preset's contents.
        double expected = 0.0;
        for (auto* param : saved.getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == id)
                expected = param->getDoubleAttribute ("value");
        EXPECT_FLOAT_EQ (tree.getRawParameterValue (id)->load(), (float) expected);
    }
    EXPECT_FALSE (processor.firstLoad.load());
    EXPECT_EQ (processor.getPresetName(), "My Session");

    // A second preparation loads nothing over it either.
    processor.prepareToPlay (48000.0, 256);
    // 10 is the cutoff that the restored session took from "Interference".
    EXPECT_FLOAT_EQ (tree.getRawParameterValue ("cutoff")->load(), 10.0f);
}
