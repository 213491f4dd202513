/*
 * Pins down how an instrument description turns into settings: note names into numbers, words into
 * modes, bounds into zones, and file names into files inside the sample folder. Settings are
 * inherited by handing the result for an outer element to the call for the inner one, and an empty
 * {} stands for having no outer element, which leaves the built-in defaults.
 */
#include <gtest/gtest.h>

#include "sampler/InstrumentDescription.h"
#include "sampler/MidiTools.h"
#include "support/TestHome.h"

namespace ID = InstrumentDescription;

namespace
{
// A parse failure is reported but does not stop the test, and the null goes back to the caller, so
// the texts given here must be well formed. Pointers to elements last only as long as the returned
// document.
std::unique_ptr<juce::XmlElement> parse (const char* text)
{
    auto xml = juce::parseXML (juce::String (text));
    EXPECT_NE (xml, nullptr) << text;
    return xml;
}
}

TEST (MidiNoteNames, NamesGiveTheirNumbersWithC3AtSixty)
{
    // A name gives (octave + 2) * 12 plus its semitone: G9 is 11 * 12 + 7 = 139, so results are
    // not limited to 127. The fallback rows fit octave 0 and semitone 0 for a part that is not
    // read: "Db3" gives 24 + 2 = 26, the empty text 24.
    const struct { const char* name; int number; } cases[] = {
        { "C-2", 0 }, { "C2", 48 }, { "C#3", 61 }, { "A3", 69 }, { "A#-1", 22 }, { "B3", 71 },
        { "C3", 60 }, { "C8", 120 }, { "G8", 127 }, { "G9", 139 },
        // Not note names: flats and lower case fall back on what the text does hold.
        { "Db3", 26 }, { "c3", 24 }, { "E", 28 }, { "", 24 }, { "  F#  4", 78 }, { "C+1", 36 },
        // Absurd octaves saturate instead of overflowing.
        { "C99999999999", std::numeric_limits<int>::max() },
    };
    for (const auto& c : cases)
        EXPECT_EQ (MidiTools::MIDInameToNumber (c.name), c.number) << c.name;
}

TEST (InstrumentDescription, MissingAttributesKeepTheBuiltInDefaults)
{
    const ID::SampleParams s = ID::getSampleParamsForElement (parse ("<GROUP/>").get(), {});
    EXPECT_EQ (s.attack, 0.0);
    EXPECT_EQ (s.decay, 0.0);
    EXPECT_EQ (s.sustain, 1.0);
    EXPECT_EQ (s.release, 0.01);
    EXPECT_EQ (s.loopMode, 0);
    EXPECT_EQ (s.sequenceMode, 0);
    EXPECT_EQ (s.minVelocity, 0.0);
    EXPECT_EQ (s.maxVelocity, 1.0);
    EXPECT_EQ (s.low, "C-2");
    EXPECT_EQ (s.high, "C8");
    EXPECT_FALSE (s.globalAdsr);

    const ID::DataParams d = ID::getDataParamsForElement (parse ("<DATA/>").get(), {});
    EXPECT_EQ (d.filename, "");
    EXPECT_EQ (d.loopStart, 0);
    EXPECT_EQ (d.loopEnd, 0);
    EXPECT_EQ (d.loopFade, -1);
    EXPECT_EQ (d.root, "C2");
    EXPECT_EQ (d.gain, 1.0f);

    const auto v = ID::getVoiceSettings (parse ("<SETTINGS/>").get());
    EXPECT_EQ (v.numVoices, 1);
    EXPECT_TRUE (v.voiceStealingEnabled);
}

TEST (InstrumentDescription, EachLevelReplacesOnlyTheAttributesItCarries)
{
    auto patch = parse (R"(
        <PATCH>
          <GROUPS Root="A3" Attack="0.5" LoopMode="forward" Gain="0.25">
            <GROUP Decay="0.2" LoopMode="loop" Filename="group.wav">
              <SAMPLE Low="C3" High="C4" Sustain="0.5" Root="C3">
                <DATA Filename="a.wav" LoopEnd="900" Attack="9" Low="C0"/>
              </SAMPLE>
            </GROUP>
          </GROUPS>
        </PATCH>)");
    auto* groups = patch->getChildByName ("GROUPS");
    auto* group = groups->getChildByName ("GROUP");
    auto* sample = group->getChildByName ("SAMPLE");
    auto* data = sample->getChildByName ("DATA");

    // Each call starts from the result for the level above and overrides what its own element
    // carries, so the levels must be read from the outside in. GROUP has no Attack, so the 0.5 of
    // GROUPS passes through it to SAMPLE.
    const auto sGroups = ID::getSampleParamsForElement (groups, {});
    const auto sGroup = ID::getSampleParamsForElement (group, sGroups);
    const auto sSample = ID::getSampleParamsForElement (sample, sGroup);
    EXPECT_EQ (sGroups.loopMode, 1);
    EXPECT_EQ (sSample.attack, 0.5);   // from GROUPS
    EXPECT_EQ (sSample.decay, 0.2);    // from GROUP
    EXPECT_EQ (sSample.loopMode, 0);   // "loop" is no word: no loop, though GROUPS said forward
    EXPECT_EQ (sSample.sustain, 0.5);
    EXPECT_EQ (sSample.low, "C3");
    EXPECT_EQ (sSample.high, "C4");

    // The same elements are read again for the data settings, this time down to DATA. Root goes
    // A3, A3, C3, C3, because GROUP and DATA carry none and keep what they are given.
    const auto dGroups = ID::getDataParamsForElement (groups, {});
    const auto dGroup = ID::getDataParamsForElement (group, dGroups);
    const auto dSample = ID::getDataParamsForElement (sample, dGroup);
    const auto dData = ID::getDataParamsForElement (data, dSample);
    EXPECT_EQ (dGroup.root, "A3");
    EXPECT_EQ (dGroup.filename, "group.wav");
    EXPECT_EQ (dData.root, "C3");
    EXPECT_EQ (dData.filename, "a.wav");
    EXPECT_EQ (dData.gain, 0.25f);
    EXPECT_EQ (dData.loopEnd, 900);
}

TEST (InstrumentDescription, ValueSyntaxOfTheAttributeReaders)
{
    // An attribute that is present but unreadable counts as zero, not as missing: Gain="" gives 0,
    // while the last row, whose gain is not recognised, keeps the default 1. Integers stop at the
    // first character that does not fit, so "12.7" gives 12. Non-finite numbers become 0, yet a
    // negative gain stays.
    const struct { const char* xml; double attack; int loopStart; bool globalAdsr; float gain; } cases[] = {
        { R"(<S Attack="1.5" LoopStart="12.7" GlobalADSR="yes" Gain="0.5"/>)", 1.5, 12, true, 0.5f },
        { R"(<S Attack="x" LoopStart="  -3x" GlobalADSR="1" Gain=""/>)", 0.0, -3, true, 0.0f },
        { R"(<S Attack="" LoopStart="" GlobalADSR="on" Gain="nan"/>)", 0.0, 0, false, 0.0f },
        { R"(<S Attack="inf" LoopStart="99999999999" GlobalADSR=" True" Gain="-2"/>)", 0.0, std::numeric_limits<int>::max(), true, -2.0f },
        { R"(<S attack="7" loopstart="7" globaladsr="1" gain="7"/>)", 0.0, 0, false, 1.0f }, // names are case-sensitive
    };
    for (const auto& c : cases)
    {
        auto e = parse (c.xml);
        const auto s = ID::getSampleParamsForElement (e.get(), {});
        const auto d = ID::getDataParamsForElement (e.get(), {});
        EXPECT_EQ (s.attack, c.attack) << c.xml;
        EXPECT_EQ (d.loopStart, c.loopStart) << c.xml;
        EXPECT_EQ (s.globalAdsr, c.globalAdsr) << c.xml;
        EXPECT_EQ (d.gain, c.gain) << c.xml;
    }
}

TEST (InstrumentDescription, ModeWordsIgnoreCaseAndUnknownWordsMeanZero)
{
    // Each word goes through both readers, so a loop word must mean nothing as a sequence word and
    // the reverse. Spaces are not trimmed and mode numbers are not accepted.
    const struct { const char* word; int loop; int sequence; } cases[] = {
        { "forward", 1, 0 }, { "PingPong", 2, 0 }, { "ONESHOT", 3, 0 }, { "noteOff", 4, 0 },
        { "random", 0, 1 }, { "TrueRandom", 0, 2 }, { "always", 0, 3 },
        { "loop", 0, 0 }, { "", 0, 0 }, { " forward", 0, 0 }, { "2", 0, 0 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (ID::loopModeFromWord (c.word), c.loop) << c.word;
        EXPECT_EQ (ID::sequenceModeFromWord (c.word), c.sequence) << c.word;
    }
}

TEST (InstrumentDescription, VoiceSettingsAreClampedToTheVoiceLimit)
{
    // A missing NumVoices gives the default of 1, but a value that is there is read as an integer
    // and clamped to 0..maxNumVoices, so -4 and "many" both end at 0.
    const struct { const char* xml; int voices; bool stealing; } cases[] = {
        { R"(<SETTINGS NumVoices="8" VoiceStealingEnabled="false"/>)", 8, false },
        { R"(<SETTINGS NumVoices="0"/>)", 0, true },
        { R"(<SETTINGS NumVoices="-4" VoiceStealingEnabled="yes"/>)", 0, true },
        { R"(<SETTINGS NumVoices="100000000"/>)", ID::maxNumVoices, true },
        { R"(<SETTINGS NumVoices="many"/>)", 0, true },
    };
    for (const auto& c : cases)
    {
        const auto v = ID::getVoiceSettings (parse (c.xml).get());
        EXPECT_EQ (v.numVoices, c.voices) << c.xml;
        EXPECT_EQ (v.voiceStealingEnabled, c.stealing) << c.xml;
    }
    EXPECT_EQ (ID::getVoiceSettings (nullptr).numVoices, 1);
}

TEST (InstrumentDescription, ZonesAreRepairedWhenTheirBoundsAreReversed)
{
    // The high name is the last note inside, while maxNote is one past it, so C3..C3 becomes
    // 60..61. Reversed bounds are not swapped: the lower one is pulled down to the upper. D3..C3
    // would be 62..61 and ends as 61..61, which holds no note; velocities 0.8..0.2 end as
    // 0.2..0.2.
    const struct { const char* low; const char* high; double minV; double maxV; int minNote; int maxNote; float minVel; float maxVel; } cases[] = {
        { "C3", "C3", 0.0, 1.0, 60, 61, 0.0f, 1.0f },
        { "D3", "C3", 0.5, 0.5, 61, 61, 0.5f, 0.5f },
        { "C-2", "C8", 0.8, 0.2, 0, 121, 0.2f, 0.2f },
    };
    for (const auto& c : cases)
    {
        ID::SampleParams p;
        p.low = c.low;
        p.high = c.high;
        p.minVelocity = c.minV;
        p.maxVelocity = c.maxV;
        const auto notes = ID::noteZoneFor (p);
        const auto velocities = ID::velocityZoneFor (p);
        EXPECT_EQ (notes.minNote, c.minNote) << c.low << ".." << c.high;
        EXPECT_EQ (notes.maxNote, c.maxNote) << c.low << ".." << c.high;
        EXPECT_EQ (velocities.minVelocity, c.minVel);
        EXPECT_EQ (velocities.maxVelocity, c.maxVel);
    }
}

TEST (InstrumentDescription, RootFrequencyFollowsTheRootNote)
{
    ID::DataParams p;
    // With A3 = 69 at 440 Hz, C2 = 48 lies 21 semitones lower: 440 * 2^(-21/12) is about 130.8128.
    // That figure is rounded to four decimals, hence the tolerance.
    EXPECT_NEAR (ID::rootFrequencyFor (p), 130.8128, 1.0e-4); // default C2 = 48
    p.root = "A3";
    EXPECT_DOUBLE_EQ (ID::rootFrequencyFor (p), 440.0);
    p.root = "A4";
    EXPECT_DOUBLE_EQ (ID::rootFrequencyFor (p), 880.0);
}

TEST (InstrumentDescription, TagsBelowTheRootIgnoreCaseButTheRootDoesNot)
{
    // The lower-case groups element stands first, so finding n = 1 shows that the first match in
    // document order wins over an exact one that follows.
    auto patch = parse (R"(<PATCH><other/><groups n="1"/><GROUPS n="2"/><Settings/><Group/><GROUP/></PATCH>)");
    EXPECT_TRUE (ID::isDescriptionRoot (*patch));
    EXPECT_FALSE (ID::isDescriptionRoot (*parse ("<patch/>")));
    EXPECT_FALSE (ID::isDescriptionRoot (*parse ("<Patch/>")));

    ASSERT_NE (ID::findChild (*patch, "GROUPS"), nullptr);
    EXPECT_EQ (ID::findChild (*patch, "GROUPS")->getStringAttribute ("n"), "1");
    EXPECT_NE (ID::findChild (*patch, "SETTINGS"), nullptr);
    EXPECT_EQ (ID::findChild (*patch, "DATA"), nullptr);
    EXPECT_EQ (ID::findChildren (*patch, "GROUP").size(), 2);
}

TEST (InstrumentDescription, SampleFilesMustStayInsideTheFolder)
{
    PlinkoraTest::ScopedTempFolder temp;
    const auto folder = temp.getChildFile ("Samples");
    folder.getChildFile ("sub").createDirectory();
    const auto outside = temp.getChildFile ("outside");
    outside.createDirectory();
    outside.getChildFile ("secret.wav").replaceWithText ("x");
    // Both links lead out of the folder. If they were not created, link/secret.wav and file.wav
    // would be plain names inside it and the refusals below would test nothing.
    ASSERT_TRUE (outside.createSymbolicLink (folder.getChildFile ("link"), true));
    ASSERT_TRUE (outside.getChildFile ("secret.wav").createSymbolicLink (folder.getChildFile ("file.wav"), true));

    // A name is judged by where it leads, not by its spelling: sub/../a.wav comes back inside and
    // passes. The file need not exist, as a.wav is never created. The folder itself, named by ""
    // or ".", is refused.
    const struct { const char* name; bool accepted; } cases[] = {
        { "a.wav", true }, { "sub/a.wav", true }, { "sub/../a.wav", true }, { "./a.wav", true },
        { "", false }, { ".", false }, { "../outside/secret.wav", false }, { "sub/../../outside/secret.wav", false },
        { "/etc/passwd", false }, { "link/secret.wav", false }, { "file.wav", false },
    };
    for (const auto& c : cases)
    {
        const auto file = ID::resolveSampleFile (folder, c.name);
        EXPECT_EQ (file != juce::File(), c.accepted) << c.name;
        if (c.accepted)
            EXPECT_TRUE (file.isAChildOf (folder)) << c.name;
    }
    // A name that resolves into the folder by its absolute path is still inside it.
    EXPECT_EQ (ID::resolveSampleFile (folder, folder.getChildFile ("a.wav").getFullPathName()), folder.getChildFile ("a.wav"));
}
