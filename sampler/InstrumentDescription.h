#pragma once

#include <juce_core/juce_core.h>

/** Reading instrument descriptions: the XML file that lists an instrument's
    voice settings, groups, sounds and audio files.

    The tree is PATCH > SETTINGS, and PATCH > GROUPS > GROUP > SAMPLE > DATA.
    Sample-level values (envelope, modes, zones) pass down from GROUPS to
    GROUP to SAMPLE; data-level values (file, loop, root, gain) pass down one
    step further, to DATA. A level replaces every value whose attribute it
    carries, whatever the attribute's text says. */
namespace InstrumentDescription
{
/** The sound settings of a SAMPLE element, after inheritance. */
struct SampleParams
{
    double attack = 0.0;
    double decay = 0.0;
    double sustain = 1.0;
    double release = 0.01;
    int loopMode = 0;
    int sequenceMode = 0;
    double minVelocity = 0.0;
    double maxVelocity = 1.0;
    juce::String low { "C-2" };
    juce::String high { "C8" };
    bool globalAdsr = false;
};

/** The settings of one audio file (a DATA element), after inheritance. */
struct DataParams
{
    juce::String filename;
    int loopStart = 0;
    int loopEnd = 0;
    int loopFade = -1;
    juce::String root { "C2" };
    float gain = 1.0f;
};

/** The voice settings of the SETTINGS element. */
struct VoiceSettings
{
    int numVoices = 1;
    bool voiceStealingEnabled = true;
};

/** The most voices a description may ask for. More would only cost memory:
    a bad or hostile file must not be able to exhaust it. */
constexpr int maxNumVoices = 256;

/** NumVoices (default 1, clamped to 0..maxNumVoices) and VoiceStealingEnabled
    (default true) of the element; defaults for nullptr. */
VoiceSettings getVoiceSettings (const juce::XmlElement* settings);

/** A copy of `inherited` with every sample-level attribute of `element` read over it. */
SampleParams getSampleParamsForElement (const juce::XmlElement* element, const SampleParams& inherited);

/** A copy of `inherited` with every data-level attribute of `element` read over it. */
DataParams getDataParamsForElement (const juce::XmlElement* element, const DataParams& inherited);

/** "forward" 1, "pingpong" 2, "oneshot" 3, "noteoff" 4, any other text 0 (no loop); case ignored. */
int loopModeFromWord (const juce::String& word);

/** "random" 1, "truerandom" 2, "always" 3, any other text 0 (round robin); case ignored. */
int sequenceModeFromWord (const juce::String& word);

/** True when the element is an instrument description's root: the tag PATCH, exactly. */
bool isDescriptionRoot (const juce::XmlElement& root);

/** The first child with the tag, compared ignoring case, or nullptr. */
const juce::XmlElement* findChild (const juce::XmlElement& parent, juce::StringRef tag);

/** Every child with the tag, compared ignoring case, in document order. */
juce::Array<const juce::XmlElement*> findChildren (const juce::XmlElement& parent, juce::StringRef tag);

/** The key zone of a sound: minNote inclusive, maxNote exclusive. A High
    below Low leaves the zone empty (minNote == maxNote). */
struct NoteZone
{
    int minNote = 0, maxNote = 0;
};
NoteZone noteZoneFor (const SampleParams& params);

/** The velocity zone of a sound: minVelocity exclusive, maxVelocity
    inclusive. Bounds in the wrong order leave the zone empty. */
struct VelocityZone
{
    float minVelocity = 0.0f, maxVelocity = 0.0f;
};
VelocityZone velocityZoneFor (const SampleParams& params);

/** The MIDI note number of the file's Root, as written (not clamped). */
int rootNoteFor (const DataParams& params);

/** The frequency in hertz of the file's Root note (A3 = 69 = 440 Hz), the
    note first kept to 0..127. */
double rootFrequencyFor (const DataParams& params);

/** The audio file that `filename` names relative to `folder`, or an empty
    File when the name leads outside the folder (".." steps, an absolute
    path, a symbolic link pointing elsewhere) or names the folder itself.
    A description from the network must not be able to open arbitrary files.
    `folder` must be an absolute path. */
juce::File resolveSampleFile (const juce::File& folder, const juce::String& filename);
}
