/*
 * Presents the presets to the host as programs, and saves and restores the processor's state as an
 * XML block. The saved XML is the parameter tree with four extra attributes on its root; restoring
 * reads these, strips them and only then hands the tree on. A block that fails its checks changes
 * nothing.
 */
#include "processor/PluginProcessor.h"

#include "content/XmlFence.h"

using namespace juce;

int HalcyraAudioProcessor::getNumPrograms()
{
    return programNames.size();
}

int HalcyraAudioProcessor::getCurrentProgram()
{
    const auto current = getPresetName();

    for (int i = 0; i < programNames.size(); ++i)
        if (programNames[i] == current)
            return i;

    // A current name that is not in the list reports the first program, so the index stays at 0 or
    // above.
    return 0;
}

void HalcyraAudioProcessor::setCurrentProgram (int index)
{
    loadPreset (getProgramName (index), false);
}

const String HalcyraAudioProcessor::getProgramName (int index)
{
    return isPositiveAndBelow (index, programNames.size()) ? programNames[index] : String();
}

void HalcyraAudioProcessor::changeProgramName (int, const String&) {}

//==============================================================================
namespace
{
    /** The framework's XML block (copyXmlToBinary): "VC2!", the text's length,
        the text. The text is checked before the framework parses it; a host
        may hand over any bytes. */
    std::unique_ptr<XmlElement> parseStateBlock (const void* data, int sizeInBytes)
    {
        constexpr uint32 magicXmlNumber = 0x21324356;

        if (sizeInBytes <= 8 || ByteOrder::littleEndianInt (data) != magicXmlNumber)
            return nullptr;

        // A stored length above 0x7fffffff turns negative in the cast, and the test below refuses
        // it.
        const auto textLength = (int) ByteOrder::littleEndianInt (addBytesToPointer (data, 4));

        if (textLength <= 0)
            return nullptr;

        // Checks no further than the bytes that are there: a block of 100 bytes that claims 500 of
        // text has 92 checked. A non-empty result means refusal.
        if (XmlFence::checkText (static_cast<const char*> (data) + 8, (size_t) jmin (sizeInBytes - 8, textLength)).isNotEmpty())
            return nullptr;

        return AudioProcessor::getXmlFromBinary (data, sizeInBytes);
    }
}

void HalcyraAudioProcessor::getStateInformation (MemoryBlock& destData)
{
    auto state = apvts.copyState();
    auto xml = state.createXml();

    if (xml == nullptr)
        return;

    xml->setAttribute ("Preset", getPresetName());
    xml->setAttribute ("FirstLoad", firstLoad.load() ? 1 : 0);
    xml->setAttribute ("WindowSize", windowSize.load());
    xml->setAttribute ("BackgroundColour", getBackgroundColour());

    destData.reset();
    copyXmlToBinary (*xml, destData);
}

void HalcyraAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    // Parsed before the lock is taken, so a refused block never holds up preparation.
    auto xml = parseStateBlock (data, sizeInBytes);

    if (xml == nullptr)
        return;

    // Ordered with the first preparation's Init (see prepareToPlay).
    const ScopedLock restoreOrder (firstLoadLock);

    const auto presetName = xml->getStringAttribute ("Preset");

    if (xml->hasAttribute ("WindowSize"))
    {
        windowSize = xml->getStringAttribute ("WindowSize").getIntValue();
        xml->removeAttribute ("WindowSize");
    }

    if (xml->hasAttribute ("BackgroundColour"))
    {
        setBackgroundColour (xml->getStringAttribute ("BackgroundColour"));
        xml->removeAttribute ("BackgroundColour");
    }

    bool restoredFirstLoad = false;

    // Without a preset name the flag is ignored, and no Init load is left pending.
    if (xml->hasAttribute ("Preset") && xml->hasAttribute ("FirstLoad"))
        restoredFirstLoad = xml->getBoolAttribute ("FirstLoad", false);

    xml->removeAttribute ("FirstLoad");
    xml->removeAttribute ("Preset");

    const bool replacesParameters = xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString());

    // A state saved before the first preparation says "load Init", but its
    // parameters are the user's: once they are restored, Init must not
    // overwrite them.
    const bool holdsParameters = replacesParameters && xml->getChildByName ("PARAM") != nullptr;
    // A saved FirstLoad of 1 survives only when no PARAM child comes with a matching root tag;
    // otherwise prepareToPlay finds false and leaves the restored values alone.
    firstLoad = restoredFirstLoad && ! holdsParameters;

    if (replacesParameters)
        replaceTree (apvts, *xml);

    // Runs even when the root tag did not match and the parameters stayed as they were; a missing
    // attribute gives an empty name.
    setPresetName (presetName);
}
