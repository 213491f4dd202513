#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/EditorSizeConstrainer.h"
#include "ui/MeterSlider.h"
#include "ui/ModulationSourceDragger.h"
#include "ui/SliderController.h"
#include "ui/UserInterface.h"

#include <array>
#include <memory>

class HalcyraAudioProcessor;

/** The plug-in's window.

    Everything is laid out on a fixed design of 820 x 350 units (820 x 490 while
    the on-screen keyboard is shown), scaled uniformly into the window and
    centred. The window keeps the design's aspect ratio; its width is kept in
    the processor (and so in the host state) for the next editor.

    While the sample folder does not validate, a 1 ms timer offers the content
    download once the window is visible, and watches a download to its end;
    once the folder validates the timer stops. Everything here runs on the
    message thread.
*/
class HalcyraAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public juce::DragAndDropContainer,
                                    public juce::Button::Listener,
                                    public juce::ScrollBar::Listener,
                                    public juce::Timer
{
public:
    HalcyraAudioProcessorEditor (HalcyraAudioProcessor& processor,
                                 juce::AudioProcessorValueTreeState& parameterTree);
    ~HalcyraAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Offers the download while the sample folder does not validate. */
    void timerCallback() override;

    void buttonClicked (juce::Button*) override;
    /** The Sync buttons' state changes decide which rate knob is shown. */
    void buttonStateChanged (juce::Button*) override;
    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;

    /** Shows modulator A's (0) or B's (1) controls and points the envelope and
        LFO handles at that modulator's sources. */
    void showMod (int m);

    /** Sets the design (with or without the keyboard), its aspect ratio and
        size limits, asks for the size the stored width gives that design, and
        restarts the 1 ms timer. */
    void setWindowSize (bool showKeyboard);

    /** The design area in pixels for a window of w x h: the design's aspect
        ratio fitted into the window and centred. */
    juce::Rectangle<float> getDesignArea (int w, int h) const;

    /** A design rectangle converted to the integer pixel rectangle it covers
        in the current window. */
    juce::Rectangle<int> toPixels (float x, float y, float width, float height) const;

    /** Shows the download question over the whole editor, as the timer does
        when the sample folder does not validate. */
    void offerDownload();

    /** The picture of the selected instrument, drawn by paint. */
    juce::Drawable* getInstrumentPicture() const;

    static constexpr double designAspect = 2.342857142857143;         // 820 / 350
    static constexpr double keyboardDesignAspect = 1.6734693877551021; // 820 / 490

    /** The strike a note takes from the on-screen keyboard when the mouse
        reports no pressure of its own: the keyboard's default note-on velocity. */
    static constexpr float defaultMouseStrike = 0.7f;

    /** The tick of the timer that watches the sample folder and a running
        download. */
    static constexpr int promptIntervalMs = 1;

    /** What screen readers say the two combo boxes are. */
    static constexpr const char* presetBoxDescription = "Presets";
    static constexpr const char* instrumentBoxDescription = "Instrument";

    //==============================================================================
    juce::ScrollBar scrollBar { false };
    std::unique_ptr<juce::MPEKeyboardComponent> keyboard;

    float widthUnit = 1.0f / 820.0f;
    float heightUnit = 1.0f / 350.0f;

    std::unique_ptr<juce::Drawable> logo;

    HalcyraAudioProcessor& audioProcessor;
    juce::AudioProcessorValueTreeState& apvts;

    MeterSlider gainSlider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> gainAttachment;

    SliderController offsetKnob, sRateKnob, cutoffKnob, resKnob, driveKnob, bitsKnob, sizeKnob;
    std::array<SliderController, 2> shapeKnob;
    SliderController mixKnob;
    std::array<SliderController, 2> attackKnob, decayKnob, sustKnob, relKnob, rateKnob, rateSyncKnob;

    juce::Label envLabel, lfoLabel;

    ModulationSourceDragger envDragger, lfoDragger, touchDragger, modDragger, keyDragger, velocityDragger;

    juce::TextButton aButton { "A" }, bButton { "B" };
    std::array<juce::TextButton, 2> syncButton;

    std::shared_ptr<juce::ComboBox> presetBox;
    juce::ComboBox instrumentBox;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> instrumentAttachment;

    std::unique_ptr<juce::DrawableButton> saveButton, deleteButton, lastPresetButton, nextPresetButton,
                                          randomButton, keyboardButton, lastInstrumentButton, nextInstrumentButton;

    std::unique_ptr<juce::Drawable> saveIcon, pianoIcon, deleteIcon, randomIcon, arrowLeftIcon, arrowRightIcon;

    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>, 2> syncAttachment;

    juce::Colour accentDark { 0x00000000 }, accentLight { 0x00000000 };

    juce::SharedResourcePointer<UserInterface> lookAndFeel;

    double aspect = designAspect;

    /** The design's shape and limits for the editor's own sizes and the
        corner resizer; a host's size is taken as given. */
    EditorSizeConstrainer sizeConstrainer;

    static constexpr int minimumWidth = 410, maximumWidth = 1000;

    std::unique_ptr<juce::Drawable> typewriterPicture, keyboardPicture, midiKeyboardPicture, drumKitPicture;

    int currentMod = 0;

private:
    void setTheme (const juce::String& themeName);
    void stepPreset (int direction);
    void stepInstrument (int direction);
    void downloadAnswered (int result);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalcyraAudioProcessorEditor)
};
