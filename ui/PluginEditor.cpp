#include "ui/PluginEditor.h"

#include "content/MessageWindow.h"
#include "processor/PluginProcessor.h"

#include "BinaryData.h"

using namespace juce;

namespace
{
std::unique_ptr<Drawable> loadDrawable (const char* resourceName)
{
    int size = 0;
    if (const auto* data = BinaryData::getNamedResource (resourceName, size))
        return Drawable::createFromImageData (data, (size_t) size);

    return {};
}

/** An icon whose accent colour is drawn white on the buttons. */
std::unique_ptr<Drawable> loadWhiteIcon (const char* resourceName)
{
    auto icon = loadDrawable (resourceName);
    if (icon != nullptr)
        icon->replaceColour (Colour (0xFF42DFB0), Colours::white);
    return icon;
}

std::unique_ptr<DrawableButton> makeImageButton (const String& name, const Drawable* icon)
{
    auto button = std::make_unique<DrawableButton> (name, DrawableButton::ImageOnButtonBackground);
    button->setImages (icon, icon, icon, icon, icon, icon, icon, icon);
    return button;
}

void fitDrawable (Drawable* drawable, Rectangle<float> area)
{
    if (drawable != nullptr)
        drawable->setTransformToFit (area, RectanglePlacement::centred);
}

/** A screen reader reads a combo box by its text (the item shown) and its
    description; the title is what accessibility tools list it by. */
void describeForScreenReaders (ComboBox& box, const String& description)
{
    box.setTitle (description);
    box.setDescription (description);
}

/** The component and all its parents are visible, in a window on the
    desktop. Unlike Component::isShowing it does not ask the window system
    whether the window is minimised: on X11 that is a round trip, which reads
    the events waiting on the connection into Xlib's own queue, where the
    message loop (woken only by new bytes on the connection) leaves them
    until the next event comes. Asked 1000 times a second it kept the
    expose events of a closed dialog waiting until the mouse moved, and the
    Standalone's window stayed grey. */
bool isOnTheDesktop (const Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;

    return component.getPeer() != nullptr;
}

const String downloadTitle { "Download Content" };
const String downloadQuestion { "Download required sample data?" };
} // namespace

//==============================================================================
HalcyraAudioProcessorEditor::HalcyraAudioProcessorEditor (HalcyraAudioProcessor& p, AudioProcessorValueTreeState& parameterTree)
    : AudioProcessorEditor (p), audioProcessor (p), apvts (parameterTree)
{
    // 1. One look-and-feel for every open editor, also drawing menus, dialogs and the keyboard.
    LookAndFeel::setDefaultLookAndFeel (&lookAndFeel.get());

    // 2. Theme colours from the stored theme name.
    setTheme (audioProcessor.getBackgroundColour());

    // 3. Preset-bar buttons and their icons.
    logo = loadDrawable ("LogoFillWhite_svg");
    saveIcon = loadWhiteIcon ("Save_svg");
    pianoIcon = loadDrawable ("piano_svg");
    deleteIcon = loadWhiteIcon ("Delete_svg");
    randomIcon = loadWhiteIcon ("Randomize_svg");
    arrowLeftIcon = loadWhiteIcon ("Arrow_left_svg");
    arrowRightIcon = loadWhiteIcon ("Arrow_right_svg");

    saveButton = makeImageButton ("Save", saveIcon.get());
    deleteButton = makeImageButton ("Delete", deleteIcon.get());
    lastPresetButton = makeImageButton ("Last", arrowLeftIcon.get());
    nextPresetButton = makeImageButton ("Next", arrowRightIcon.get());
    randomButton = makeImageButton ("Random", randomIcon.get());
    keyboardButton = makeImageButton ("Keyboard", pianoIcon.get());

    // 4. The preset box, shared with the preset manager, which keeps its text
    //    equal to the preset name. Its action goes to the processor, which
    //    outlives the box, never to this editor.
    presetBox = std::make_shared<ComboBox>();
    describeForScreenReaders (*presetBox, presetBoxDescription);
    addAndMakeVisible (*presetBox);
    presetBox->onChange = [&processor = audioProcessor] { processor.loadPresetFromComboBox(); };
    audioProcessor.presetBox = presetBox;
    audioProcessor.populatePresets();
    presetBox->setText (audioProcessor.presetValue.toString(), dontSendNotification);
    audioProcessor.startTimer (SorvanePresets::syncIntervalMs);

    // 5. The preset bar's actions.
    for (auto* button : { saveButton.get(), deleteButton.get(), lastPresetButton.get(),
                          nextPresetButton.get(), randomButton.get(), keyboardButton.get() })
        addAndMakeVisible (button);

    saveButton->onClick = [this] { audioProcessor.savePreset (*this); };
    deleteButton->onClick = [this] { audioProcessor.deletePreset (this); };
    lastPresetButton->onClick = [this] { stepPreset (-1); };
    nextPresetButton->onClick = [this] { stepPreset (1); };
    randomButton->onClick = [this] { audioProcessor.randomiser->randomise(); };
    keyboardButton->setClickingTogglesState (true);
    keyboardButton->onClick = [this]
    {
        setWindowSize (keyboardButton->getToggleState());
        resized();
        repaint();
    };

    // 6. The eight effect knobs with two slots each and their live values.
    struct EffectKnob
    {
        SliderController& knob;
        const char* label;
        const char* suffix;
        const char* id;
        double depthSkew;
        std::atomic<float>& liveValue;
    };

    const EffectKnob effectKnobs[] = {
        { cutoffKnob, "Cutoff", "Hz", "cutoff", 0.5, audioProcessor.cutoffDisplay },
        { resKnob, "Resonance", "%", "res", 1.0, audioProcessor.resDisplay },
        { driveKnob, "Drive", "dB", "drive", 5.0, audioProcessor.driveDisplay },
        { offsetKnob, "Drive Offset", "%", "offset", 1.0, audioProcessor.offsetDisplay },
        { sizeKnob, "Reverb Size", "%", "size", 1.0, audioProcessor.sizeDisplay },
        { mixKnob, "Reverb Mix", "%", "mix", 1.0, audioProcessor.mixDisplay },
        { sRateKnob, "Sample Rate", "Hz", "sRate", 1.0, audioProcessor.sRateDisplay },
        { bitsKnob, "Bits", "-bit", "bits", 1.0, audioProcessor.bitsDisplay },
    };

    for (const auto& k : effectKnobs)
    {
        addAndMakeVisible (k.knob);
        k.knob.setParameter (k.label, k.suffix, k.id, apvts, 2, ModulatorSlider::right, lookAndFeel->palette);
        k.knob.liveValue = &k.liveValue;
        k.knob.startTimer (30);

        if (k.depthSkew != 1.0)
        {
            k.knob.depthSkew = k.depthSkew;
            k.knob.updateDisplay();
        }
    }

    // 7. The instrument box; its change repaints the picture later.
    describeForScreenReaders (instrumentBox, instrumentBoxDescription);
    addAndMakeVisible (instrumentBox);
    instrumentBox.addItemList (audioProcessor.instrumentNames, 1);
    instrumentAttachment = std::make_unique<AudioProcessorValueTreeState::ComboBoxAttachment> (apvts, "inst", instrumentBox);
    instrumentBox.onChange = [safe = SafePointer<HalcyraAudioProcessorEditor> (this)]
    {
        MessageManager::callAsync ([safe]
        {
            if (safe != nullptr)
                safe->repaint();
        });
    };

    // 8. The instrument pictures.
    typewriterPicture = loadDrawable ("Typewriter_svg");
    keyboardPicture = loadDrawable ("Keyboard_svg");
    midiKeyboardPicture = loadDrawable ("MidiKeyboard_svg");
    drumKitPicture = loadDrawable ("DrumKit_svg");

    // 9. The instrument arrows.
    lastInstrumentButton = makeImageButton ("Last", arrowLeftIcon.get());
    nextInstrumentButton = makeImageButton ("Next", arrowRightIcon.get());
    addAndMakeVisible (*lastInstrumentButton);
    addAndMakeVisible (*nextInstrumentButton);
    lastInstrumentButton->onClick = [this] { stepInstrument (-1); };
    nextInstrumentButton->onClick = [this] { stepInstrument (1); };

    // 10. Modulators A and B: envelope, shape, sync and rate knobs, no slots.
    for (size_t i = 0; i < 2; ++i)
    {
        const String letter (i == 0 ? "A" : "B");

        struct ModulatorKnob
        {
            SliderController& knob;
            const char* label;
            const char* suffix;
            const char* id;
        };

        const ModulatorKnob firstKnobs[] = {
            { attackKnob[i], "A", "", "attack" },
            { decayKnob[i], "D", "", "decay" },
            { sustKnob[i], "S", "%", "sust" },
            { relKnob[i], "R", "", "rel" },
            { shapeKnob[i], "Shape", "", "shape" },
        };

        for (const auto& k : firstKnobs)
        {
            addAndMakeVisible (k.knob);
            k.knob.setParameter (k.label, k.suffix, k.id + letter, apvts, 0, ModulatorSlider::right, lookAndFeel->palette);
        }

        auto& sync = syncButton[i];
        sync.setName ("Sync");
        sync.setButtonText ("Sync");
        sync.setClickingTogglesState (true);
        addAndMakeVisible (sync);
        syncAttachment[i] = std::make_unique<AudioProcessorValueTreeState::ButtonAttachment> (apvts, "sync" + letter, sync);
        // Listening from here on: the attachment's first update is not a
        // change to show, so both modulators stay visible until A is switched on.
        sync.addListener (this);

        addAndMakeVisible (rateSyncKnob[i]);
        rateSyncKnob[i].setParameter ("Rate", "", "rateSync" + letter, apvts, 0, ModulatorSlider::right, lookAndFeel->palette);
        addAndMakeVisible (rateKnob[i]);
        rateKnob[i].setParameter ("Rate", "Hz", "rate" + letter, apvts, 0, ModulatorSlider::right, lookAndFeel->palette);
    }

    // 11. The gain slider, drawn as the two output level meters.
    addAndMakeVisible (gainSlider);
    gainSlider.setName ("Gain");
    gainSlider.setSliderStyle (Slider::LinearHorizontal);
    gainSlider.setTextValueSuffix ("dB");
    gainSlider.setTextBoxStyle (Slider::NoTextBox, false, 0, 0);
    gainSlider.setPopupDisplayEnabled (true, false, this, 2000);
    gainAttachment = std::make_unique<AudioProcessorValueTreeState::SliderAttachment> (apvts, "gain", gainSlider);
    gainSlider.meters = { &audioProcessor.levelLeft, &audioProcessor.levelRight };

    // 12. Labels and source handles.
    addAndMakeVisible (envLabel);
    addAndMakeVisible (lfoLabel);
    addAndMakeVisible (envDragger);
    addAndMakeVisible (lfoDragger);

    struct FixedHandle
    {
        ModulationSourceDragger& handle;
        int source;
    };

    for (const auto& h : { FixedHandle { touchDragger, 5 }, FixedHandle { modDragger, 6 },
                           FixedHandle { keyDragger, 7 }, FixedHandle { velocityDragger, 8 } })
    {
        addAndMakeVisible (h.handle);
        h.handle.modIndex = h.source;
        h.handle.colour = lookAndFeel->palette[(size_t) h.source - 1];
        h.handle.repaint();
    }

    // 13. The A/B switch; A is switched on once the message loop runs.
    for (auto* button : { &aButton, &bButton })
    {
        addAndMakeVisible (button);
        button->setClickingTogglesState (true);
        button->setRadioGroupId (1);
    }

    aButton.onClick = [this] { showMod (0); };
    bButton.onClick = [this] { showMod (1); };
    aButton.triggerClick();

    // 14, 15. The scroll bar and the on-screen keyboard playing the processor's MPE instrument.
    addAndMakeVisible (scrollBar);

    // The framework's MPE keyboard has no channel assigner while its
    // instrument has no zone, and a press on a key then dereferences it. The
    // zone comes with the first instrument load, which waits for the audio to
    // run (a Standalone without a sound card never loads one) or for the
    // content download. Until then the instrument gets the zone every load
    // sets: the lower zone of 15 member channels, 48 semitones of per-note
    // bend, 2 on the master channel. The same layout set again later changes
    // nothing and releases no note that sounds.
    auto& instrument = audioProcessor.mpeInstrument;
    if (! instrument.isLegacyModeEnabled() && ! instrument.getZoneLayout().isActive())
    {
        MPEZoneLayout layout;
        layout.setLowerZone (15, 48, 2);
        instrument.setZoneLayout (layout);
    }

    keyboard = std::make_unique<MPEKeyboardComponent> (instrument, KeyboardComponentBase::horizontalKeyboard);
    addAndMakeVisible (*keyboard);
    keyboard->setUseMouseSourcePressureForStrike (true);
    keyboard->setScrollButtonWidth (10);
    // A mouse reports no pressure of its own; its notes would then be held at
    // pressure 0 (and so silent, since a voice's level follows its pressure).
    // Such notes keep the keyboard's default strike instead. A source with
    // real pressure (pen, touch) still gives its own.
    keyboard->setPressure (defaultMouseStrike);

    scrollBar.addListener (this);
    scrollBar.setRangeLimits (0.0, 72.0);
    scrollBar.setCurrentRangeStart (24.0, sendNotificationAsync);

    // 16. The download overlay, above every other control.
    addChildComponent (audioProcessor.downloadProgress);
    audioProcessor.downloadProgress.setVisible (false);

    // The look-and-feel became the default after the children were built;
    // let every one of them pick it up (fonts, colours, text boxes).
    sendLookAndFeelChange();

    // 17. Open without the keyboard, at the stored width.
    setWindowSize (false);
}

HalcyraAudioProcessorEditor::~HalcyraAudioProcessorEditor() = default;

//==============================================================================
void HalcyraAudioProcessorEditor::setTheme (const String& themeName)
{
    const Colour notAColour (0xFF010203);
    const auto named = Colours::findColourForName (themeName, notAColour);

    if (named != notAColour)
    {
        constexpr float darker = 0.71428573f;
        accentLight = named;
        accentDark = Colour ((uint8) (int) ((float) named.getRed() * darker),
                             (uint8) (int) ((float) named.getGreen() * darker),
                             (uint8) (int) ((float) named.getBlue() * darker),
                             named.getAlpha());
    }
    else if (themeName == "blueprint")
    {
        accentDark = Colour (0xFF1C75BC);
        accentLight = Colour (0xFF2590D8);
    }
}

//==============================================================================
void HalcyraAudioProcessorEditor::buttonClicked (Button*) {}

void HalcyraAudioProcessorEditor::buttonStateChanged (Button*)
{
    showMod (currentMod);
}

void HalcyraAudioProcessorEditor::scrollBarMoved (ScrollBar*, double newRangeStart)
{
    keyboard->setLowestVisibleKey ((int) newRangeStart);
}

void HalcyraAudioProcessorEditor::showMod (int m)
{
    const String letter (m != 0 ? "B" : "A");
    envLabel.setText ("Env " + letter, dontSendNotification);
    lfoLabel.setText ("LFO " + letter, dontSendNotification);

    for (size_t i = 0; i < 2; ++i)
    {
        const bool shown = (int) i == m;
        const bool synced = syncButton[i].getToggleState();

        for (auto* knob : { &attackKnob[i], &decayKnob[i], &sustKnob[i], &relKnob[i], &shapeKnob[i] })
            knob->setVisible (shown);

        syncButton[i].setVisible (shown);
        rateKnob[i].setVisible (shown && ! synced);
        rateSyncKnob[i].setVisible (shown && synced);
    }

    const auto& palette = lookAndFeel->palette;
    envDragger.modIndex = ModulationSources::envelope (m);
    envDragger.colour = palette[(size_t) m];
    lfoDragger.modIndex = ModulationSources::lfo (m);
    lfoDragger.colour = palette[(size_t) m + 2];
    envDragger.repaint();
    lfoDragger.repaint();

    currentMod = m;
}

void HalcyraAudioProcessorEditor::stepPreset (int direction)
{
    auto box = audioProcessor.presetBox;
    if (box == nullptr)
        return;

    box->setText (box->getText().removeCharacters ("*"), dontSendNotification);

    const auto id = box->getSelectedId();
    if (direction < 0 ? id < 2 : id >= box->getNumItems())
        return;

    box->setSelectedId (id + direction, dontSendNotification);
    audioProcessor.loadPresetFromComboBox();
}

void HalcyraAudioProcessorEditor::stepInstrument (int direction)
{
    auto index = instrumentBox.getSelectedItemIndex();

    if (direction < 0)
    {
        if (index == 0)
            index = instrumentBox.getNumItems();
        instrumentBox.setSelectedId (instrumentBox.getItemId (index - 1), sendNotificationAsync);
    }
    else
    {
        // Past the last item there is none: the selection clears and the
        // attachment turns that into the first instrument.
        instrumentBox.setSelectedId (instrumentBox.getItemId (index + 1), sendNotificationAsync);
    }
}

//==============================================================================
void HalcyraAudioProcessorEditor::setWindowSize (bool showKeyboard)
{
    widthUnit = 1.0f / 820.0f;
    heightUnit = showKeyboard ? 1.0f / 490.0f : 1.0f / 350.0f;
    aspect = showKeyboard ? keyboardDesignAspect : designAspect;

    keyboardButton->setToggleState (showKeyboard, dontSendNotification);
    scrollBar.setVisible (showKeyboard);
    keyboard->setVisible (showKeyboard);

    // The host may resize the editor, and a corner resizer is shown, which
    // keeps the design's shape and limits.
    sizeConstrainer.setDesign (aspect, minimumWidth, maximumWidth);
    setConstrainer (&sizeConstrainer);
    setResizable (true, true);

    // The size the stored width gives this design. The wrappers pass it on
    // to the host (VST3 resizeView, LV2 ui:resize, the Standalone's window);
    // whatever size the host gives back, resized lays the design out in it.
    const auto size = sizeConstrainer.sizeForWidth (audioProcessor.windowSize.load());
    setSize (size.getWidth(), size.getHeight());

    startTimer (promptIntervalMs);
}

Rectangle<float> HalcyraAudioProcessorEditor::getDesignArea (int w, int h) const
{
    float areaWidth, areaHeight;

    if (aspect > (double) ((float) w / (float) h))
    {
        areaWidth = (float) w;
        areaHeight = (float) (w / aspect);
    }
    else
    {
        areaWidth = (float) (aspect * h);
        areaHeight = (float) h;
    }

    return { (float) (w / 2) - areaWidth / 2.0f, (float) (h / 2) - areaHeight / 2.0f, areaWidth, areaHeight };
}

Rectangle<int> HalcyraAudioProcessorEditor::toPixels (float x, float y, float width, float height) const
{
    const auto area = getDesignArea (getWidth(), getHeight());
    const auto u = area.getWidth() * widthUnit;
    const auto v = area.getHeight() * heightUnit;

    return { (int) (area.getX() + x * u), (int) (area.getY() + y * v), (int) (width * u), (int) (height * v) };
}

void HalcyraAudioProcessorEditor::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // Only a size of the design's own shape is kept for the next editor: the
    // editor's own sizes, the user's corner drags and a host window the user
    // sized to it. A size the host imposes (a window it did not grow for the
    // keyboard, one the window manager maximised) leaves the stored width alone.
    if (sizeConstrainer.suitsDesign (w, h))
        audioProcessor.windowSize = w;

    const auto area = getDesignArea (w, h);
    const auto x0 = area.getX(), y0 = area.getY();
    const auto u = area.getWidth() * widthUnit;
    const auto v = area.getHeight() * heightUnit;

    lookAndFeel->lineThickness = jmin (area.getHeight() / 30.0f / 7.0f, 2.0f);
    lookAndFeel->fontHeight = 15.0f * v;

    const auto designRect = [=] (float x, float y, float width, float height)
    {
        return Rectangle<float> (x0 + x * u, y0 + y * v, width * u, height * v);
    };

    fitDrawable (logo.get(), designRect (10, 5, 30, 30));

    struct Placement
    {
        Component* child;
        float x, y, width, height;
    };

    const Placement placements[] = {
        { deleteButton.get(), 230, 5, 30, 30 },
        { lastPresetButton.get(), 270, 5, 30, 30 },
        { presetBox.get(), 310, 5, 200, 30 },
        { nextPresetButton.get(), 520, 5, 30, 30 },
        { saveButton.get(), 560, 5, 30, 30 },
        { randomButton.get(), 600, 5, 30, 30 },
        // The preset bar's last button, at the bar's 40-unit pitch before the gain.
        { keyboardButton.get(), 640, 5, 30, 30 },
        { &gainSlider, 680, 11.5f, 140, 17 },
        { &resKnob, 335, 40, 100, 100 },
        { &cutoffKnob, 335, 140, 100, 100 },
        { &offsetKnob, 535, 40, 100, 100 },
        { &driveKnob, 535, 140, 100, 100 },
        { &bitsKnob, 435, 140, 100, 100 },
        { &sRateKnob, 435, 40, 100, 100 },
        { &mixKnob, 635, 140, 100, 100 },
        { &sizeKnob, 635, 40, 100, 100 },
        { &instrumentBox, 60, 200, 200, 30 },
        { lastInstrumentButton.get(), 20, 200, 30, 30 },
        { nextInstrumentButton.get(), 270, 200, 30, 30 },
        { &attackKnob[0], 340, 250, 80, 80 }, { &attackKnob[1], 340, 250, 80, 80 },
        { &decayKnob[0], 390, 250, 80, 80 }, { &decayKnob[1], 390, 250, 80, 80 },
        { &sustKnob[0], 440, 250, 80, 80 }, { &sustKnob[1], 440, 250, 80, 80 },
        { &relKnob[0], 490, 250, 80, 80 }, { &relKnob[1], 490, 250, 80, 80 },
        { &rateKnob[0], 640, 250, 80, 80 }, { &rateKnob[1], 640, 250, 80, 80 },
        { &rateSyncKnob[0], 640, 250, 80, 80 }, { &rateSyncKnob[1], 640, 250, 80, 80 },
        { &shapeKnob[0], 690, 250, 80, 80 }, { &shapeKnob[1], 690, 250, 80, 80 },
        { &syncButton[0], 740, 280, 40, 20 }, { &syncButton[1], 740, 280, 40, 20 },
        { &envDragger, 550, 260, 20, 20 },
        { &lfoDragger, 600, 260, 20, 20 },
        { &envLabel, 540, 280, 40, 20 },
        { &lfoLabel, 590, 280, 40, 20 },
        { &touchDragger, 750, 80, 20, 20 },
        { &modDragger, 750, 130, 20, 20 },
        { &keyDragger, 750, 180, 20, 20 },
        { &velocityDragger, 750, 230, 20, 20 },
        { &aButton, 540, 310, 40, 20 },
        { &bButton, 590, 310, 40, 20 },
    };

    for (const auto& p : placements)
        p.child->setBounds ((int) (x0 + p.x * u), (int) (y0 + p.y * v), (int) (p.width * u), (int) (p.height * v));

    audioProcessor.downloadProgress.setBoundsRelative (0.0f, 0.0f, 1.0f, 1.0f);

    fitDrawable (typewriterPicture.get(), designRect (10, 50, 305.1f, 140));
    for (auto* picture : { keyboardPicture.get(), midiKeyboardPicture.get(), drumKitPicture.get() })
        fitDrawable (picture, designRect (20, 50, 280, 140));

    keyboard->setKeyWidth (jmax ((float) w / 21.0f, 1.0f));

    const Rectangle<int> scrollArea (0, (int) (y0 + 350.0f * v), w, (int) (20.0f * v));
    scrollBar.setBounds (scrollArea);
    keyboard->setBounds (-10, scrollArea.getBottom(), w + 20, h - scrollArea.getBottom());
}

//==============================================================================
Drawable* HalcyraAudioProcessorEditor::getInstrumentPicture() const
{
    switch (instrumentBox.getSelectedItemIndex())
    {
        case 0: case 7: case 8: return typewriterPicture.get();
        case 1:                 return keyboardPicture.get();
        case 2:                 return midiKeyboardPicture.get();
        default:                return drumKitPicture.get();
    }
}

void HalcyraAudioProcessorEditor::paint (Graphics& g)
{
    g.fillAll (findColour (MPEKeyboardComponent::whiteNoteColourId));

    const auto area = getDesignArea (getWidth(), getHeight());
    const auto x0 = area.getX(), y0 = area.getY();
    const auto u = area.getWidth() * widthUnit;
    const auto v = area.getHeight() * heightUnit;
    const auto lineThickness = jmin (area.getHeight() / 30.0f / 7.0f, 2.0f);

    const auto px = [=] (float x) { return x0 + x * u; };
    const auto py = [=] (float y) { return y0 + y * v; };

    g.setColour (accentDark);
    g.fillRect (area);

    const auto strokeLines = [&] (float thickness, const std::function<void (Path&)>& addLines)
    {
        Path path;
        addLines (path);
        g.strokePath (path, PathStrokeType (thickness, PathStrokeType::mitered, PathStrokeType::butt));
    };

    const auto addLine = [&] (Path& path, float xa, float ya, float xb, float yb)
    {
        path.startNewSubPath (px (xa), py (ya));
        path.lineTo (px (xb), py (yb));
    };

    g.setColour (accentLight);
    strokeLines (0.25f * lineThickness, [&] (Path& path)
    {
        for (int x = 20; x <= 800; x += 10)
            addLine (path, (float) x, 40, (float) x, 340);
        for (int y = 50; y <= 330; y += 10)
            addLine (path, 10, (float) y, 810, (float) y);
    });

    strokeLines (lineThickness, [&] (Path& path)
    {
        for (int x = 60; x <= 760; x += 50)
            addLine (path, (float) x, 40, (float) x, 340);
        for (int y = 90; y <= 290; y += 50)
            addLine (path, 10, (float) y, 810, (float) y);
    });

    g.setColour (Colours::white);
    {
        Path frame;
        frame.addRectangle (px (10), py (40), 800 * u, 300 * v);
        g.strokePath (frame, PathStrokeType (1.5f * lineThickness, PathStrokeType::mitered, PathStrokeType::butt));
    }

    strokeLines (lineThickness, [&] (Path& path)
    {
        path.startNewSubPath (px (10), py (240));
        path.lineTo (px (310), py (240));
        path.lineTo (px (310), py (340));
        addLine (path, 230, 240, 230, 340);
        addLine (path, 10, 270, 230, 270);
        addLine (path, 10, 310, 230, 310);
        addLine (path, 230, 290, 310, 290);
    });

    struct Caption
    {
        const char* text;
        float x, y, width, height;
        float scale;
    };

    const Caption captions[] = {
        { "Touch", 740, 100, 40, 20, 1.0f },
        { "Mod", 740, 150, 40, 20, 1.0f },
        { "Key", 740, 200, 40, 20, 1.0f },
        { "Velocity", 740, 250, 40, 20, 1.0f },
        { "International Joke Day 2024", 10, 310, 220, 30, 1.0f },
        { "Sorvane Audio", 10, 240, 220, 30, 1.0f },
        { "1.0.0", 230, 240, 80, 50, 1.0f },
        { "01/07/2024", 230, 290, 80, 50, 1.0f },
        { "Plinkora", 10, 270, 220, 40, 1.2f },
    };

    for (const auto& c : captions)
    {
        g.setFont (Font (lookAndFeel->fontHeight * c.scale));
        g.drawFittedText (c.text, toPixels (c.x, c.y, c.width, c.height), Justification::centred, 1, 0.0f);
    }

    if (auto* picture = getInstrumentPicture())
        picture->draw (g, 1.0f);

    if (logo != nullptr)
        logo->draw (g, 1.0f);
}

//==============================================================================
void HalcyraAudioProcessorEditor::timerCallback()
{
    // While a download runs (started from this editor or an earlier one) the
    // folder may still be incomplete; keep watching instead of offering another.
    if (audioProcessor.isContentDownloadRunning())
        return;

    // Once the folder validates there is nothing left to offer: the keyboard
    // plays with the mouse again (it may have been turned off by an earlier
    // "I don't want sound!"), and the timer rests until setWindowSize starts
    // it again. The validation result is cached, so a later tick could not
    // find anything new.
    if (audioProcessor.sampleDownloader.validateFiles (false))
    {
        keyboard->setInterceptsMouseClicks (true, true);
        stopTimer();
        return;
    }

    // Visible means on the screen: the editor and every parent shown, in a
    // window on the desktop. A host may hold the editor, visible itself, in a
    // frame that is not on the screen yet (the VST3 wrapper does so between
    // creating the view and attaching it to the host's window). A question
    // opened there would be ended at once, as declined, by the framework's
    // modal manager when the frame goes on the desktop, before anyone saw it.
    if (! isOnTheDesktop (*this) || getWidth() < 1 || getHeight() < 1)
        return;

    offerDownload();
    stopTimer();
}

void HalcyraAudioProcessorEditor::offerDownload()
{
    auto* window = new MessageWindow();
    addAndMakeVisible (window);
    window->setMessage (downloadTitle, downloadQuestion, "I don't want sound!", "Download");
    window->setBoundsRelative (0.0f, 0.0f, 1.0f, 1.0f);
    window->enterModalState (true,
                             ModalCallbackFunction::create ([safe = SafePointer<HalcyraAudioProcessorEditor> (this)] (int result)
                             {
                                 if (safe != nullptr)
                                     safe->downloadAnswered (result);
                             }),
                             true);
}

void HalcyraAudioProcessorEditor::downloadAnswered (int result)
{
    if (result == 0)
    {
        keyboard->setInterceptsMouseClicks (false, false);
        return;
    }

    audioProcessor.downloadProgress.setVisible (true);

    // The timer watches the download to its end: a folder that then validates
    // turns the keyboard's clicks on again, one that does not brings the
    // question back. It alone decides, so that a failure seen both by the
    // timer and by a posted callback cannot ask twice.
    if (audioProcessor.startContentDownload (nullptr) || audioProcessor.isContentDownloadRunning())
        startTimer (promptIntervalMs);
}
