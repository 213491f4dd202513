/*
 * Checks the preset menu's layout and what choosing an item does. describeMenu flattens a menu to
 * text, with name=id for an item and name[...] for a submenu, so the tests can compare whole menus
 * at once. Item ids number the presets through all submenus, and loadPresetFromComboBox uses the
 * selected id to tell a factory preset from a user file of the same name.
 */
#include "support/PresetFixture.h"

using namespace juce;
using PlinkoraTest::describeMenu;
using PlinkoraTest::PresetFixture;

namespace
{
    // The ids run from 1 to 21 without a gap, so a preset added here shifts the ids after it, and
    // the user ids that start at 22.
    const char* const factoryPart =
        "Init=1,"
        "Instruments[Typewriter=2,Computer Keyboard=3,Midi Keyboard=4,Marshal Kit=5,Micron Kit=6,Uppercut Kit=7,"
        "Voltage Kit=8,Typewriter Bells=9,Typewriter Buzz=10],"
        "Factory[Big Room Boomer=11,Bootleg Business=12,For Whom The Bit Tolls=13,Had Too Much=14,"
        "Hipster Ambience=15,Interference=16,Mega Sega=17,No Plinkoras=18,QWERTY Riser=19,Robo-SMR=20,Wet Pluck=21]";
}

using PresetMenu = PresetFixture;

TEST_F (PresetMenu, WithNoUserFilesItEndsWithAnEmptyUserMenuAndCreatesBothFolders)
{
    // Before a combo box is attached, the processor's root menu holds the factory part alone; the
    // User submenu appears in the box's menu.
    EXPECT_EQ (describeMenu (processor->rootMenu), factoryPart);

    attachComboBox();
    EXPECT_EQ (describeMenu (*box->getRootMenu()), String (factoryPart) + ",User[]");
    EXPECT_TRUE (userFolder().isDirectory());
    EXPECT_TRUE (productFolder().isDirectory());
    EXPECT_EQ (box->getText(), "Init");
    EXPECT_EQ (box->getSelectedId(), 1);
}

TEST_F (PresetMenu, UserMenuListsBothFoldersAndTheirDirectSubfoldersInNameOrder)
{
    // Made in reverse order, so that only sorting gives the order below.
    for (const char* path : { "T/Deeper/G.PlinkoraPreset", "T/F.PlinkoraPreset", "E.PlinkoraPreset",
                              "Empty/notes.txt", "User Presets/S/D.PlinkoraPreset", "User Presets/S/C.PlinkoraPreset",
                              "User Presets/S/readme.txt", "User Presets/b.PlinkoraPreset",
                              "User Presets/A.PlinkoraPreset", "User Presets/Z.txt", "E.plinkorapreset" })
        writeProductFile (path, "x");

    // A folder with no presets gets no submenu, whether it is bare like this one or holds only
    // other files like "Empty".
    productFolder().getChildFile ("Nothing Inside").createDirectory();

    attachComboBox();
    // The user folder comes first, then the product folder, each with its own files before its
    // subfolders. G lies two folders down, and the .txt files and the lower-case extension do not
    // count, so they are missing.
    EXPECT_EQ (describeMenu (*box->getRootMenu()),
               String (factoryPart) + ",User[A=22,b=23,S[C=24,D=25],E=26,T[F=27]]");
}

TEST_F (PresetMenu, ChoosingAnItemLoadsFromItsGroup)
{
    writeProductFile ("User Presets/Wet Pluck.PlinkoraPreset",
                      documentWith ([] { StringPairArray v; v.set ("cutoff", "1234.0"); return v; }()));
    attachComboBox();

    struct Case { int id; float cutoff; const char* presetName; };
    // Ids 21 and 22 carry the same name, so the differing cutoffs show that the id and not the
    // text picks the factory preset or the user file.
    const Case cases[] = { { 21, 22000.0f, "Wet Pluck" }, { 22, 1234.0f, "Wet Pluck" }, { 9, 3000.0f, "Typewriter Bells" } };

    for (const auto& c : cases)
    {
        box->setSelectedId (c.id, dontSendNotification);
        processor->loadPresetFromComboBox();
        EXPECT_FLOAT_EQ (tree().getRawParameterValue ("cutoff")->load(), c.cutoff) << c.id;
        EXPECT_EQ (name(), c.presetName);
    }

    // A marked name selects no item: the factory branch finds nothing to load.
    const auto before = currentDocument();
    box->setText ("Typewriter Bells*", dontSendNotification);
    processor->loadPresetFromComboBox();
    EXPECT_EQ (currentDocument(), before);
    EXPECT_EQ (name(), "Typewriter Bells*");
    EXPECT_EQ (boxChanges, 0);
}
