#include "editor/header/ControlEditorOverlay.h"

#include "ui/lookandfeel/LayoutMetrics.h"

#include <algorithm>
#include <cmath>

namespace
{
// The reason stands on the content's own colour, as if the content went on under the row.
const juce::Colour reasonBackground = Palette::accent.darker (2.0f);
// How much of the page beside the editor is covered by the editor's background colour.
constexpr float pageDimming = 0.6f;
} // namespace

ControlEditorOverlay::ControlEditorOverlay (int rowCount)
{
    backgroundOpacity = 0.95f;
    // The keys go past the overlay to the first row's value field (the framework's first
    // focusable child), so a right-click, digits and Return set the value; Escape from anywhere
    // inside still reaches the overlay.
    setWantsKeyboardFocus (false);

    for (int i = 0; i < rowCount; ++i)
    {
        auto row = std::make_unique<ControlEditorParameter>();
        row->delegate = this;
        addChildComponent (*row);
        rows.push_back (std::move (row));
    }

    reasonLabel.setJustificationType (juce::Justification::centred);
    reasonLabel.setMinimumHorizontalScale (1.0f);
    reasonLabel.setColour (juce::Label::backgroundColourId, reasonBackground);
    reasonLabel.setInterceptsMouseClicks (false, false);
    addChildComponent (reasonLabel);
}

ControlEditorOverlay::~ControlEditorOverlay() = default;

void ControlEditorOverlay::setEntries (std::vector<std::pair<juce::RangedAudioParameter*, ControlEditorEntry>> newEntries)
{
    // Only as many entries as there are rows can be shown.
    if (newEntries.size() > rows.size())
        newEntries.erase (newEntries.begin() + (std::ptrdiff_t) rows.size(), newEntries.end());

    entries = std::move (newEntries);
    rejectedRow = nullptr;
    reasonLabel.setVisible (false);

    for (auto j = (int) entries.size() - 1; j >= 0; --j)
    {
        rows[(size_t) j]->setEntry (entries[(size_t) j]);
        rows[(size_t) j]->setVisible (true);
    }

    for (auto j = entries.size(); j < rows.size(); ++j)
        rows[j]->setVisible (false);

    resized();
}

void ControlEditorOverlay::editFinished()
{
    setVisible (false);
}

void ControlEditorOverlay::rejectionChanged (ControlEditorParameter& row, const juce::String& reason)
{
    if (reason.isEmpty())
    {
        if (rejectedRow == &row)
        {
            rejectedRow = nullptr;
            reasonLabel.setVisible (false);
        }
        return;
    }

    rejectedRow = &row;
    reasonLabel.setText (reason, juce::dontSendNotification);
    // The frame's red, lightened so that small letters on the content's colour read at over 4.5 : 1.
    reasonLabel.setColour (juce::Label::textColourId, Palette::lightCoral);
    placeReason();
    reasonLabel.setVisible (true);
}

void ControlEditorOverlay::placeReason()
{
    if (rejectedRow == nullptr)
        return;

    // Up to two lines under the row, on the content's colour so the page beneath does not show
    // through the letters; a long reason wraps rather than shrinks.
    const auto row = rejectedRow->getBounds();
    const auto lineHeight = std::max (1.0f, 0.18f * (float) row.getHeight());
    reasonLabel.setFont (getLightFont().withHeight (lineHeight));
    reasonLabel.setBounds (row.getX(), row.getBottom() + 2, row.getWidth(), (int) std::ceil (2.3f * lineHeight) + 6);
}

void ControlEditorOverlay::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown() && ! contentBounds.contains (event.getPosition()) && onRightClickBeside != nullptr)
    {
        onRightClickBeside (event);
        return;
    }

    Overlay::mouseDown (event);
}

void ControlEditorOverlay::paint (juce::Graphics& g)
{
    // The page beside the content is dimmed: a click there only closes the editor.
    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.excludeClipRegion (contentBounds);
        g.fillAll (Palette::dark.withAlpha (pageDimming));
    }

    g.setColour (Palette::accent.darker (2.0f));
    g.fillRoundedRectangle (contentBounds.toFloat(), (float) contentBounds.getHeight() * 0.015f);
}

void ControlEditorOverlay::resized()
{
    const auto W = getWidth();
    const auto H = getHeight();
    const auto n = (int) entries.size();

    if (n == 0)
    {
        contentBounds = {};
        return;
    }

    const auto dx = (int) (0.4f * (float) W / (float) n);
    const auto dy = (int) (0.35f * (float) H);
    contentBounds = getLocalBounds().withTrimmedLeft (dx).withTrimmedRight (dx).withTrimmedTop (dy).withTrimmedBottom (dy);

    if (editorScale > 0.0f && editorScale < 1.0f)
    {
        const auto width = std::min (W, (int) std::ceil ((float) contentBounds.getWidth() / editorScale));
        const auto height = std::min (H, (int) std::ceil ((float) contentBounds.getHeight() / editorScale));
        contentBounds = contentBounds.withSizeKeepingCentre (width, height);
    }

    for (int i = n - 1; i >= 0; --i)
        rows[(size_t) i]->setBounds (contentBounds.getX() + i * contentBounds.getWidth() / n, contentBounds.getY(),
                                     contentBounds.getWidth() / n, contentBounds.getHeight());

    placeReason();
}
