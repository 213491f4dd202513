/*
 * Turns the elements of an instrument's XML description into plain settings, and those settings
 * into key zones, velocity zones, root pitches and sample files. The caller walks the tree with
 * findChild and findChildren and passes each level's result as the inherited value of the next.
 * Nothing is stored between calls, so inheritance depends on calling from the outermost element
 * inwards.
 */
#include "sampler/InstrumentDescription.h"

#include "content/PathFence.h"
#include "sampler/MidiTools.h"
#include "sampler/TextValues.h"

#include <limits>

namespace InstrumentDescription
{
namespace
{
    // Each reader leaves the value alone when the attribute is absent and
    // otherwise replaces it, even when the text reads as nothing useful.
    void read (const juce::XmlElement& e, juce::StringRef name, double& value)
    {
        if (e.hasAttribute (name))
            value = TextValues::readDecimal (e.getStringAttribute (name));
    }

    void read (const juce::XmlElement& e, juce::StringRef name, float& value)
    {
        if (e.hasAttribute (name))
            value = (float) TextValues::readDecimal (e.getStringAttribute (name));
    }

    void read (const juce::XmlElement& e, juce::StringRef name, int& value)
    {
        if (e.hasAttribute (name))
            value = TextValues::readLeadingInteger (e.getStringAttribute (name));
    }

    void read (const juce::XmlElement& e, juce::StringRef name, bool& value)
    {
        // JUCE takes text that starts with 1, t or y, in either case, as true. Other text gives
        // false, even over an inherited true.
        if (e.hasAttribute (name))
            value = e.getBoolAttribute (name);
    }

    void read (const juce::XmlElement& e, juce::StringRef name, juce::String& value)
    {
        if (e.hasAttribute (name))
            value = e.getStringAttribute (name);
    }

    // The converter gives 0 for an unknown word, so a misspelt mode on an inner element replaces
    // an inherited one instead of keeping it.
    void readMode (const juce::XmlElement& e, juce::StringRef name, int& value, int (*fromWord) (const juce::String&))
    {
        if (e.hasAttribute (name))
            value = fromWord (e.getStringAttribute (name));
    }

    bool hasTag (const juce::XmlElement& e, juce::StringRef tag)
    {
        return e.getTagName().equalsIgnoreCase (tag);
    }
}

VoiceSettings getVoiceSettings (const juce::XmlElement* settings)
{
    VoiceSettings result;
    if (settings != nullptr)
    {
        read (*settings, "NumVoices", result.numVoices);
        read (*settings, "VoiceStealingEnabled", result.voiceStealingEnabled);
    }
    // Clamped after reading, so a negative count becomes 0 and 1000 becomes 256.
    result.numVoices = juce::jlimit (0, maxNumVoices, result.numVoices);
    return result;
}

SampleParams getSampleParamsForElement (const juce::XmlElement* element, const SampleParams& inherited)
{
    // Starting from a copy is what makes values pass down: with Attack 0.5 on GROUPS, none on
    // GROUP and 0.1 on SAMPLE, the sample gets 0.1, and a sample without the attribute gets 0.5.
    auto p = inherited;
    if (element == nullptr)
        return p;

    const auto& e = *element;
    read (e, "Attack", p.attack);
    read (e, "Decay", p.decay);
    read (e, "Sustain", p.sustain);
    read (e, "Release", p.release);
    readMode (e, "LoopMode", p.loopMode, loopModeFromWord);
    readMode (e, "SequenceMode", p.sequenceMode, sequenceModeFromWord);
    read (e, "MinVelocity", p.minVelocity);
    read (e, "MaxVelocity", p.maxVelocity);
    read (e, "Low", p.low);
    read (e, "High", p.high);
    read (e, "GlobalADSR", p.globalAdsr);
    return p;
}

DataParams getDataParamsForElement (const juce::XmlElement* element, const DataParams& inherited)
{
    auto p = inherited;
    if (element == nullptr)
        return p;

    const auto& e = *element;
    read (e, "Filename", p.filename);
    read (e, "LoopStart", p.loopStart);
    read (e, "LoopEnd", p.loopEnd);
    read (e, "LoopFade", p.loopFade);
    read (e, "Root", p.root);
    read (e, "Gain", p.gain);
    return p;
}

int loopModeFromWord (const juce::String& word)
{
    if (word.equalsIgnoreCase ("forward"))  return 1;
    if (word.equalsIgnoreCase ("pingpong")) return 2;
    if (word.equalsIgnoreCase ("oneshot"))  return 3;
    if (word.equalsIgnoreCase ("noteoff"))  return 4;
    return 0;
}

int sequenceModeFromWord (const juce::String& word)
{
    if (word.equalsIgnoreCase ("random"))     return 1;
    if (word.equalsIgnoreCase ("truerandom")) return 2;
    if (word.equalsIgnoreCase ("always"))     return 3;
    return 0;
}

bool isDescriptionRoot (const juce::XmlElement& root)
{
    // Case matters here, unlike for the child tags, which go through hasTag.
    return root.getTagName() == "PATCH";
}

// Looks at direct children only, not deeper levels. The result points into the parent's tree and
// must not outlive it.
const juce::XmlElement* findChild (const juce::XmlElement& parent, juce::StringRef tag)
{
    for (auto* child = parent.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        if (hasTag (*child, tag))
            return child;
    return nullptr;
}

juce::Array<const juce::XmlElement*> findChildren (const juce::XmlElement& parent, juce::StringRef tag)
{
    juce::Array<const juce::XmlElement*> result;
    for (auto* child = parent.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        if (hasTag (*child, tag))
            result.add (child);
    return result;
}

NoteZone noteZoneFor (const SampleParams& params)
{
    NoteZone zone;
    zone.minNote = MidiTools::MIDInameToNumber (params.low);
    // High is inclusive in the file but maxNote is exclusive, hence the added 1: a High of 72
    // gives 73. The jmin comes first so that the largest int cannot overflow.
    zone.maxNote = juce::jmin (MidiTools::MIDInameToNumber (params.high), std::numeric_limits<int>::max() - 1) + 1;
    // Low 60 with High 48 gives maxNote 49, and minNote is pulled down to 49, so no note matches.
    if (zone.maxNote < zone.minNote)
        zone.minNote = zone.maxNote;
    return zone;
}

VelocityZone velocityZoneFor (const SampleParams& params)
{
    VelocityZone zone { (float) params.minVelocity, (float) params.maxVelocity };
    // A minimum of 0.8 with a maximum of 0.5 becomes 0.5 to 0.5. As the minimum is exclusive,
    // equal bounds match no velocity.
    if (zone.minVelocity > zone.maxVelocity)
        zone.minVelocity = zone.maxVelocity;
    return zone;
}

int rootNoteFor (const DataParams& params)
{
    return MidiTools::MIDInameToNumber (params.root);
}

double rootFrequencyFor (const DataParams& params)
{
    // Kept to the MIDI range: a wild note name must neither overflow here nor
    // tune a sample so far down that a note of it never ends.
    const auto note = juce::jlimit (0, 127, rootNoteFor (params));
    // Each 12 notes double the frequency: note 57 gives 220 Hz and note 81 gives 880 Hz.
    return 440.0 * std::pow (2.0, (note - 69) / 12.0);
}

juce::File resolveSampleFile (const juce::File& folder, const juce::String& filename)
{
    if (filename.isEmpty() || folder == juce::File() || ! PathFence::isPlainRelativePath (filename))
        return {};

    const auto file = folder.getChildFile (filename);
    // This also rejects the folder itself. It has to come before the loop below, which climbs
    // parent by parent and ends only because the folder is known to be an ancestor.
    if (! file.isAChildOf (folder))
        return {};

    // A link below the folder may point anywhere: refuse names that pass through one.
    for (auto f = file; f != folder; f = f.getParentDirectory())
        if (f.isSymbolicLink())
            return {};

    // Whether the file exists is not tested here, so a caller can get a File that cannot be
    // opened.
    return file;
}
}
