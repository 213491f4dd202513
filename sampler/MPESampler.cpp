/*
 * Matches each new note against the sounds of the groups and gives every match its own voice, as
 * far as voices can be found. A voice receives its sound and envelope settings before startVoice,
 * since noteStarted reads them. A rate change also sizes the voices' lists for the largest sound.
 */
#include "sampler/MPESampler.h"

MPESampler::MPESampler (juce::MPEInstrument& instrumentToUse)
    : MPESynth (instrumentToUse)
{
}

MPESampler::~MPESampler()
{
    const juce::ScopedLock sl (voicesLock);
    groups.clear();
}

void MPESampler::noteAdded (juce::MPENote note)
{
    const juce::ScopedLock sl (voicesLock);

    // The highest 14-bit value, 16383, becomes exactly 1, so a zone reaching up to 1 takes the
    // hardest strike.
    const auto velocity = (float) note.noteOnVelocity.as14BitInt() / 16383.0f;

    // Sounds are started as they are found, in group order: the same order as
    // collecting the matches first, without a list to allocate per note.
    for (const auto& group : groups)
    {
        if (group == nullptr)
            continue;

        for (const auto& sound : group->sounds)
        {
            if (sound == nullptr || ! sound->containsNote (note.initialNote) || ! sound->containsVelocity (velocity))
                continue;

            auto* voice = findFreeVoice (note, shouldStealVoices.load());

            // Only this layer is lost; later sounds still look for a voice.
            if (voice == nullptr)
                continue;

            if (auto* samplerVoice = dynamic_cast<MPESamplerVoice*> (voice))
            {
                samplerVoice->envelopes[0].setParameters (sound->adsr);
                samplerVoice->sound = sound;
            }

            startVoice (voice, note);
            recordStartedNote (note, voice);
        }
    }
}

void MPESampler::startVoice (MPESynthVoiceBase* voice, juce::MPENote noteToStart)
{
    if (dynamic_cast<MPESamplerVoice*> (voice) == nullptr)
        return;

    voice->currentNote = noteToStart;
    voice->noteOnTime = lastNoteOnCounter++;
    voice->noteStarted();
}

void MPESampler::setCurrentPlaybackSampleRate (double newRate)
{
    MPESynth::setCurrentPlaybackSampleRate (newRate);

    const juce::ScopedLock sl (voicesLock);

    size_t mostSamples = 1;

    for (const auto& group : groups)
        if (group != nullptr)
            for (const auto& sound : group->sounds)
                if (sound != nullptr)
                    mostSamples = juce::jmax (mostSamples, sound->samples.size());

    // A sound in always mode plays all its samples at once, so the largest sets the capacity: with
    // sounds of 3 and 12 samples, each voice reserves for 12.
    for (auto* voice : voices)
        if (auto* samplerVoice = dynamic_cast<MPESamplerVoice*> (voice))
            samplerVoice->reservePlayingSamples ((int) mostSamples);
}
