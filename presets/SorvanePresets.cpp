#include "presets/SorvanePresets.h"

#include <BinaryData.h>

#include "content/MessageWindow.h"

#include <cmath>
#include <iostream>

using namespace juce;

namespace
{
    const char* const makerFolderName = "Sorvane Audio";
    const char* const userFolderName = "User Presets";
    const char* const deletedName = "*deleted*";

    /** Folder listings come back in whatever order the file system keeps;
        sort them so that the menu and the file that wins among equal names
        never depend on it. */
    Array<File> sortedByPath (Array<File> files)
    {
        std::sort (files.begin(), files.end(), [] (const File& a, const File& b)
        {
            const auto& pathA = a.getFullPathName();
            const auto& pathB = b.getFullPathName();
            const auto natural = pathA.compareNatural (pathB);
            return natural != 0 ? natural < 0 : pathA.compare (pathB) < 0;
        });

        return files;
    }

    /** The preset files lying directly in a folder. The file system's pattern
        match may ignore letter case, but loading never does, so only files
        whose extension matches exactly are taken. */
    Array<File> presetFilesIn (const File& folder, const String& extension)
    {
        auto files = folder.findChildFiles (File::findFiles, false, "*" + extension);
        files.removeIf ([&extension] (const File& f) { return ! f.getFileName().endsWith (extension); });
        return sortedByPath (files);
    }

    /** Parses a preset document and checks that its root element names the
        tree's type, letter case ignored (as XmlElement::hasTagName compares,
        without its debug check on the letter case). */
    std::unique_ptr<XmlElement> parsePresetDocument (const String& text, const Identifier& type, String& problem)
    {
        auto xml = parseXML (text);

        if (xml == nullptr)
            problem = "not an XML document";
        else if (! xml->getTagName().equalsIgnoreCase (type.toString()))
            problem = "its root element is not " + type.toString();
        else
            return xml;

        return nullptr;
    }

    /** The file-name field of the framework's own file dialog, or null. */
    TextEditor* findFileNameField (Component& dialog)
    {
        for (auto* child : dialog.getChildren())
        {
            // The browser's only text field of its own is the file name; the
            // folder box makes its editor only while one edits the path.
            if (dynamic_cast<FileBrowserComponent*> (&dialog) != nullptr)
                if (auto* field = dynamic_cast<TextEditor*> (child); field != nullptr && ! field->isReadOnly())
                    return field;

            if (auto* field = findFileNameField (*child))
                return field;
        }

        return nullptr;
    }

    /** The framework's own dialog opens at its default size (600 x 500)
        centred on its parent, the editor, which is often smaller (820 x 350
        and less): the name field and the buttons lay outside it, out of
        sight. The dialog is kept inside the editor, with a small gap. */
    void fitInsideParent (Component& dialog)
    {
        auto* parent = dialog.getParentComponent();
        if (parent == nullptr)
            return;

        const auto area = parent->getLocalBounds().reduced (10);
        dialog.setBounds (area.withSizeKeepingCentre (jmin (dialog.getWidth(), area.getWidth()),
                                                      jmin (dialog.getHeight(), area.getHeight())));
    }

    void launchNativeSaveDialog (FileChooser& chooser, int flags, std::function<void (const File&)> onChosen)
    {
        chooser.launchAsync (flags, [onChosen = std::move (onChosen)] (const FileChooser& fc)
        {
            onChosen (fc.getResult());
        });

        // On Linux the native dialog is a separate helper program (zenity or
        // kdialog), whose own window takes the typing. Where neither is
        // installed the framework shows its own dialog, modal from here on,
        // which keeps the keyboard focus on its frame: typed keys went nowhere
        // until the name field was clicked. A person types a name and
        // presses Return, so the name field takes the focus at once.
        if (auto* dialog = dynamic_cast<FileChooserDialogBox*> (Component::getCurrentlyModalComponent()))
        {
            fitInsideParent (*dialog);

            if (auto* field = findFileNameField (*dialog))
                field->grabKeyboardFocus();
        }
    }
}

//==============================================================================
void SorvanePresets::replaceTree (AudioProcessorValueTreeState& tree, const XmlElement& document)
{
    const auto type = tree.state.getType();
    auto loaded = ValueTree::fromXml (document);
    keepValuesInRange (tree, loaded);

    if (loaded.getType() != type)
    {
        ValueTree renamed (type);
        renamed.copyPropertiesAndChildrenFrom (loaded, nullptr);
        loaded = renamed;
    }

    tree.replaceState (loaded);
}

void SorvanePresets::keepValuesInRange (AudioProcessorValueTreeState& tree, ValueTree& document)
{
    // Files and host states may hold any text: a value that is no finite
    // number takes the parameter's default, any other is kept inside the
    // parameter's range, so that nothing non-finite ever reaches the audio.
    static const Identifier paramType ("PARAM"), idProperty ("id"), valueProperty ("value");

    for (auto child : document)
    {
        if (! child.hasType (paramType))
            continue;

        auto* parameter = tree.getParameter (child.getProperty (idProperty).toString());

        if (parameter == nullptr || ! child.hasProperty (valueProperty))
            continue;

        const auto& range = parameter->getNormalisableRange();
        const auto value = (double) child.getProperty (valueProperty);
        const auto kept = std::isfinite (value) ? jlimit ((double) range.start, (double) range.end, value)
                                                : (double) parameter->convertFrom0to1 (parameter->getDefaultValue());

        if (kept != value)
            child.setProperty (valueProperty, kept, nullptr);
    }
}

SorvanePresets::SorvanePresets()
    : clock ([] { return Time::currentTimeMillis(); }),
      saveDialogLauncher (launchNativeSaveDialog)
{
}

SorvanePresets::~SorvanePresets()
{
    // The parameters belong to the processor's framework base, which is
    // destroyed right after this, and none changes during teardown.
    stopTimer();
    handOverTimer.stopTimer();
    presetValue.removeListener (this);
    fileChooser.reset();
    presetBox.reset();
}

void SorvanePresets::setup (AudioProcessorValueTreeState& parameterTree,
                            const String& productFolderName,
                            const String& extension,
                            const Array<AudioProcessorParameter*>& parameters,
                            const PopupMenu& menu,
                            int numPrograms)
{
    if (MessageManager::existsAndIsCurrentThread())
        rememberMessageThread();

    apvts = &parameterTree;
    productFolder = productFolderName;
    presetExtension = extension;

    for (auto* parameter : parameters)
        parameter->addListener (this);

    listenedParameters = parameters;

    presetValue = "Init";
    handOver.setShownName ("Init");
    rootMenu = menu;
    numFactoryPrograms = numPrograms;
    presetValue.addListener (this);
    lastLoadTime = clock();

    // Names and marks from other threads reach the shown name through this
    // poll, so that the audio thread never posts a message.
    handOverTimer.startTimer (handOverIntervalMs);
}

void SorvanePresets::detachFromParameters()
{
    stopTimer();
    handOverTimer.stopTimer();

    for (auto* parameter : listenedParameters)
        parameter->removeListener (this);

    listenedParameters.clear();
    apvts = nullptr;

    // Components, so they go here, where the caller guarantees the message
    // thread or its lock, rather than in the destructor, which may run on
    // any thread without it.
    fileChooser.reset();
    presetBox.reset();
    boxSeen = nullptr;
    boxLookAndFeel = nullptr;
}

//==============================================================================
void SorvanePresets::parameterValueChanged (int, float)
{
    const auto now = clock();

    if (isOnMessageThread())
    {
        applyHandOver();
        markModifiedIfDue (now);
        return;
    }

    // Another thread: no lock and no allocation; the message thread applies it.
    if (handOver.isMarked() || now - lastLoadTime.load() <= quietTimeAfterLoadMs)
        return;

    handOver.postMark (now);
}

void SorvanePresets::parameterGestureChanged (int, bool) {}

void SorvanePresets::markModifiedIfDue (int64 changeTime)
{
    const auto name = presetValue.toString();

    if (name.containsChar ('*') || changeTime - lastLoadTime.load() <= quietTimeAfterLoadMs)
        return;

    setPresetName (name + "*");
}

void SorvanePresets::valueChanged (Value&)
{
    handOver.noteShownName (presetValue.toString());
    applyHandOver();
    syncComboBox();
}

void SorvanePresets::timerCallback()
{
    applyHandOver();
    syncComboBox();
}

void SorvanePresets::syncComboBox()
{
    auto* box = getUsableComboBox();

    if (box == nullptr)
        return;

    const auto name = presetValue.toString();

    if (box->getText() == name)
        return;

    // No change notification, so the sync never loads a preset.
    box->setText (name, dontSendNotification);
}

ComboBox* SorvanePresets::getUsableComboBox()
{
    auto* box = presetBox.get();

    if (box == nullptr)
        return nullptr;

    const auto* lookAndFeel = &box->getLookAndFeel();

    // A new box, or one that sits in its editor, draws with a living
    // look-and-feel: remember which one.
    if (box != boxSeen || box->getParentComponent() != nullptr)
    {
        boxSeen = box;
        boxLookAndFeel = lookAndFeel;
        return box;
    }

    // The box of a closed editor keeps following the name while it draws
    // with the same look-and-feel. Once that one has gone (the framework
    // then hands the box its own default), the box is left alone until the
    // next editor replaces it.
    return lookAndFeel == boxLookAndFeel ? box : nullptr;
}

void SorvanePresets::applyHandOver()
{
    rememberMessageThread();

    String posted;
    if (handOver.takePostedName (posted))
        presetValue = posted;

    const auto markTime = handOver.takeMark();

    // Applied only if no load came after the change.
    if (markTime >= 0)
        markModifiedIfDue (markTime);
}

void SorvanePresets::setPresetName (const String& name)
{
    if (isOnMessageThread())
    {
        handOver.setShownName (name);
        presetValue = name;
    }
    else
    {
        handOver.postName (name);
    }
}

String SorvanePresets::getPresetName()
{
    if (isOnMessageThread())
    {
        applyHandOver();
        return presetValue.toString();
    }

    return handOver.peekName (lastLoadTime.load(), quietTimeAfterLoadMs);
}

void SorvanePresets::setClock (Clock newClock)
{
    clock = std::move (newClock);
}

void SorvanePresets::setSaveDialogLauncher (SaveDialogLauncher newLauncher)
{
    saveDialogLauncher = std::move (newLauncher);
}

bool SorvanePresets::isOnMessageThread() noexcept
{
    const auto id = messageThread.load();
    return id != nullptr && id == Thread::getCurrentThreadId();
}

void SorvanePresets::rememberMessageThread() noexcept
{
    messageThread = Thread::getCurrentThreadId();
}

//==============================================================================
File SorvanePresets::getMakerFolder() const
{
    return File::getSpecialLocation (File::userDocumentsDirectory).getChildFile (makerFolderName);
}

File SorvanePresets::getProductFolder() const
{
    return getMakerFolder().getChildFile (productFolder);
}

File SorvanePresets::getUserFolder() const
{
    return getProductFolder().getChildFile (userFolderName);
}

//==============================================================================
void SorvanePresets::loadPreset (const String& presetName, bool isUserPreset)
{
    if (apvts != nullptr)
        loadPresetInto (*apvts, presetName, isUserPreset);
}

void SorvanePresets::loadPresetInto (AudioProcessorValueTreeState& tree, const String& presetName, bool isUserPreset)
{
    if (isUserPreset)
        loadUserPreset (tree, presetName);
    else
        loadFactoryPreset (tree, presetName);

    // After the replacement, so that its own parameter changes leave no mark.
    lastLoadTime = clock();
    setPresetName (presetName);
}

void SorvanePresets::loadFactoryPreset (AudioProcessorValueTreeState& tree, const String& presetName)
{
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const String fileName (BinaryData::originalFilenames[i]);

        if (fileName.dropLastCharacters (presetExtension.length()) != presetName)
            continue;

        int size = 0;
        const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);

        String problem;
        if (data != nullptr)
            if (auto xml = parsePresetDocument (String::fromUTF8 (data), tree.state.getType(), problem))
                replaceTree (tree, *xml);

        return;
    }
}

void SorvanePresets::loadUserPreset (AudioProcessorValueTreeState& tree, const String& presetName)
{
    const auto userFolder = getUserFolder();

    if (! userFolder.isDirectory())
        userFolder.createDirectory();

    const auto wantedName = presetName + presetExtension;
    const auto files = getProductFolder().findChildFiles (File::findFiles, true, "*", File::FollowSymlinks::noCycles);

    // Every file of that name replaces the tree in turn; the last one listed decides.
    for (const auto& file : sortedByPath (files))
    {
        if (file.getFileName() != wantedName)
            continue;

        String problem;
        if (auto xml = parsePresetDocument (file.loadFileAsString(), tree.state.getType(), problem))
            replaceTree (tree, *xml);
        else
            std::cout << "Could not load preset " << file.getFullPathName() << ": " << problem << std::endl;
    }
}

//==============================================================================
void SorvanePresets::savePreset (Component& parent)
{
    if (apvts != nullptr)
        savePresetFrom (*apvts, parent);
}

void SorvanePresets::savePresetFrom (AudioProcessorValueTreeState& tree, Component& parent)
{
    fileChooser = std::make_unique<FileChooser> ("Save as", getUserFolder(), "*" + presetExtension,
                                                 true, false, &parent);

    const int flags = FileBrowserComponent::saveMode
                    | FileBrowserComponent::canSelectFiles
                    | FileBrowserComponent::warnAboutOverwriting;

    saveDialogLauncher (*fileChooser, flags, [this, &tree, safeParent = Component::SafePointer<Component> (&parent)] (const File& chosen)
    {
        saveChosenFile (tree, chosen, safeParent.getComponent());
    });
}

void SorvanePresets::saveChosenFile (AudioProcessorValueTreeState& tree, const File& chosenFile, Component* parent)
{
    if (chosenFile == File())
        return;

    // Only files with the extension are listed and loaded.
    auto file = chosenFile;
    const auto fileName = file.getFileName();

    if (! fileName.endsWith (presetExtension))
    {
        file = fileName.endsWithIgnoreCase (presetExtension)
                 ? file.getSiblingFile (fileName.dropLastCharacters (presetExtension.length()) + presetExtension)
                 : file.getSiblingFile (fileName + presetExtension);
    }

    // The file chooser warned about overwriting the name it was given; when
    // the extension leads to another file that exists, ask here.
    if (file != chosenFile && file.exists())
    {
        confirmOverwrite (tree, file, parent);
        return;
    }

    writePresetFile (tree, file);
}

void SorvanePresets::confirmOverwrite (AudioProcessorValueTreeState& tree, const File& file, Component* parent)
{
    // Without a parent to ask in, the old file is kept.
    if (parent == nullptr)
    {
        std::cout << "Could not save preset " << file.getFullPathName() << ": it exists" << std::endl;
        return;
    }

    auto* window = new MessageWindow();
    window->setVisible (true);
    parent->addChildComponent (window);
    window->setMessage ("Replace Preset",
                        "'" + file.getFileNameWithoutExtension() + "' already exists. Do you want to replace it?",
                        "Cancel", "Replace");
    window->setBoundsRelative (0.0f, 0.0f, 1.0f, 1.0f);
    window->enterModalState (true, ModalCallbackFunction::create ([this, &tree, file] (int result)
    {
        if (result != 0)
            writePresetFile (tree, file);
    }), true);
}

void SorvanePresets::writePresetFile (AudioProcessorValueTreeState& tree, const File& file)
{
    // The document goes to a temporary file first, which replaces the old
    // file only once it is complete, so a failed save loses nothing.
    const auto xml = tree.copyState().createXml();

    if (xml == nullptr || file.getParentDirectory().createDirectory().failed() || ! xml->writeTo (file))
    {
        std::cout << "Could not save preset " << file.getFullPathName() << std::endl;
        return;
    }

    populatePresets();
    setPresetName (file.getFileNameWithoutExtension());
}

//==============================================================================
void SorvanePresets::deletePreset (Component* parent)
{
    const auto name = getPresetName();
    const auto userFolder = getUserFolder();
    const auto file = userFolder.getChildFile (name + presetExtension);

    // Only a file lying in the user folder itself: a name with a path in it
    // (from host state, say) never reaches another folder.
    if (parent == nullptr
        || file.getParentDirectory() != userFolder
        || file.getFileName() != name + presetExtension
        || ! file.existsAsFile())
        return;

    auto* window = new MessageWindow();
    window->setVisible (true);
    parent->addChildComponent (window);
    window->setMessage ("Delete Preset", "Are you sure you want to delete '" + name + "'?", "Cancel", "Delete");
    window->setBoundsRelative (0.0f, 0.0f, 1.0f, 1.0f);
    window->enterModalState (true, ModalCallbackFunction::create ([this, file] (int result)
    {
        if (result != 0)
            confirmDelete (file);
    }), true);
}

void SorvanePresets::confirmDelete (const File& file)
{
    file.deleteFile();
    populatePresets();
    setPresetName (deletedName);
}

//==============================================================================
void SorvanePresets::populatePresets()
{
    auto* box = getUsableComboBox();

    if (box == nullptr)
        return;

    box->clear (dontSendNotification);
    *box->getRootMenu() = rootMenu;

    userMenu.clear();
    nextUserId = numFactoryPrograms + 1;

    const auto userFolder = getUserFolder();
    addUserFilesToMenu (userFolder);
    addUserFilesToMenu (userFolder.getParentDirectory());

    box->getRootMenu()->addSubMenu ("User", userMenu);
    syncComboBox();
}

void SorvanePresets::addUserFilesToMenu (const File& folder)
{
    if (! folder.isDirectory())
        folder.createDirectory();

    for (const auto& file : presetFilesIn (folder, presetExtension))
        userMenu.addItem (nextUserId++, file.getFileNameWithoutExtension());

    for (const auto& subfolder : sortedByPath (folder.findChildFiles (File::findDirectories, false, "*")))
    {
        if (subfolder.getFileName() == userFolderName)
            continue;

        const auto files = presetFilesIn (subfolder, presetExtension);

        if (files.isEmpty())
            continue;

        PopupMenu submenu;
        for (const auto& file : files)
            submenu.addItem (nextUserId++, file.getFileNameWithoutExtension());

        userMenu.addSubMenu (subfolder.getFileName(), submenu);
    }
}

void SorvanePresets::loadPresetFromComboBox()
{
    if (presetBox == nullptr)
        return;

    const auto text = presetBox->getText();
    const auto id = presetBox->getSelectedId();

    loadPreset (text, id > numFactoryPrograms);
}
