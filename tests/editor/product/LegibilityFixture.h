#pragma once

// What the legibility tests share: the product editor at the sizes it is measured at, and the
// measures of text they take from its pixels.

#include "tests/ui/containers/ContainerTestSupport.h"

#include "tests/editor/EditorTestSupport.h"

#include "editor/browser/BrowserIconPaths.h"
#include "editor/browser/BrowserListBoxItem.h"
#include "editor/product/CobaltDriftEditor.h"
#include "editor/browser/PresetBrowser.h"
#include "ui/containers/CurveSequencerContainer.h"
#include "ui/containers/DropdownListContainer.h"
#include "ui/containers/KnobContainer.h"
#include "dsp/parameters/ParameterNames.h"
#include "ui/containers/RadioContainer.h"
#include "ui/containers/SimpleButtonContainer.h"
#include "ui/containers/SliderContainer.h"
#include "ui/lookandfeel/Contrast.h"
#include "dsp/parameters/ModulationRouting.h"

#include <typeinfo>

namespace containers
{
namespace legible
{
constexpr gui::EditorSize smallest = gui::editorSizes[0], largest = gui::editorSizes[2];

// Light text on the dark panels and lists, anti-aliased edges included.
inline bool isInk (juce::Colour c) { return Contrast::luminance (c) > 0.25f && c.getAlpha() > 0x80; }

// The rows and columns of area that hold at least one pixel for which ink holds.
struct InkExtent
{
    int rows = 0, columns = 0, top = -1, bottom = -1, left = -1, right = -1;
};

inline InkExtent inkExtent (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& ink)
{
    InkExtent extent;
    area = area.getIntersection (image.getBounds());
    std::vector<bool> columns ((size_t) std::max (0, area.getWidth()), false);
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        bool row = false;
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (ink (image.getPixelAt (x, y)))
            {
                row = true;
                columns[(size_t) (x - area.getX())] = true;
            }
        if (row)
        {
            ++extent.rows;
            extent.bottom = y;
            if (extent.top < 0)
                extent.top = y;
        }
    }
    extent.columns = (int) std::count (columns.begin(), columns.end(), true);
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i])
        {
            extent.right = area.getX() + (int) i;
            if (extent.left < 0)
                extent.left = extent.right;
        }
    return extent;
}

// The highest contrast between a pixel of withText and the same pixel of withoutText, over the
// pixels that differ: the contrast of the text's fully covered pixels against what is under them.
inline float textContrast (const juce::Image& withText, const juce::Image& withoutText)
{
    float best = 1.0f;
    for (int y = 0; y < withText.getHeight(); ++y)
        for (int x = 0; x < withText.getWidth(); ++x)
        {
            const auto a = withText.getPixelAt (x, y), b = withoutText.getPixelAt (x, y);
            if (a != b)
                best = std::max (best, Contrast::ratio (a, b));
        }
    return best;
}

// The strongest contrast between a pixel of area and the background the text is drawn on: what
// the text's fully covered pixels reach.
inline float inkContrast (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
{
    float best = 1.0f;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            best = std::max (best, Contrast::ratio (image.getPixelAt (x, y), background));
    return best;
}

// Every size the editor's legibility is measured at: the smallest, the one an 800-pixel-wide
// screen opens it at, the default, one between, and the largest.
constexpr gui::EditorSize everySize[] = { { "576x264", 576, 264 },
                                          { "640x293", 640, 293 },
                                          { "720x330", 720, 330 },
                                          { "899x412", 899, 412 },
                                          { "1080x495", 1080, 495 } };

inline const juce::Colour accentCyan (0xff00b8f8);

// A size as a host shows it: at its content scale (2 on a HiDPI screen), every pixel of the
// editor drawn as scale x scale pixels.
struct View
{
    gui::EditorSize size;
    float scale = 1.0f;

    juce::String name() const { return juce::String (size.name) + (scale == 1.0f ? juce::String() : "@" + juce::String (scale)); }
};

// Every size at scale 1, and the smallest and the default at scale 2.
inline std::vector<View> everyView()
{
    std::vector<View> views;
    for (const auto& size : everySize)
        views.push_back ({ size, 1.0f });
    views.push_back ({ everySize[0], 2.0f });
    views.push_back ({ everySize[2], 2.0f });
    return views;
}

// An area of the editor in an image rendered at scale.
inline juce::Rectangle<int> atScale (juce::Rectangle<int> area, float scale)
{
    return (area.toFloat() * scale).getSmallestIntegerContainer();
}

inline juce::Rectangle<int> boundsIn (juce::Component& parent, juce::Component& child)
{
    return parent.getLocalArea (&child, child.getLocalBounds());
}

inline juce::String snapshotName (const char* name, const gui::EditorSize& size)
{
    return juce::String ("editor/legible/") + name + "-" + size.name;
}

inline juce::String snapshotName (const char* name, const View& view)
{
    return juce::String ("editor/legible/") + name + "-" + view.name();
}
} // namespace legible

using namespace legible;

class Legibility : public ContainerTest
{
protected:
    void SetUp() override
    {
        ContainerTest::SetUp();
        editor = std::make_unique<CobaltDriftEditor> (processor());
        editor->timerCallback();
    }

    void TearDown() override
    {
        editor.reset();
        ContainerTest::TearDown();
    }

    void showSize (const gui::EditorSize& size)
    {
        editor->setSize (size.width, size.height);
        tick();
    }

    void showPage (int page)
    {
        editortest::click (*editor->pageSelector->buttons[(size_t) page]);
        tick();
    }

    void tick() { editor->timerCallback(); }

    juce::Image renderEditor() { return gui::render (*editor, juce::Colour (0xff1d1d1d)); }

    // The editor painted as a host with that content scale paints it.
    juce::Image renderEditorAt (float scale)
    {
        if (scale == 1.0f)
            return renderEditor();
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) editor->getWidth() * scale),
                           juce::roundToInt ((float) editor->getHeight() * scale), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.fillAll (juce::Colour (0xff1d1d1d));
        editor->paintEntireComponent (g, true);
        return image;
    }

    ControlEditorParameter& openControlEditor (int index, const char* label)
    {
        editor->showControlEditor ({ ControlEditorEntry (label, kernelParameter (index)) });
        return *editor->controlEditorOverlay->rows[0];
    }

    // A right click on the control, as a musician opens the control editor.
    ControlEditorParameter& rightClick (int index)
    {
        auto* control = editor->containerAt (index);
        gui::click (*control, control->getLocalBounds().getCentre().toFloat(), gui::Button::right);
        return *editor->controlEditorOverlay->rows[0];
    }

    // Where a toggle's text is: its pill, without the rounded ends and the outline.
    juce::Rectangle<int> toggleText (juce::ToggleButton& toggle)
    {
        const auto pill = PresetButtonLookAndFeel::togglePill (toggle.getWidth(), toggle.getHeight());
        return pill.reduced (pill.getHeight() / 2, std::max (2, pill.getHeight() / 8)) + boundsIn (*editor, toggle).getPosition();
    }

    std::unique_ptr<CobaltDriftEditor> editor;
};
} // namespace containers
