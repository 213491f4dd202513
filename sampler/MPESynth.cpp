#include "sampler/MPESynth.h"

#include <algorithm>

//==============================================================================
bool MPESynthVoiceBase::isActive() const
{
    return currentNote.midiChannel >= 1 && currentNote.midiChannel <= 16 && currentNote.initialNote < 128;
}

void MPESynthVoiceBase::renderNextBlock (juce::AudioBuffer<double>&, int, int) {}

void MPESynthVoiceBase::allNotesOff()
{
    if (! isActive() || currentNote.keyState == juce::MPENote::off)
        return;

    currentNote.keyState = juce::MPENote::off;
    currentNote.noteOffVelocity = juce::MPEValue::from7BitInt (64);
    noteStopped (true);
}

void MPESynthVoiceBase::setCurrentSampleRate (double newRate)
{
    currentSampleRate = newRate;
}

bool MPESynthVoiceBase::isPlayingButReleased() const noexcept
{
    return isActive() && currentNote.keyState == juce::MPENote::off;
}

bool MPESynthVoiceBase::isCurrentlyPlayingNote (const juce::MPENote& note) const noexcept
{
    return isActive() && currentNote.noteID == note.noteID;
}

void MPESynthVoiceBase::clearCurrentNote() noexcept
{
    currentNote = juce::MPENote();
}

float MPESynthVoiceBase::toSignedValue (juce::MPEValue value) noexcept
{
    const auto v = (float) value.as14BitInt();
    return v >= 8192.0f ? (v - 8192.0f) / 8191.0f : v / 8192.0f - 1.0f;
}

//==============================================================================
MPESynth::MPESynth (juce::MPEInstrument& instrumentToUse)
    : juce::MPESynthesiserBase (instrumentToUse)
{
}

MPESynth::~MPESynth()
{
    // The instrument outlives the synthesiser; it must not call back into it.
    instrument.removeListener (this);

    const juce::ScopedLock sl (voicesLock);
    startedNotes.clear();
    voices.clear (true);
}

//==============================================================================
void MPESynth::addVoice (MPESynthVoiceBase* newVoice)
{
    int numVoices = 0;

    {
        const juce::ScopedLock sl (voicesLock);
        newVoice->setCurrentSampleRate (getSampleRate());
        voices.add (newVoice);
        numVoices = voices.size();

        // Sized here, so that recording a note start never allocates.
        startedNotes.reserve ((size_t) numVoices);
    }

    const juce::ScopedLock sl (stealLock);
    usableVoicesToStealArray.ensureStorageAllocated (numVoices + 1);
}

MPESynthVoiceBase* MPESynth::getVoice (int index) const
{
    const juce::ScopedLock sl (voicesLock);
    return voices[index];
}

int MPESynth::getNumVoices() const
{
    const juce::ScopedLock sl (voicesLock);
    return voices.size();
}

void MPESynth::clearVoices()
{
    const juce::ScopedLock sl (voicesLock);
    startedNotes.clear();
    voices.clear (true);
}

void MPESynth::replaceVoices (juce::OwnedArray<MPESynthVoiceBase>& newVoices)
{
    const auto numVoices = newVoices.size();

    {
        const juce::ScopedLock sl (stealLock);
        usableVoicesToStealArray.ensureStorageAllocated (numVoices + 1);
    }

    const juce::ScopedLock sl (voicesLock);

    for (auto* voice : newVoices)
        voice->setCurrentSampleRate (getSampleRate());

    startedNotes.clear();
    startedNotes.reserve ((size_t) numVoices);
    voices.swapWith (newVoices);
}

//==============================================================================
void MPESynth::noteAdded (juce::MPENote newNote)
{
    const juce::ScopedLock sl (voicesLock);

    if (auto* voice = findFreeVoice (newNote, shouldStealVoices.load()))
    {
        startVoice (voice, newNote);
        recordStartedNote (newNote, voice);
    }
}

void MPESynth::recordStartedNote (juce::MPENote note, MPESynthVoiceBase* voice)
{
    // A voice plays one note: a stolen voice's earlier entry no longer stands for it.
    startedNotes.erase (std::remove_if (startedNotes.begin(), startedNotes.end(),
                                        [voice] (const StartedNote& entry) { return entry.voice == voice; }),
                        startedNotes.end());
    startedNotes.push_back ({ note, voice });
}

template <typename Callback>
void MPESynth::forEachVoicePlaying (const juce::MPENote& note, Callback&& callback)
{
    const juce::ScopedLock sl (voicesLock);

    // Only the voices that this very note started: a key pressed again on the
    // same channel repeats the note ID, and the earlier press's release tail,
    // whose entry its note-off removed, keeps its own expression and key state.
    for (const auto& entry : startedNotes)
    {
        auto* voice = entry.voice;

        if (entry.note.noteID == note.noteID && voice->isCurrentlyPlayingNote (note))
        {
            voice->currentNote = note;
            callback (*voice);
        }
    }
}

void MPESynth::notePressureChanged (juce::MPENote changedNote)
{
    forEachVoicePlaying (changedNote, [] (MPESynthVoiceBase& v) { v.notePressureChanged(); });
}

void MPESynth::notePitchbendChanged (juce::MPENote changedNote)
{
    forEachVoicePlaying (changedNote, [] (MPESynthVoiceBase& v) { v.notePitchbendChanged(); });
}

void MPESynth::noteTimbreChanged (juce::MPENote changedNote)
{
    forEachVoicePlaying (changedNote, [] (MPESynthVoiceBase& v) { v.noteTimbreChanged(); });
}

void MPESynth::noteKeyStateChanged (juce::MPENote changedNote)
{
    forEachVoicePlaying (changedNote, [] (MPESynthVoiceBase& v) { v.noteKeyStateChanged(); });
}

void MPESynth::noteReleased (juce::MPENote finishedNote)
{
    const juce::ScopedLock sl (voicesLock);

    // Every voice that this very note started and that still plays it stops:
    // all layers of the note, and none of a note that stole a voice from it.
    for (auto it = startedNotes.begin(); it != startedNotes.end();)
    {
        if (it->note.noteID == finishedNote.noteID)
        {
            if (it->voice->isCurrentlyPlayingNote (finishedNote))
                stopVoice (it->voice, finishedNote, true);

            it = startedNotes.erase (it);
        }
        else
        {
            ++it;
        }
    }
}

//==============================================================================
void MPESynth::setCurrentPlaybackSampleRate (double newRate)
{
    // Note-state lock, then the instrument's lock, then voicesLock in noteReleased.
    juce::MPESynthesiserBase::setCurrentPlaybackSampleRate (newRate);

    turnOffAllVoices (false);

    const juce::ScopedLock sl (voicesLock);

    for (int i = voices.size(); --i >= 0;)
        voices.getUnchecked (i)->setCurrentSampleRate (newRate);
}

namespace
{
    /** The member channels of both zones: what a layout message may change. */
    bool sameChannels (const juce::MPEZoneLayout& a, const juce::MPEZoneLayout& b) noexcept
    {
        return a.getLowerZone().numMemberChannels == b.getLowerZone().numMemberChannels
               && a.getUpperZone().numMemberChannels == b.getUpperZone().numMemberChannels;
    }
}

void MPESynth::handleMidiEvent (const juce::MidiMessage& m)
{
    if (m.isProgramChange())
        handleProgramChange (m.getChannel(), m.getProgramChangeNumber());

    if (! m.isController())
    {
        juce::MPESynthesiserBase::handleMidiEvent (m);
        return;
    }

    handleController (m.getChannel(), m.getControllerNumber(), m.getControllerValue());

    // All Notes Off reaches the voices before the instrument, whose own
    // handling releases the notes of a zone: a note-off sound waiting for its
    // key is freed here before that release could start it.
    if (m.isAllNotesOff())
    {
        const juce::ScopedLock sl (voicesLock);

        for (auto* voice : voices)
            if (voice->isActive())
                voice->allNotesOff();
    }

    // A copy of the zones only: the layout's listener list stays empty, so
    // nothing is allocated.
    const auto layoutBefore = instrument.getZoneLayout();
    juce::MPESynthesiserBase::handleMidiEvent (m);

    // Outside voicesLock: the instrument takes its own lock, then voicesLock
    // in noteReleased.
    if (m.isAllNotesOff() || ! sameChannels (layoutBefore, instrument.getZoneLayout()))
        instrument.releaseAllNotes();

    if (m.isAllSoundOff())
        turnOffAllVoices (false);
}

void MPESynth::renderNextSubBlock (juce::AudioBuffer<float>& outputAudio, int startSample, int numSamples)
{
    const juce::ScopedLock sl (voicesLock);

    for (auto* voice : voices)
        if (voice->isActive())
            voice->renderNextBlock (outputAudio, startSample, numSamples);
}

void MPESynth::renderNextSubBlock (juce::AudioBuffer<double>& outputAudio, int startSample, int numSamples)
{
    const juce::ScopedLock sl (voicesLock);

    for (auto* voice : voices)
        if (voice->isActive())
            voice->renderNextBlock (outputAudio, startSample, numSamples);
}

void MPESynth::turnOffAllVoices (bool allowTailOff)
{
    {
        const juce::ScopedLock sl (voicesLock);

        for (auto* voice : voices)
        {
            voice->currentNote.noteOffVelocity = juce::MPEValue::from7BitInt (64);
            voice->currentNote.keyState = juce::MPENote::off;
            voice->noteStopped (allowTailOff);
        }
    }

    // Outside voicesLock: the instrument takes its own lock and calls back into
    // noteReleased, which takes voicesLock after it.
    instrument.releaseAllNotes();
}

int MPESynth::controllerToTimbre (int controllerValue) noexcept
{
    const auto value = juce::jlimit (0, 127, controllerValue);

    if (value <= 64)
        return value * 128;

    return (int) ((float) (value - 64) * 8191.0f / 63.0f) + 8192;
}

void MPESynth::handleController (int, int controllerNumber, int controllerValue)
{
    if (controllerNumber != 1)
        return;

    const auto timbre = juce::MPEValue::from14BitInt (controllerToTimbre (controllerValue));

    // Keyboard notes may start voices on the message thread meanwhile.
    const juce::ScopedLock sl (voicesLock);

    for (auto* voice : voices)
    {
        voice->currentNote.timbre = timbre;
        voice->noteTimbreChanged();
    }
}

void MPESynth::handleProgramChange (int, int) {}

//==============================================================================
MPESynthVoiceBase* MPESynth::findFreeVoice (juce::MPENote noteToFindVoiceFor, bool stealIfNoneAvailable) const
{
    const juce::ScopedLock sl (voicesLock);

    const auto numUsable = juce::jmin (voices.size(), maxVoices);

    for (int i = 0; i < numUsable; ++i)
        if (auto* voice = voices.getUnchecked (i); ! voice->isActive())
            return voice;

    return stealIfNoneAvailable ? findVoiceToSteal (noteToFindVoiceFor) : nullptr;
}

MPESynthVoiceBase* MPESynth::findVoiceToSteal (juce::MPENote noteToStealVoiceFor) const
{
    // Re-use the oldest notes first. Protect the lowest and the highest sounding
    // notes, sustained ones too, but not notes that are already released.
    const juce::ScopedLock sl (stealLock);

    usableVoicesToStealArray.clearQuick();

    MPESynthVoiceBase* low = nullptr;
    MPESynthVoiceBase* top = nullptr;

    const auto numUsable = juce::jmin (voices.size(), maxVoices);

    for (int i = 0; i < numUsable; ++i)
    {
        auto* voice = voices.getUnchecked (i);
        usableVoicesToStealArray.add (voice);

        if (! voice->isPlayingButReleased())
        {
            const auto note = voice->currentNote.initialNote;

            if (low == nullptr || note < low->currentNote.initialNote)
                low = voice;

            if (top == nullptr || note > top->currentNote.initialNote)
                top = voice;
        }
    }

    // The stamps are unique, so an unstable sort gives the one order; std::sort
    // does not allocate.
    std::sort (usableVoicesToStealArray.begin(), usableVoicesToStealArray.end(),
               [] (const MPESynthVoiceBase* a, const MPESynthVoiceBase* b) { return a->noteOnTime < b->noteOnTime; });

    if (top == low)
        top = nullptr;

    if (noteToStealVoiceFor.isValid())
        for (auto* voice : usableVoicesToStealArray)
            if (voice->currentNote.initialNote == noteToStealVoiceFor.initialNote)
                return voice;

    for (auto* voice : usableVoicesToStealArray)
        if (voice != low && voice != top && voice->isPlayingButReleased())
            return voice;

    for (auto* voice : usableVoicesToStealArray)
        if (voice != low && voice != top
            && voice->currentNote.keyState != juce::MPENote::keyDown
            && voice->currentNote.keyState != juce::MPENote::keyDownAndSustained)
            return voice;

    for (auto* voice : usableVoicesToStealArray)
        if (voice != low && voice != top)
            return voice;

    return top != nullptr ? top : low;
}

void MPESynth::startVoice (MPESynthVoiceBase* voice, juce::MPENote noteToStart)
{
    voice->currentNote = noteToStart;
    voice->noteOnTime = lastNoteOnCounter++;
    voice->noteStarted();
}

void MPESynth::stopVoice (MPESynthVoiceBase* voice, juce::MPENote note, bool allowTailOff)
{
    voice->currentNote = note;
    voice->noteStopped (allowTailOff);
}
