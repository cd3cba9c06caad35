#pragma once

#include "ui/views/SampleWindow.h"
#include "ui/views/ZoomAndPanView.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// Takes audio files dropped on a sample view. Message thread.
class SampleFileDropDelegate
{
public:
    virtual ~SampleFileDropDelegate() = default;
    // Whether the file behind the reader can be loaded.
    virtual bool canLoadFile (juce::AudioFormatReader& reader) = 0;
    // Loads the file; the reader is the delegate's from here on.
    virtual void loadFile (std::unique_ptr<juce::AudioFormatReader> reader) = 0;
};

// A zoomable display of an audio sample with its cursors; takes audio files
// dropped on it when a file-drop delegate is set. Message thread.
class SampleView : public ZoomAndPanView, public juce::FileDragAndDropTarget
{
public:
    explicit SampleView (SampleControlViewDelegate* owner);
    ~SampleView() override;

    void paint (juce::Graphics& g) override;

    // Drops are judged by extension against the registered formats; a file
    // is opened only when dropped, and never while no delegate is set.
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    // "*.wav,*.aiff,..." for every extension of every registered format.
    juce::String getAudioFileWildcard() const;
    // Every row: shown reversed or not (points recomputed).
    void setReversed (bool reversed);
    void setStartPosition (float position);
    void setEndPosition (float position);
    void setLoopPosition (float position);

    SampleFileDropDelegate* fileDropDelegate = nullptr;
    std::unique_ptr<SampleWindow> window;
    juce::AudioFormatManager formatManager;
    bool fileDragOver = false;
    // A request to reset the zoom, served by the owner's refresh.
    bool zoomResetPending = false;

protected:
    void zoomStarted() override;
    void zoomEnded() override;
    void visibleRangeChanged (float start, float end, float anchorInContent) override;

private:
    bool hasRegisteredExtension (const juce::File& file) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleView)
};
