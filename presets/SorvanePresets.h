#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "presets/PresetNameHandOver.h"

#include <atomic>
#include <functional>
#include <memory>

/** The preset manager, a base class of the processor.

    It holds the name of the current preset and marks it with "*" when a
    parameter changes later than 200 ms after a load, keeps the editor's
    preset combo box showing that name, loads factory presets from the
    embedded resources and user presets from files, saves and deletes user
    presets, and builds the preset menu.

    User presets live in <documents>/"Sorvane Audio"/<product>/"User Presets";
    the menu also lists preset files lying directly in the product folder and
    in its other direct subfolders.
*/
class SorvanePresets : public juce::AudioProcessorParameter::Listener,
                       public juce::Value::Listener,
                       public juce::Timer
{
public:
    SorvanePresets();
    ~SorvanePresets() override;

    /** Called once, at the end of the processor's construction: stores the
        tree, names and menu, listens to every parameter and names the
        preset "Init". */
    void setup (juce::AudioProcessorValueTreeState& parameterTree,
                const juce::String& productFolderName,
                const juce::String& extension,
                const juce::Array<juce::AudioProcessorParameter*>& parameters,
                const juce::PopupMenu& menu,
                int numPrograms);

    /** Stops the timers, stops listening to the parameters and the tree, and
        releases the combo box and the file chooser. The processor calls it
        first in its destructor, before the tree goes, on the message thread or
        with the message manager locked, since the timers, the box and the
        chooser belong to the message thread. */
    void detachFromParameters();

    //==============================================================================
    /** The change mark; runs on whatever thread changes the parameter. */
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    /** The combo-box sync (message thread). */
    void valueChanged (juce::Value&) override;
    void timerCallback() override;

    //==============================================================================
    /** Replaces the parameters from a factory preset (embedded) or a user
        preset file found by name below the product folder, then sets the
        name and the load time, whether or not anything was loaded. */
    virtual void loadPreset (const juce::String& presetName, bool isUserPreset);

    /** Opens the save dialog; the chosen file is written when it closes. */
    virtual void savePreset (juce::Component& parent);

    /** Asks, in a dialog over the parent, whether to delete the current user
        preset; does nothing unless its file lies in the user folder itself. */
    void deletePreset (juce::Component* parent);

    /** Rebuilds the combo box's menu: the factory part, then "User". */
    void populatePresets();

    /** One folder's pass of the "User" menu. */
    void addUserFilesToMenu (const juce::File& folder);

    /** Loads whatever the combo box shows: ids up to the factory count are
        factory presets, higher ids user presets. */
    void loadPresetFromComboBox();

    //==============================================================================
    juce::File getMakerFolder() const;
    juce::File getProductFolder() const;
    juce::File getUserFolder() const;

    /** Sets the preset name. On the message thread at once; from another
        thread (a host's program or state call) it is handed over. Never call
        it from the audio thread. */
    void setPresetName (const juce::String& name);

    /** The current preset name, with its mark, from any thread but the audio
        thread. */
    juce::String getPresetName();

    /** The time source of the change mark and of loads, in milliseconds since
        1970; the wall clock unless replaced. Set it before the manager is used
        from other threads. */
    using Clock = std::function<juce::int64()>;
    void setClock (Clock newClock);

    /** Opens the save dialog described by the chooser and the framework's
        browser flags, and calls back with the chosen file (empty when it was
        cancelled). The default launches the chooser asynchronously. */
    using SaveDialogLauncher = std::function<void (juce::FileChooser&, int flags,
                                                   std::function<void (const juce::File&)> onChosen)>;
    void setSaveDialogLauncher (SaveDialogLauncher newLauncher);

    //==============================================================================
    static constexpr juce::int64 quietTimeAfterLoadMs = 200;
    static constexpr int syncIntervalMs = 100;
    static constexpr int handOverIntervalMs = 50;

    juce::String productFolder;
    juce::String presetExtension;

    /** The name of the current preset; belongs to the message thread. */
    juce::Value presetValue;

    juce::PopupMenu rootMenu;
    juce::PopupMenu userMenu;

    /** The editor's preset combo box, shared with the editor. It stays here
        when the editor closes and is replaced by the next editor's box. */
    std::shared_ptr<juce::ComboBox> presetBox;

protected:
    /** Replaces the tree's state by a preset document or host state, keeping
        the tree's own type even when the document spells it in other letter
        case. */
    static void replaceTree (juce::AudioProcessorValueTreeState& tree, const juce::XmlElement& document);

    /** Makes the value of every child of a document whose id names a
        parameter (the tree takes those whatever their tag) finite and inside
        its parameter's range; a value that is no finite number takes the
        parameter's default. */
    static void keepValuesInRange (juce::AudioProcessorValueTreeState& tree, juce::ValueTree& document);

    /** The steps of loadPreset and savePreset on the given tree. */
    void loadPresetInto (juce::AudioProcessorValueTreeState& tree, const juce::String& presetName, bool isUserPreset);
    void savePresetFrom (juce::AudioProcessorValueTreeState& tree, juce::Component& parent);

    juce::AudioProcessorValueTreeState* apvts = nullptr;
    std::unique_ptr<juce::FileChooser> fileChooser;
    int numFactoryPrograms = 0;
    std::atomic<juce::int64> lastLoadTime { 0 };

private:
    struct HandOverTimer : juce::Timer
    {
        explicit HandOverTimer (SorvanePresets& o) : owner (o) {}
        void timerCallback() override { owner.applyHandOver(); }
        SorvanePresets& owner;
    };

    void loadFactoryPreset (juce::AudioProcessorValueTreeState& tree, const juce::String& presetName);
    void loadUserPreset (juce::AudioProcessorValueTreeState& tree, const juce::String& presetName);
    void saveChosenFile (juce::AudioProcessorValueTreeState& tree, const juce::File& chosenFile, juce::Component* parent);
    void confirmOverwrite (juce::AudioProcessorValueTreeState& tree, const juce::File& file, juce::Component* parent);
    void writePresetFile (juce::AudioProcessorValueTreeState& tree, const juce::File& file);
    void confirmDelete (const juce::File& file);

    void applyHandOver();
    void markModifiedIfDue (juce::int64 changeTime);
    void syncComboBox();
    juce::ComboBox* getUsableComboBox();
    bool isOnMessageThread() noexcept;
    void rememberMessageThread() noexcept;

    juce::Array<juce::AudioProcessorParameter*> listenedParameters;
    PresetNameHandOver handOver;
    HandOverTimer handOverTimer { *this };
    Clock clock;
    SaveDialogLauncher saveDialogLauncher;
    std::atomic<juce::Thread::ThreadID> messageThread { nullptr };
    int nextUserId = 0;

    // The box last seen and the look-and-feel it drew with while it sat in its
    // editor; compared by address only, never used.
    const juce::ComboBox* boxSeen = nullptr;
    const juce::LookAndFeel* boxLookAndFeel = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SorvanePresets)
};
