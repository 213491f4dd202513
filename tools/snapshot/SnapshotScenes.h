#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** A scene of the snapshot tool: a named component set-up that can be drawn
    to a PNG at any size. Each scene file registers its scenes with a static
    SnapshotSceneRegistration, so adding a scene never touches the tool's main. */
struct SnapshotScene
{
    juce::String name;
    juce::String description;
    int defaultWidth = 100;
    int defaultHeight = 100;
    /** Builds the component to draw, already configured. The tool sizes it,
        lets the message loop run briefly (timers, posted updates), then
        snapshots it. */
    std::function<std::unique_ptr<juce::Component>()> create;
};

std::vector<SnapshotScene>& snapshotScenes();

struct SnapshotSceneRegistration
{
    explicit SnapshotSceneRegistration (SnapshotScene scene)
    {
        snapshotScenes().push_back (std::move (scene));
    }
};
