/*
 * Connects the processor's clock and save dialog to fixture members, so that a test decides the
 * time and the chosen file, and offers text forms of documents and menus for comparison.
 */
#include "support/PresetFixture.h"

#include "support/FactoryPresetTable.h"

using namespace juce;

namespace PlinkoraTest
{
PresetFixture::PresetFixture()
    : processor (std::make_unique<PresetTestProcessor>())
{
    processor->setClock ([this] { return now.load(); });
    processor->setSaveDialogLauncher ([this] (FileChooser&, int flags, std::function<void (const File&)> onChosen)
    {
        dialogFlags = flags;
        ++dialogsOpened;
        // Runs before the launcher returns, so no message loop is needed for the choice to arrive.
        onChosen (fileToChoose);
    });
}

void PresetFixture::change (const char* id, float plainValue)
{
    auto* parameter = tree().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

String PresetFixture::currentDocument()
{
    return tree().copyState().createXml()->toString();
}

String PresetFixture::documentWith (const StringPairArray& values)
{
    return writeDocumentFromTree (tree(), values);
}

File PresetFixture::writeProductFile (const String& relativePath, const String& content)
{
    auto file = productFolder().getChildFile (relativePath);
    file.getParentDirectory().createDirectory();
    // The flags write UTF-8 without a byte order mark, and the null line ending keeps the
    // content's line breaks as they are.
    file.replaceWithText (content, false, false, nullptr);
    return file;
}

void PresetFixture::attachComboBox()
{
    box = std::make_shared<ComboBox>();
    // Hooked up before the menu is filled, so that a change notified by the filling is counted
    // too.
    box->onChange = [this] { ++boxChanges; };
    processor->presetBox = box;
    processor->populatePresets();
}

String describeMenu (const PopupMenu& menu)
{
    StringArray parts;

    for (PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        // An item "Init" with ID 1 followed by a submenu "Bank" holding "Pad" with ID 2 gives
        // "Init=1,Bank[Pad=2]".
        if (item.subMenu != nullptr)
            parts.add (item.text + "[" + describeMenu (*item.subMenu) + "]");
        else
            parts.add (item.text + "=" + String (item.itemID));
    }

    return parts.joinIntoString (",");
}
}
