#include "content/DownloadProgress.h"
#include "content/OverlayPanel.h"

#include <limits>

using namespace juce;

namespace
{
    String megabytes (uint64 bytes)
    {
        return String ((double) bytes * 0.000001, 2);
    }
}

// The safe pointer is made here, on the message thread: the framework creates
// a component's weak-reference record lazily and unguarded, so it must never
// be first made on the download task's thread.
DownloadProgress::DownloadProgress() : safeThis (this) {}
DownloadProgress::~DownloadProgress() = default;

void DownloadProgress::setProgress (uint64 downloaded, uint64 total)
{
    // The task reports an unknown length as -1, which arrives here as a value
    // beyond the signed range; 0 would make the fraction undefined.
    const bool totalKnown = total > 0 && total <= (uint64) std::numeric_limits<int64>::max();

    downloadedText = megabytes (downloaded);

    if (totalKnown)
    {
        fraction = jlimit (0.0f, 1.0f, (float) downloaded / (float) total);
        percentText = String (fraction * 100.0f, 2);
        totalText = megabytes (total);
    }
    else
    {
        fraction = 0.0f;
        percentText = {};
        totalText = "?";
    }
}

String DownloadProgress::getFiguresText() const
{
    String figures = downloadedText + "/" + totalText + "MB\n";

    if (percentText.isNotEmpty())
        figures << percentText << "%";

    return figures;
}

void DownloadProgress::progress (URL::DownloadTask*, int64 bytesDownloaded, int64 totalLength)
{
    MessageManager::callAsync ([safeThis = safeThis,
                                downloaded = (uint64) bytesDownloaded,
                                total = (uint64) totalLength]
    {
        if (safeThis == nullptr)
            return;

        safeThis->setProgress (downloaded, total);
        safeThis->repaint();
    });
}

void DownloadProgress::finished (URL::DownloadTask*, bool)
{
    MessageManager::callAsync ([safeThis = safeThis]
    {
        if (safeThis != nullptr)
            safeThis->setVisible (false);
    });
}

void DownloadProgress::resized()
{
    barArea = { getWidth() / 2 - 125, (int) (getHeight() / 3.0 - 25.0), 250, 25 };
}

void DownloadProgress::paint (Graphics& g)
{
    const auto centre = barArea.getCentre();
    paintOverlayPanel (g, *this, centre, margin);

    g.setColour (findColour (AlertWindow::textColourId));
    g.drawFittedText (getFiguresText(), barArea.withY (barArea.getBottom() + margin),
                      Justification::centred, 1);

    g.setFont (20.0f);
    g.drawFittedText ("Downloading", barArea.withY (barArea.getY() - (barArea.getHeight() + margin)),
                      Justification::centred, 5, 1.0f);

    g.setColour (Colours::white);
    g.drawRect (barArea, 2);
    g.fillRect (barArea.withWidth ((int) ((float) barArea.getWidth() * fraction)));
}
