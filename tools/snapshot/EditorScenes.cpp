/*
 * Builds pictures of the complete editor running on a real processor. Each registration pairs a
 * name, a caption and a size with a lambda that makes an EditorScene when called. The constructor
 * applies the theme, creates the editor, then settles the keyboard and the prompt; resized relies
 * on that editor existing.
 */
#include "SnapshotScenes.h"

#include "processor/PluginProcessor.h"
#include "ui/PluginEditor.h"

namespace
{
/** A processor and its editor filling the scene. The editor's download
    prompt is kept quiet (its timer is stopped), so the picture shows the
    editor itself whatever the machine's sample folder holds. */
struct EditorScene : juce::Component
{
    explicit EditorScene (bool showKeyboard, const juce::String& theme = "blueprint", bool asking = false)
    {
        processor.setBackgroundColour (theme);
        editor.reset (dynamic_cast<HalcyraAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        addAndMakeVisible (*editor);

        if (showKeyboard)
            editor->setWindowSize (true);

        editor->stopTimer();

        if (asking)
            editor->offerDownload();
    }

    ~EditorScene() override
    {
        // Order matters here: modal components are dismissed while the editor still exists, then
        // the processor is told to forget the editor, and only then is it deleted. JUCE expects
        // editorBeingDeleted before the editor's destructor runs.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    void resized() override
    {
        editor->setBounds (getLocalBounds());
        // A child that is modal at this moment is stretched over the whole editor; the others keep
        // the editor's own layout.
        for (auto* child : editor->getChildren())
            if (child->isCurrentlyModal())
                child->setBounds (editor->getLocalBounds());
    }

    HalcyraAudioProcessor processor;
    std::unique_ptr<HalcyraAudioProcessorEditor> editor;
};

const SnapshotSceneRegistration editorScene ({ "editor", "the whole editor, blueprint theme", 820, 350, [] {
    return std::make_unique<EditorScene> (false);
} });

const SnapshotSceneRegistration editorKeyboardScene ({ "editor-keyboard", "the whole editor with the on-screen keyboard", 820, 490, [] {
    return std::make_unique<EditorScene> (true);
} });

const SnapshotSceneRegistration editorRedScene ({ "editor-red", "the whole editor, theme \"red\"", 820, 350, [] {
    return std::make_unique<EditorScene> (false, "red");
} });
const SnapshotSceneRegistration editorPromptScene ({ "editor-prompt", "the editor asking for the sample content on its first start", 820, 350, [] {
    return std::make_unique<EditorScene> (false, "blueprint", true);
} });
} // namespace
