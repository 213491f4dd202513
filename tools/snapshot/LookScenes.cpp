/*
 * Draws single widgets through the shared look-and-feel, with their state set by hand and no
 * processor behind them. LookBackdrop installs the look and spreads a scene's children along a
 * row, so most scenes only configure their widgets and add them in left-to-right order;
 * ControlsScene replaces that layout with its own. The anonymous namespace lets KnobScene and
 * knobScene share their names with those in KnobScenes.cpp.
 */
#include "SnapshotScenes.h"

#include "ui/AnimatedSlider.h"
#include "ui/MeterSlider.h"
#include "ui/ModulationSourceDragger.h"
#include "ui/UserInterface.h"

#include <array>
#include <atomic>

namespace
{
const juce::Colour backdropColour (0xFF1C75BC);

/** A backdrop in the editor's blue that installs the shared look-and-feel
    and lays its children out in a row of equal squares. */
struct LookBackdrop : juce::Component
{
    LookBackdrop()
    {
        ui->lineThickness = 2.0f;
        ui->fontHeight = 14.0f;
        ui->installAsDefault (*this);
    }

    ~LookBackdrop() override
    {
        removeAllChildren();
        // Runs before ui is released, so the default look-and-feel never points at a deleted
        // object.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override { g.fillAll (backdropColour); }

    void resized() override
    {
        auto area = getLocalBounds();
        // At least 1, so a backdrop without children does not divide by zero. Cells take the full
        // height and are square only if the scene's size allows it: 320 by 40 with eight handles
        // gives 40 by 40.
        const auto count = juce::jmax (1, getNumChildComponents());
        const auto cell = area.getWidth() / count;
        for (auto* child : getChildren())
            child->setBounds (area.removeFromLeft (cell));
    }

    juce::SharedResourcePointer<UserInterface> ui;
};

/** An effect knob's slider with both slots filled and the live tick. */
struct KnobScene : LookBackdrop
{
    KnobScene()
    {
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob.setRange (0.0, 1.0);
        knob.setValue (0.55);
        // Each pair is a source index and the position where its ring ends, not a depth. From the
        // value 0.55, source 1 reaches up by 0.30 to 0.85 and source 5 down by 0.25 to 0.3; the
        // live tick at 0.7 lies between.
        knob.modEnds = { { 1, 0.85f }, { 5, 0.3f } }; // Envelope A up, Touch down
        knob.liveProportion = 0.7f;
        addAndMakeVisible (knob);

        plain.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        plain.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        plain.setRange (0.0, 1.0);
        plain.setValue (0.55);
        plain.setEnabled (false);
        addAndMakeVisible (plain);
    }

    AnimatedSlider knob;
    juce::Slider plain;
};

/** Two slot amount knobs: +50 in Touch's colour and -50 in Envelope A's. */
struct PieScene : LookBackdrop
{
    PieScene()
    {
        for (auto* pie : { &plus, &minus, &zero })
        {
            pie->setSliderStyle (juce::Slider::RotaryVerticalDrag);
            pie->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            // These are plain juce::Sliders, so this property marks them as modulation amounts for
            // the look-and-feel.
            pie->getProperties().set (UserInterface::typeProperty, UserInterface::modulationType);
            pie->setRange (-100.0, 100.0);
            addAndMakeVisible (*pie);
        }

        // Values follow the range set in the loop: a new juce::Slider spans 0 to 10 and would
        // clamp 50 to 10 and -50 to 0.
        plus.setValue (50.0);
        plus.setColour (juce::Slider::thumbColourId, ui->palette[4]);
        minus.setValue (-50.0);
        minus.setColour (juce::Slider::thumbColourId, ui->palette[0]);
        zero.setValue (0.0);
        zero.setColour (juce::Slider::thumbColourId, ui->palette[7]);
    }

    juce::Slider plus, minus, zero;
};

/** The eight source handles in their palette colours. */
struct HandlesScene : LookBackdrop
{
    HandlesScene()
    {
        for (int i = 0; i < 8; ++i)
        {
            auto& handle = handles[(size_t) i];
            // Indices start at 1 but the palette at 0, so source 5 takes palette[4]; index 0
            // stands for an empty slot in KnobScenes.cpp.
            handle.modIndex = i + 1;
            handle.colour = ui->palette[(size_t) i];
            addAndMakeVisible (handle);
        }
    }

    std::array<ModulationSourceDragger, 8> handles;
};

/** The gain meter with its two rows at -12 dB and +3 dB, gain at 0 dB. */
struct MeterScene : LookBackdrop
{
    MeterScene()
    {
        meter.setSliderStyle (juce::Slider::LinearHorizontal);
        meter.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        // The last number is the skew: a position is ((dB + 80) / 86) cubed, which gives the loud
        // end more room. 0 dB lands at about 0.80 of the track, -12 dB at 0.49 and +3 dB at 0.90.
        meter.setNormalisableRange ({ -80.0, 6.0, 0.1, 3.0 });
        meter.setValue (0.0);
        meter.meters = { &left, &right };
        addAndMakeVisible (meter);
    }

    // The meter keeps pointers to these, so they are declared first and destroyed last.
    std::atomic<float> left { -12.0f }, right { 3.0f };
    MeterSlider meter;
};

/** Popup-menu items as the look-and-feel draws them: a ticked item, a
    highlighted one, a separator, an inactive one and one with a sub-menu. */
struct MenuItems : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        auto& lf = getLookAndFeel();
        g.fillAll (lf.findColour (juce::PopupMenu::backgroundColourId));

        auto area = getLocalBounds();
        const auto rowH = getHeight() / 5;
        // The flags run: separator, active, highlighted, ticked, has sub-menu.
        lf.drawPopupMenuItem (g, area.removeFromTop (rowH), false, true, false, true, false, "Init", {}, nullptr, nullptr);
        lf.drawPopupMenuItem (g, area.removeFromTop (rowH), false, true, true, false, false, "Typewriter", {}, nullptr, nullptr);
        lf.drawPopupMenuItem (g, area.removeFromTop (rowH), true, false, false, false, false, {}, {}, nullptr, nullptr);
        lf.drawPopupMenuItem (g, area.removeFromTop (rowH), false, false, false, false, false, "Remove Modulator", {}, nullptr, nullptr);
        // Takes whatever is left, so rounding in rowH leaves no gap: a height of 124 gives four
        // rows of 24 and a last one of 28.
        lf.drawPopupMenuItem (g, area, false, true, false, false, true, "Select Modulator", {}, nullptr, nullptr);
    }
};

/** A text button, the two toggle states, a combo box, menu items and the
    corner resizer. */
struct ControlsScene : LookBackdrop
{
    ControlsScene()
    {
        button.setButtonText ("Save");
        on.setToggleState (true, juce::dontSendNotification);
        box.addItem ("Init", 1);
        // Item ids must not be 0, which a ComboBox uses for no selection.
        box.setSelectedId (1, juce::dontSendNotification);

        // The list type is spelled out because the pointers have different types and could not be
        // deduced as one.
        for (auto* c : std::initializer_list<juce::Component*> { &button, &off, &on, &box, &menu, &corner })
            addAndMakeVisible (c);
    }

    void resized() override
    {
        // At 360 by 140 the margin leaves 344 by 124: a left column 172 wide, an 8 pixel gap and
        // 164 for the menu.
        auto area = getLocalBounds().reduced (8);
        auto column = area.removeFromLeft (area.getWidth() / 2);
        button.setBounds (column.removeFromTop (30));
        column.removeFromTop (8);
        auto toggles = column.removeFromTop (40);
        off.setBounds (toggles.removeFromLeft (30));
        toggles.removeFromLeft (8);
        on.setBounds (toggles.removeFromLeft (30));
        column.removeFromTop (8);
        box.setBounds (column.removeFromTop (30));
        area.removeFromLeft (8);
        menu.setBounds (area);
        corner.setBounds (column.getRight() - 24, getHeight() - 24, 24, 24);
    }

    juce::TextButton button;
    juce::ToggleButton off, on;
    juce::ComboBox box;
    MenuItems menu;
    // A null constrainer means that dragging the corner has no size limits.
    juce::ResizableCornerComponent corner { this, nullptr };
};

const SnapshotSceneRegistration knobScene ({ "knob-rings",
                                             "effect knob with two rings and the live tick, beside a disabled knob",
                                             240, 120, [] { return std::make_unique<KnobScene>(); } });

const SnapshotSceneRegistration pieScene ({ "slot-pies", "slot amount knobs at +50 (Touch), -50 (Envelope A) and 0",
                                            120, 40, [] { return std::make_unique<PieScene>(); } });

const SnapshotSceneRegistration handlesScene ({ "handles", "the eight source handles in their palette colours",
                                                320, 40, [] { return std::make_unique<HandlesScene>(); } });

const SnapshotSceneRegistration controlsScene ({ "controls",
                                                 "text button, toggle off and on, combo box, popup-menu items",
                                                 360, 140, [] { return std::make_unique<ControlsScene>(); } });

const SnapshotSceneRegistration meterScene ({ "meter", "gain meter, left -12 dB and right +3 dB, gain at 0 dB",
                                              240, 17, [] { return std::make_unique<MeterScene>(); } });
} // namespace
