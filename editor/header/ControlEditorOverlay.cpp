#include "editor/header/ControlEditorOverlay.h"

#include "ui/lookandfeel/LayoutMetrics.h"

#include <algorithm>
#include <cmath>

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
}

ControlEditorOverlay::~ControlEditorOverlay() = default;

void ControlEditorOverlay::setEntries (std::vector<std::pair<juce::RangedAudioParameter*, ControlEditorEntry>> newEntries)
{
    // Only as many entries as there are rows can be shown.
    if (newEntries.size() > rows.size())
        newEntries.erase (newEntries.begin() + (std::ptrdiff_t) rows.size(), newEntries.end());

    entries = std::move (newEntries);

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

void ControlEditorOverlay::paint (juce::Graphics& g)
{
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
}
