/*
 * Plays a processor block by block and waits for its background loader. The usual order is the one
 * in startPlayingTypewriter(): instruments go to disk, the processor is prepared, then silent
 * blocks run until the load has ended. LoaderGate works from the other side and occupies a pool
 * thread, so that a test can look at the state before a load happens. The free functions measure
 * the rendered buffers.
 */
#include "support/PlayingProcessor.h"

namespace PlinkoraTest
{
PlayingProcessor::PlayingProcessor()
    : processor (std::make_unique<HalcyraAudioProcessor>()) // after the home: it reads HOME
{
    // Needs the processor, because the folder is built on the processor's own sample directory.
    folder = std::make_unique<InstrumentFolder> (processor->sampleDownloader.sampleDirectory);
}

PlayingProcessor::~PlayingProcessor()
{
    // Members are destroyed in reverse order, which would end `folder` before the processor. The
    // reset ends the processor first, while its sample folder and home still exist.
    processor.reset();
}

void PlayingProcessor::writeInstruments (const juce::StringArray& descriptionNames)
{
    for (const auto& name : descriptionNames)
        writeTestInstrument (*folder, name);
}

void PlayingProcessor::prepare (double sampleRate, int newBlockSize)
{
    blockSize = newBlockSize;
    processor->setRateAndBufferSizeDetails (sampleRate, newBlockSize);
    processor->prepareToPlay (sampleRate, newBlockSize);
}

void PlayingProcessor::set (const juce::String& parameterId, float value)
{
    auto* parameter = processor->apvts.getParameter (parameterId);
    jassert (parameter != nullptr);
    // The host-facing setter expects a value from 0 to 1, so the plain value is converted through
    // the parameter's range. get() reads the plain value back.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

float PlayingProcessor::get (const juce::String& parameterId) const
{
    return processor->apvts.getRawParameterValue (parameterId)->load();
}

juce::AudioBuffer<float> PlayingProcessor::render (const juce::MidiBuffer& midi, int numSamples)
{
    // A negative count means the prepared block size, which stays 0 until prepare() has run.
    juce::AudioBuffer<float> buffer (2, numSamples < 0 ? blockSize : numSamples);

    // Garbage in the buffer, which the processor must overwrite.
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.25f, buffer.getNumSamples());

    // processBlock() takes a buffer it may change, so the caller's events are copied.
    juce::MidiBuffer copy (midi);
    processor->processBlock (buffer, copy);
    return buffer;
}

juce::AudioBuffer<float> PlayingProcessor::render (std::initializer_list<std::pair<juce::MidiMessage, int>> events, int numSamples)
{
    juce::MidiBuffer midi;
    for (const auto& [message, position] : events)
        midi.addEvent (message, position);
    return render (midi, numSamples);
}

bool PlayingProcessor::startPlayingTypewriter (double sampleRate, int newBlockSize)
{
    writeInstruments ({ "Typewriter.xml" });
    prepare (sampleRate, newBlockSize);
    return renderUntilLoaded();
}

bool PlayingProcessor::renderUntilLoaded (int timeLimitMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeLimitMs;

    while (juce::Time::getMillisecondCounter() < deadline)
    {
        render();

        // All three must hold. The loaded flag does not say which instrument it belongs to, so the
        // index is compared with the parameter too, and a job left in the pool means loading may
        // still be going on.
        const bool requested = (int) processor->currentInstrument == (int) get ("inst");
        if (requested && processor->instrumentLoaded.load() && processor->samplerLoader.threadPool->getNumJobs() == 0)
            return true;

        juce::Thread::sleep (1);
    }

    return false;
}

bool PlayingProcessor::waitForLoader (int timeLimitMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeLimitMs;

    while (processor->samplerLoader.threadPool->getNumJobs() > 0)
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;

        juce::Thread::sleep (1);
    }

    return true;
}

//==============================================================================
float peak (const juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    // A negative count means the rest of the buffer: start 100 in 512 samples covers 412.
    if (numSamples < 0)
        numSamples = buffer.getNumSamples() - start;

    float result = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = start; i < start + numSamples; ++i)
            result = juce::jmax (result, std::abs (buffer.getReadPointer (ch)[i]));
    return result;
}

int firstNonZeroSample (const juce::AudioBuffer<float>& buffer)
{
    // Samples form the outer loop, so the earliest one on any channel wins: with channel 0
    // starting at 10 and channel 1 at 7, the result is 7.
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            if (buffer.getReadPointer (ch)[i] != 0.0f)
                return i;
    return -1;
}

//==============================================================================
struct LoaderGate::Job : public juce::ThreadPoolJob
{
    Job() : ThreadPoolJob ("Test loader gate") {}

    JobStatus runJob() override
    {
        running.signal();
        // The limit lets the pool thread go on after 20 seconds even if nobody releases the gate.
        released.wait (20000);
        return jobHasFinished;
    }

    juce::WaitableEvent running, released;
};

LoaderGate::LoaderGate (juce::ThreadPool& p) : pool (p), job (std::make_unique<Job>())
{
    // With false the pool does not own the job, so `job` must stay alive until the pool has
    // dropped it.
    pool.addJob (job.get(), false);
    // Waits until the job really occupies a thread, for at most 5 seconds; jobs added to a
    // one-thread pool after that queue behind it.
    job->running.wait (5000);
}

LoaderGate::~LoaderGate()
{
    release();
}

void LoaderGate::release()
{
    // Makes a second call harmless, such as the destructor's after an explicit release().
    if (job == nullptr)
        return;

    job->released.signal();
    pool.waitForJobToFinish (job.get(), 20000);
    job.reset();
}
}
