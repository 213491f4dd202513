/*
 * Writes sample folders to disk and assembles the XML descriptions that go into them. The add
 * methods pass through remember(), which keeps the list of relative paths that writeManifest()
 * later turns into a text file. The builder only collects attribute strings; nothing is parsed
 * until build(). writeTestInstrument() joins the two halves and has to write the manifest last,
 * because it lists just the files added up to that moment.
 */
#include "support/InstrumentFixture.h"

#include "support/WavFixture.h"

namespace PlinkoraTest
{
InstrumentFolder::InstrumentFolder (const juce::File& f) : folder (f)
{
    folder.createDirectory();
}

// Makes the parent folder as well, so "tones/ramp.wav" can be written before "tones" exists. A
// path added twice is listed once, at its first position. The path is recorded before the write,
// so it stays in the list even when the caller then fails and returns an empty File.
juce::File InstrumentFolder::remember (const juce::String& relativePath)
{
    files.addIfNotAlreadyThere (relativePath);
    auto file = folder.getChildFile (relativePath);
    file.getParentDirectory().createDirectory();
    return file;
}

juce::File InstrumentFolder::addWav (const juce::String& relativePath, const juce::AudioBuffer<float>& content,
                                     double sampleRate, int bitsPerSample)
{
    auto file = remember (relativePath);
    if (! writeWav (file, content, sampleRate, bitsPerSample))
        return {};
    return file;
}

juce::File InstrumentFolder::addAudio (const juce::String& relativePath, const juce::AudioBuffer<float>& content,
                                       double sampleRate, juce::AudioFormat& format, int bitsPerSample, int qualityOptionIndex)
{
    auto file = remember (relativePath);
    // An output stream on an existing file continues at its end, so without the delete a second
    // call for the same path would append to the old audio.
    file.deleteFile();

    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    if (stream == nullptr)
        return {};

    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), sampleRate,
                                                                           (unsigned int) content.getNumChannels(),
                                                                           bitsPerSample, {}, qualityOptionIndex));
    // A null writer means the format refused the rate, channels or depth and has not taken the
    // stream, so the unique_ptr still closes it. After success it must let go, or both would
    // delete the stream.
    if (writer == nullptr)
        return {};

    stream.release(); // the writer owns the stream now
    if (! writer->writeFromAudioSampleBuffer (content, 0, content.getNumSamples()))
        return {};
    // The writer is destroyed on return, which completes the file's header before the caller can
    // open the file.
    return file;
}

juce::File InstrumentFolder::addFile (const juce::String& relativePath, const juce::MemoryBlock& bytes)
{
    auto file = remember (relativePath);
    if (! file.replaceWithData (bytes.getData(), bytes.getSize()))
        return {};
    return file;
}

juce::File InstrumentFolder::addTextFile (const juce::String& relativePath, const juce::String& text)
{
    auto file = remember (relativePath);
    if (! file.replaceWithText (text))
        return {};
    return file;
}

juce::File InstrumentFolder::addDescription (const juce::String& relativePath, const juce::XmlElement& patch)
{
    return addTextFile (relativePath, patch.toString());
}

juce::File InstrumentFolder::writeManifest() const
{
    juce::String text;
    for (auto& name : files)
        text << name << "\n";

    // Written directly instead of through remember(), so the manifest does not add itself to the
    // list and this method can be const.
    auto manifest = folder.getChildFile ("MANIFEST.txt");
    manifest.replaceWithText (text);
    return manifest;
}

//==============================================================================
DescriptionBuilder::DescriptionBuilder() = default;

DescriptionBuilder& DescriptionBuilder::settings (const juce::String& attributes)
{
    settingsAttributes = attributes;
    return *this;
}

DescriptionBuilder& DescriptionBuilder::groups (const juce::String& attributes)
{
    groupsAttributes = attributes;
    return *this;
}

DescriptionBuilder& DescriptionBuilder::group (const juce::String& attributes)
{
    groupList.push_back ({ attributes, {} });
    return *this;
}

DescriptionBuilder& DescriptionBuilder::sample (const juce::String& attributes, const juce::StringArray& data)
{
    // back() on an empty vector is undefined, so a sample given first gets a group without
    // attributes.
    if (groupList.empty())
        group();
    groupList.back().samples.push_back ({ attributes, data });
    return *this;
}

DescriptionBuilder& DescriptionBuilder::withoutSettings()
{
    hasSettings = false;
    return *this;
}

DescriptionBuilder& DescriptionBuilder::withoutGroups()
{
    hasGroups = false;
    return *this;
}

// Attribute strings are inserted unescaped, so quoting and escaping are the caller's job; text
// that does not parse gives null. The two flags are read only here, so withoutGroups() drops
// groups and samples whether they were added before or after it.
std::unique_ptr<juce::XmlElement> DescriptionBuilder::build (const juce::String& rootTag) const
{
    juce::String text;
    text << "<" << rootTag << ">";
    if (hasSettings)
        text << "<SETTINGS " << settingsAttributes << "/>";
    if (hasGroups)
    {
        text << "<GROUPS " << groupsAttributes << ">";
        for (auto& g : groupList)
        {
            text << "<GROUP " << g.attributes << ">";
            for (auto& s : g.samples)
            {
                text << "<SAMPLE " << s.attributes << ">";
                for (auto& d : s.data)
                    text << "<DATA " << d << "/>";
                text << "</SAMPLE>";
            }
            text << "</GROUP>";
        }
        text << "</GROUPS>";
    }
    text << "</" << rootTag << ">";

    auto xml = juce::parseXML (text);
    jassert (xml != nullptr); // the attributes given were not valid XML
    return xml;
}

//==============================================================================
TestInstrument writeTestInstrument (InstrumentFolder& folder, const juce::String& descriptionName)
{
    TestInstrument t;
    t.content.setSize (1, TestInstrument::numFrames);
    // Dividing by a power of two keeps each sample exact in a float. The ramp ends at 22049 /
    // 65536, about 0.336, so it stays well below full scale.
    for (int i = 0; i < TestInstrument::numFrames; ++i)
        t.content.setSample (0, i, TestInstrument::frame (i));

    t.audioFile = folder.addWav ("tones/ramp.wav", t.content, TestInstrument::fileSampleRate);

    // Voices, release and gain follow the struct's constants, but the root is spelled "A3" and
    // must be kept in step with rootNote by hand, as must the file name with the one passed to
    // addWav().
    auto patch = DescriptionBuilder()
                     .settings ("NumVoices=\"" + juce::String (TestInstrument::numVoices) + "\"")
                     .groups ("Attack=\"0\" Decay=\"0\" Sustain=\"1\" Release=\"" + juce::String (TestInstrument::release) + "\"")
                     .group()
                     .sample ("Low=\"C-2\" High=\"G8\"",
                              { "Filename=\"tones/ramp.wav\" Root=\"A3\" Gain=\"" + juce::String (TestInstrument::gain) + "\"" })
                     .build();

    t.description = folder.addDescription (descriptionName, *patch);
    folder.writeManifest();
    return t;
}
}
