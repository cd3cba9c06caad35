/*
 * Wraps a SampleWindow as zoomable content, accepts dropped audio files, and pushes cursor
 * positions, playback direction and the visible range into the window's waveform rows and control
 * view. Drops are checked against the extensions of the formats registered at construction, and
 * the file is opened only on the drop itself. Position and range setters update the rows' fields
 * and set their needsRepaint and needsRebuild flags instead of repainting them directly.
 */
#include "ui/views/SampleView.h"

#include "ui/lookandfeel/LayoutMetrics.h"

SampleView::SampleView (SampleControlViewDelegate* owner) : window (std::make_unique<SampleWindow> (owner))
{
    addAndMakeVisible (*window);
    // The window becomes the content that the zoom-and-pan base works on.
    content = window.get();
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    // These formats drive the wildcard, the extension check and the reader created on a drop.
    formatManager.registerBasicFormats();
}

SampleView::~SampleView()
{
    // Members such as window are destroyed before the base class, so content is cleared first so
    // the base never holds a pointer to a destroyed window.
    content = nullptr;
}

juce::String SampleView::getAudioFileWildcard() const
{
    juce::String wildcard;
    // Each extension carries its leading dot, so "*" plus ".wav" gives "*.wav".
    for (int i = 0; i < formatManager.getNumKnownFormats(); ++i)
        for (const auto& extension : formatManager.getKnownFormat (i)->getFileExtensions())
            wildcard << "*" << extension << ",";
    // Removes the trailing comma; with no registered formats the result is empty.
    return wildcard.dropLastCharacters (1);
}

bool SampleView::hasRegisteredExtension (const juce::File& file) const
{
    const auto extension = file.getFileExtension();
    // A file without an extension is rejected before any format is consulted.
    if (extension.isEmpty())
        return false;
    for (int i = 0; i < formatManager.getNumKnownFormats(); ++i)
        for (const auto& known : formatManager.getKnownFormat (i)->getFileExtensions())
            if (known.equalsIgnoreCase (extension))
                return true;
    return false;
}

bool SampleView::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Only the first dragged file is judged.
    return fileDropDelegate != nullptr && ! files.isEmpty() && hasRegisteredExtension (juce::File (files[0]));
}

void SampleView::fileDragEnter (const juce::StringArray&, int, int)
{
    fileDragOver = true;
    repaint();
}

void SampleView::fileDragExit (const juce::StringArray&)
{
    fileDragOver = false;
    repaint();
}

void SampleView::filesDropped (const juce::StringArray& files, int, int)
{
    if (fileDropDelegate != nullptr && ! files.isEmpty() && hasRegisteredExtension (juce::File (files[0])))
    {
        // createReaderFor gives null when no registered format opens the file. If the delegate
        // declines the file, the reader is destroyed when this scope ends.
        std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (juce::File (files[0])));
        if (reader != nullptr && fileDropDelegate->canLoadFile (*reader))
            fileDropDelegate->loadFile (std::move (reader));
    }
    // The drop ends the drag whether or not a file was loaded, so the highlight is cleared in
    // every case.
    fileDragOver = false;
    repaint();
}

void SampleView::paint (juce::Graphics& g)
{
    if (fileDragOver)
        g.fillAll (Palette::withAlphaByte (Palette::light, 0x0d));
}

void SampleView::setReversed (bool reversed)
{
    for (auto& row : window->waveforms)
    {
        row->reversed = reversed;
        // Positions depend on the direction, so they are recomputed before the rows are flagged
        // for a new path.
        row->recomputePoints();
        row->needsRepaint = true;
        row->needsRebuild = true;
    }
}

void SampleView::setStartPosition (float position)
{
    // The cursor is set directly rather than through cursorMoved, so the owner's callback is not
    // triggered by its own update.
    window->controls->cursors[SampleControlView::startCursor]->position = position;
    window->controls->resized();
    for (auto& row : window->waveforms)
    {
        row->selectionStart = position;
        row->needsRepaint = true;
    }
}

void SampleView::setEndPosition (float position)
{
    window->controls->cursors[SampleControlView::endCursor]->position = position;
    window->controls->resized();
    window->controls->repaint();
    for (auto& row : window->waveforms)
    {
        row->selectionEnd = position;
        row->needsRepaint = true;
    }
}

void SampleView::setLoopPosition (float position)
{
    window->controls->cursors[SampleControlView::loopCursor]->position = position;
    window->controls->resized();
    window->controls->repaint();
}

void SampleView::zoomStarted()
{
    window->controls->showAnchor = true;
    window->controls->repaint();
}

void SampleView::zoomEnded()
{
    window->controls->showAnchor = false;
    window->controls->repaint();
}

void SampleView::visibleRangeChanged (float start, float end, float anchorInContent)
{
    // Returns early while the window is absent.
    if (window == nullptr)
        return;
    for (auto& row : window->waveforms)
    {
        row->viewStart = start;
        row->viewEnd = end;
        row->recomputePoints();
        row->needsRepaint = true;
        row->needsRebuild = true;
    }
    // The anchor line is drawn at this content fraction while a zoom is in progress.
    window->controls->anchorPosition = anchorInContent;
    window->controls->repaint();
}
