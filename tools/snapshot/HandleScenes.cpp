/*
 * Shows one source handle stretched over a small flat backdrop, with its index and colour supplied
 * by the registration's lambda.
 */
#include "SnapshotScenes.h"

#include "ui/ModulationSourceDragger.h"

namespace
{
/** A dark backdrop holding one handle, as the editor shows it. */
struct HandleBackdrop : juce::Component
{
    explicit HandleBackdrop (int source, juce::Colour colour)
    {
        handle.modIndex = source;
        handle.colour = colour;
        addAndMakeVisible (handle);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xFF1C75BC)); }
    void resized() override { handle.setBounds (getLocalBounds()); }

    ModulationSourceDragger handle;
};

// Source indices count from 1; the colour is given directly here, not looked up from the index.
const SnapshotSceneRegistration handleScene ({ "handle", "source handle for Touch (palette colour)", 40, 40, [] {
    return std::make_unique<HandleBackdrop> (5, juce::Colour (0xFF9BF6FF));
} });
} // namespace
