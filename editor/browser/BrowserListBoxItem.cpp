/*
 * Row component of the browser lists: an icon button at the left and the row's name, with a user
 * mark at the right end for user presets. Folder rows draw their kind's icon in the button and let
 * clicks pass through it; preset rows draw a star that toggles the favourite mark through the
 * library. Mouse events on the item itself go to its parent so the list still selects rows, and
 * right-clicks are not passed on. The list sets the row colour, and the ink colour for drawing is
 * chosen for contrast against it.
 */
#include "editor/browser/BrowserListBoxItem.h"

#include "ui/lookandfeel/LayoutMetrics.h"

#include "editor/browser/BrowserIconPaths.h"
#include "ui/lookandfeel/Contrast.h"
#include "presets/PresetManager.h"

//==============================================================================
BrowserItemButton::BrowserItemButton() = default;
BrowserItemButton::~BrowserItemButton() = default;

void BrowserItemButton::paintButton (juce::Graphics& g, bool, bool)
{
    // Empty rows have neither a folder nor a star, so nothing is drawn.
    if (folder == nullptr && ! star)
        return;

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    auto colour = ink;
    const juce::PathStrokeType stroke (getLineThickness(), juce::PathStrokeType::curved, juce::PathStrokeType::butt);

    if (folder != nullptr)
    {
        g.setColour (colour);

        // User folders are filled, favourites are filled and outlined, and named folders are
        // outlined only; any other kind draws nothing.
        switch (folder->getKind())
        {
            case DirectoryKind::user:
                g.fillPath (createUserFolderPath (w, h));
                break;

            case DirectoryKind::favourites:
            {
                const auto star = StarPath().createPath (0.0f, 0.0f, w, h);
                g.fillPath (star);
                g.strokePath (star, stroke);
                break;
            }

            case DirectoryKind::folder:
                g.strokePath (PresetPackPath().createPath (0.0f, 0.0f, w, h), stroke);
                break;

            default:
                break;
        }

        return;
    }

    // A hovered or pressed star is darkened, and it is filled only when marked as a favourite.
    if (getState() != juce::Button::buttonNormal)
        colour = colour.darker (0.2f);

    g.setColour (colour);
    const auto star = StarPath().createPath (0.0f, 0.0f, w, h);

    if (getToggleState())
        g.fillPath (star);

    g.strokePath (star, stroke);
}

//==============================================================================
BrowserListBoxItem::BrowserListBoxItem (BrowserListBoxItemDelegate* itemDelegate, PresetManager* presetLibrary)
    : delegate (itemDelegate), library (presetLibrary)
{
    addAndMakeVisible (button);
    // The click flips the toggle before onClick runs, so starClicked reads the new state.
    button.setClickingTogglesState (true);
    // A click on the row leaves the keyboard focus to the list, so Return never flips a star.
    button.setWantsKeyboardFocus (false);
    button.setMouseClickGrabsKeyboardFocus (false);
    button.onClick = [this] { starClicked(); };
}

BrowserListBoxItem::~BrowserListBoxItem() = default;

void BrowserListBoxItem::setItem (const BrowserRow& newItem)
{
    item = newItem;
    button.folder = item.folder;
    button.star = item.isPreset();

    if (item.isEmpty())
    {
        button.setToggleState (false, juce::dontSendNotification);
        repaint();
        return;
    }

    if (item.isFolder())
    {
        // A click on a folder's picture selects the row like a click on its name.
        button.setEnabled (false);
        // The disabled button lets clicks fall to this item, which passes them to the row.
        button.setInterceptsMouseClicks (false, false);
        button.setToggleState (false, juce::dontSendNotification);
    }
    else
    {
        // The library's mark is preferred over the row's copy, which may be stale.
        const bool favourite = library != nullptr ? library->isFavourite (item.preset) : item.preset.favourite;

        button.setEnabled (true);
        button.setInterceptsMouseClicks (true, true);
        button.setToggleState (favourite, juce::dontSendNotification);
    }

    repaint();
}

void BrowserListBoxItem::passToRow (const juce::MouseEvent& event, void (juce::Component::*handler) (const juce::MouseEvent&))
{
    // Right-clicks are kept from the row, so they do not change the selection.
    if (event.mods.isRightButtonDown())
        return;

    // The event is converted to the parent's coordinates, so the row sees the position where it
    // expects it.
    if (auto* row = getParentComponent())
        (row->*handler) (event.getEventRelativeTo (row));
}

void BrowserListBoxItem::mouseDown (const juce::MouseEvent& event)
{
    passToRow (event, &juce::Component::mouseDown);
}

void BrowserListBoxItem::mouseDrag (const juce::MouseEvent& event)
{
    passToRow (event, &juce::Component::mouseDrag);
}

void BrowserListBoxItem::mouseUp (const juce::MouseEvent& event)
{
    passToRow (event, &juce::Component::mouseUp);
}

void BrowserListBoxItem::mouseDoubleClick (const juce::MouseEvent& event)
{
    passToRow (event, &juce::Component::mouseDoubleClick);
}

void BrowserListBoxItem::setRowColour (juce::Colour colour)
{
    // An unchanged colour returns early, so no repaint is made; otherwise the button's ink follows
    // the new colour too.
    if (colour == rowColour)
        return;

    rowColour = colour;
    button.ink = inkColour();
    repaint();
}

juce::Colour BrowserListBoxItem::inkColour() const
{
    return Contrast::readableOn (rowColour, Palette::white, Palette::black);
}

void BrowserListBoxItem::starClicked()
{
    if (! item.isPreset())
        return;

    // A preset a rescan has dropped since the row was made takes no mark: the star goes back.
    if (library != nullptr && ! library->setFavouriteMark (item.preset, button.getToggleState()))
    {
        button.setToggleState (! button.getToggleState(), juce::dontSendNotification);
        return;
    }

    // Keeps the row's own copy in step with the library.
    item.preset.favourite = button.getToggleState();

    if (delegate != nullptr)
        delegate->favouriteToggled (item.preset);
}

void BrowserListBoxItem::resized()
{
    // A square 1-pixel inset: a 24-pixel row gives a 22 by 22 button at (1, 1).
    const auto s = getHeight() - 2;
    button.setBounds (1, 1, s, s);
}

void BrowserListBoxItem::paint (juce::Graphics& g)
{
    if (item.isEmpty())
        return;

    const auto s = getHeight() - 2;
    // The name starts 6 pixels past the button.
    auto nameWidth = getWidth() - 6 - s;
    g.setColour (inkColour());

    // A user preset carries the user folder's picture at the row's end, so it is told apart
    // from a factory preset of the same name.
    if (isUserPreset())
    {
        const auto mark = userMarkBounds();
        g.fillPath (createUserFolderPath ((float) mark.getWidth(), (float) mark.getHeight()),
                    juce::AffineTransform::translation ((float) mark.getX(), (float) mark.getY()));
        // The name then stops 6 pixels before the mark, counted from the button's edge.
        nameWidth = mark.getX() - (s + 6);
    }

    g.setFont (getLightFont().withHeight ((float) getHeight() * 0.75f));
    // max (0, ...) keeps a very narrow row from passing a negative width.
    g.drawText (item.name(), s + 6, 1, std::max (0, nameWidth), getHeight() - 2, juce::Justification::left, true);
}

bool BrowserListBoxItem::isUserPreset() const
{
    return item.isPreset() && item.preset.isUser();
}

juce::Rectangle<int> BrowserListBoxItem::userMarkBounds() const
{
    // The mark is centred vertically, and its distance from the right edge is that gap plus 2. For
    // a 24-pixel row: side = round (22 * 0.7) = 15, y = 4, and x = width - 21.
    const auto side = juce::roundToInt ((float) (getHeight() - 2) * 0.7f);
    return { getWidth() - side - (getHeight() - side) / 2 - 2, (getHeight() - side) / 2, side, side };
}
