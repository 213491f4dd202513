// Renders one of the editor's components to a PNG file, so that a person can
// look at what the look-and-feel and the components draw.
//
//   PlinkoraSnapshot --list
//   PlinkoraSnapshot <scene> <output.png> [width height] [scale]

#include "SnapshotScenes.h"

#include <juce_events/juce_events.h>

#include <iostream>

// The list is a function-local static, built on the first call. Registrations that run as static
// initialisers in other source files can therefore add to it in whatever order they run.
std::vector<SnapshotScene>& snapshotScenes()
{
    static std::vector<SnapshotScene> scenes;
    return scenes;
}

namespace
{
const SnapshotScene* findScene (const juce::String& name)
{
    // With duplicate names the first registered scene wins. The pointer leads into the vector, so
    // it holds only while no scene is added.
    for (auto& scene : snapshotScenes())
        if (scene.name == name)
            return &scene;
    return nullptr;
}

int listScenes()
{
    for (auto& scene : snapshotScenes())
        std::cout << scene.name << "  (" << scene.defaultWidth << " x " << scene.defaultHeight << ")  "
                  << scene.description << "\n";
    return 0;
}

int render (const SnapshotScene& scene, const juce::File& output, int width, int height, float scale)
{
    auto component = scene.create();
    if (component == nullptr)
    {
        std::cerr << "Scene " << scene.name << " could not be built\n";
        return 1;
    }

    component->setSize (width, height);

    // Let timers and posted updates (live values, meters) run once.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (150);

    // The image measures the bounds times the scale: 200 x 100 at scale 2 gives 400 x 200 pixels.
    auto image = component->createComponentSnapshot (component->getLocalBounds(), true, scale);
    component.reset();

    // FileOutputStream appends to an existing file, so without the delete a second run would leave
    // the old PNG's bytes in front.
    output.deleteFile();
    juce::FileOutputStream stream (output);
    juce::PNGImageFormat png;
    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
    {
        std::cerr << "Could not write " << output.getFullPathName() << "\n";
        return 1;
    }

    std::cout << "Wrote " << output.getFullPathName() << " (" << image.getWidth() << " x "
              << image.getHeight() << ")\n";
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    // Must outlive the components and the message loop that render uses, so it comes first in
    // main.
    juce::ScopedJuceInitialiser_GUI gui;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    if (args.isEmpty() || args[0] == "--list")
        return listScenes();

    auto* scene = findScene (args[0]);
    if (scene == nullptr || args.size() < 2)
    {
        std::cerr << "Usage: PlinkoraSnapshot <scene> <output.png> [width height] [scale]\n"
                     "       PlinkoraSnapshot --list\n";
        return 2;
    }

    // The size counts only as a pair: a width without a height falls back to both defaults. Text
    // that is no number reads as 0 and is refused below.
    const auto width = args.size() >= 4 ? args[2].getIntValue() : scene->defaultWidth;
    const auto height = args.size() >= 4 ? args[3].getIntValue() : scene->defaultHeight;
    const auto scale = args.size() >= 5 ? (float) args[4].getDoubleValue() : 1.0f;

    if (width <= 0 || height <= 0 || scale <= 0.0f)
    {
        std::cerr << "Width, height and scale must be positive\n";
        return 2;
    }

    // An absolute path is taken as given; a relative one starts at the working directory.
    return render (*scene, juce::File::getCurrentWorkingDirectory().getChildFile (args[1]), width, height, scale);
}
