/*
 * Shows a choice parameter's current item and lets the user change it through the combo box pop-up
 * or the two arrow buttons. The item texts are built once in the constructor, in this order of
 * preference: from the parameter's valueToText function, from readable names of destination ids,
 * or from the given texts spaced at capitals. Optional per-item colours arrive as ARGB words
 * bit-cast into floats. The listener posts indices into pendingIndex from any thread, and refresh
 * on the message thread takes the latest one, shows it and re-selects it in the combo box
 * silently. selectionChanged ignores choices until attach has found the host parameter.
 */
#include "DropdownListContainer.h"

#include "dsp/parameters/ParameterNames.h"
#include "processor/HostParameters.h"
#include "ui/lookandfeel/TextFit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// "SineWave" shows as "Sine Wave": a blank before every capital but the first character.
juce::String spacedOut (const std::string& text)
{
    std::string spaced;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // Every capital after the first character gets a blank, so runs of capitals are split too:
        // "LFO" becomes "L F O".
        if (i > 0 && text[i] >= 'A' && text[i] <= 'Z')
            spaced.push_back (' ');
        spaced.push_back (text[i]);
    }
    // Only ASCII capitals gain a blank, so multi-byte UTF-8 sequences pass through unchanged.
    return juce::String::fromUTF8 (spaced.c_str(), (int) spaced.size());
}

// The shown item's text, laid out by layoutItemText.
class ItemLabel : public juce::Label
{
public:
    void paint (juce::Graphics& g) override
    {
        // While an editor is open it draws the text, so nothing is painted underneath it.
        if (isBeingEdited())
            return;

        const auto margin = DropdownListContainer::itemTextMargin();
        const auto area = getLocalBounds().reduced (margin, 0);
        const auto shown = DropdownListContainer::layoutItemText (getFont(), getText(), area.getWidth(), area.getHeight());
        const auto lineHeight = juce::roundToInt (shown.font.getHeight());
        // The lines are centred as one block: in a 40-pixel area with two 12-pixel lines, drawing
        // starts (40 - 24) / 2 = 8 pixels below the top.
        auto y = area.getY() + (area.getHeight() - lineHeight * shown.lines.size()) / 2;

        g.setColour (findColour (juce::Label::textColourId));
        g.setFont (shown.font);
        for (const auto& line : shown.lines)
        {
            // Ellipses are off because layoutItemText has already shortened any text that needed
            // it.
            g.drawText (line, area.getX(), y, area.getWidth(), lineHeight, getJustificationType(), false);
            y += lineHeight;
        }
    }
};
} // namespace

DropdownListContainer::ItemText DropdownListContainer::layoutItemText (juce::Font font, const juce::String& text, int width, int height)
{
    const auto room = (float) width;
    // A font already smaller than the minimum keeps its own height as the floor and is never
    // enlarged.
    const auto floor = std::min (font.getHeight(), minimumItemTextHeight);
    // The height chosen for one line is kept even when the text still does not fit, so the wrap
    // and shorten steps below work at that height.
    font.setHeight (TextFit::heightForOneLine (font, text, room, font.getHeight(), floor));

    if (font.getStringWidthFloat (text) <= room)
        return { font, { text } };

    // Wrapping is used only when it yields exactly two lines that both fit: a 20-pixel-high label
    // with a 12-pixel font needs 24 pixels, so it falls through to shortening.
    if (auto lines = TextFit::wrapped (font, text, room); lines.size() == 2 && 2.0f * font.getHeight() <= (float) height)
        return { font, lines };

    return { font, { TextFit::shortened (font, text, room) } };
}

int DropdownListContainer::itemTextMargin()
{
    // With the label's own inset, the text ends a clear gap before the next control's drawing.
    return juce::roundToInt (2.0f * getLineThickness());
}

juce::Colour DropdownListContainer::colourFromFloat (float word) noexcept
{
    std::uint32_t argb;
    // The four bytes are copied without numeric conversion, so the float's bytes are the ARGB
    // word's bytes; floatFromColour is the same copy in the other direction.
    std::memcpy (&argb, &word, sizeof argb);
    return juce::Colour (argb);
}

float DropdownListContainer::floatFromColour (juce::Colour colour) noexcept
{
    const auto argb = colour.getARGB();
    float word;
    std::memcpy (&word, &argb, sizeof word);
    return word;
}

DropdownListContainer::DropdownListContainer (ParameterBase* mainParameter,
                                              std::string name,
                                              std::vector<std::string> texts,
                                              std::vector<float> itemColours)
    : UIContainer (mainParameter, std::move (name)),
      choiceParameter (dynamic_cast<Parameter*> (mainParameter)),
      itemLabel (std::make_unique<ItemLabel>()),
      itemImage (std::make_unique<juce::ImageComponent>()),
      comboBox (std::make_unique<juce::ComboBox>()),
      previousButton (std::make_unique<CustomArrowButton> ("previous", 0.5f, accentColour)),
      nextButton (std::make_unique<CustomArrowButton> ("next", 0.0f, accentColour))
{
    // With a null parameter the id stays empty, and attach then finds no host parameter.
    if (mainParameter != nullptr)
        parameterId = juce::String::fromUTF8 (mainParameter->id.c_str(), (int) mainParameter->id.size());
    lookAndFeel.menuColour = accentColour;
    itemImage->setImagePlacement (juce::RectanglePlacement::centred);
    // refresh is the only place where posted indices are shown.
    polled = true;

    if (choiceParameter != nullptr && choiceParameter->valueToText != nullptr)
    {
        // Every integer from minValue to maxValue inclusive becomes an item: a range of 0 to 3
        // gives four texts.
        for (auto v = (int) choiceParameter->minValue; (float) v <= choiceParameter->maxValue; ++v)
        {
            const auto text = choiceParameter->valueToText (v);
            itemTexts.add (juce::String::fromUTF8 (text.c_str(), (int) text.size()));
        }
    }
    else if (choiceParameter != nullptr && (choiceParameter->destinations != nullptr || choiceParameter->hasFlag (ParameterFlag::destinationChoice)))
    {
        // Destinations are parameter ids: listed by their readable names ("ENV AMOUNT 2").
        for (const auto& text : texts)
        {
            const auto readable = ParameterNames::readableName (text);
            itemTexts.add (juce::String::fromUTF8 (readable.c_str(), (int) readable.size()));
        }
    }
    else
    {
        for (const auto& text : texts)
            itemTexts.add (spacedOut (text));
    }

    for (auto word : itemColours)
        itemColourList.push_back (colourFromFloat (word));
    // Items without a colour of their own fall back to the given colour in addItems.
    useItemColours = ! noItemColours && ! itemColourList.empty();
    addItems (accentColour);

    itemLabel->setJustificationType (juce::Justification::centred);
    itemLabel->setColour (juce::Label::textColourId, accentColour);
    itemLabel->setInterceptsMouseClicks (false, false);
    // The image is added above the combo box, so it must let clicks through for the pop-up to
    // open; the label is set the same way.
    itemImage->setInterceptsMouseClicks (false, false);

    comboBox->setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (*itemLabel);
    addAndMakeVisible (*comboBox);
    addAndMakeVisible (*previousButton);
    addAndMakeVisible (*nextButton);
    // The image stays hidden until setItemImages swaps it in for the label.
    addChildComponent (*itemImage);

    previousButton->onClick = [this] { stepBy (-1); };
    nextButton->onClick = [this] { stepBy (1); };
    comboBox->onChange = [this] { selectionChanged(); };
}

DropdownListContainer::~DropdownListContainer()
{
    // The listener was added only when attach found the host parameter, so it is removed under the
    // same condition.
    if (parameterState != nullptr && hostParameter != nullptr)
        parameterState->removeParameterListener (parameterId, this);
    // The callback is cleared first so that emptying the list cannot reach selectionChanged while
    // the container is being destroyed.
    comboBox->onChange = nullptr;
    comboBox->clear (juce::dontSendNotification);
    // The combo box is detached so it holds no pointer to lookAndFeel when the members are
    // destroyed.
    comboBox->setLookAndFeel (nullptr);
}

void DropdownListContainer::addItems (juce::Colour colour)
{
    auto* menu = comboBox->getRootMenu();
    for (int i = 0; i < itemTexts.size(); ++i)
    {
        // Items beyond the end of the colour list take the given colour.
        const auto itemColour = useItemColours && (size_t) i < itemColourList.size() ? itemColourList[(size_t) i] : colour;
        // Item ids start at 1 because a combo box uses id 0 for no selection; index i is id i + 1.
        menu->addColouredItem (i + 1, itemTexts[i], itemColour, true, false);
    }
}

void DropdownListContainer::clearItems()
{
    comboBox->clear (juce::dontSendNotification);
}

void DropdownListContainer::reselectSilently()
{
    comboBox->setSelectedId (currentIndex + 1, juce::dontSendNotification);
}

//==============================================================================
void DropdownListContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    hostParameter = parameterId.isNotEmpty() ? state.getParameter (parameterId) : nullptr;
    if (hostParameter != nullptr)
    {
        state.addParameterListener (parameterId, this);
        // The current value goes through the same posting path, so the first refresh shows it.
        parameterChanged (parameterId, HostParameters::getPlainValue (*hostParameter));
    }
    // The state is stored even without a host parameter, because the arrow steps pass it to
    // writeHostValue.
    parameterState = &state;
}

void DropdownListContainer::parameterChanged (const juce::String&, float newValue)
{
    // Non-finite values post 0; rounding is half away from zero, so 2.5 posts 3.
    pendingIndex.post (std::isfinite (newValue) ? (int) std::round (newValue) : 0);
}

void DropdownListContainer::refresh()
{
    int index = 0;
    // When take reports no new index, the display is left as it is.
    if (! pendingIndex.take (index))
        return;

    currentIndex = index;
    if (itemImages.empty())
    {
        // An index outside the texts shows an empty label.
        itemLabel->setText (index >= 0 && index < itemTexts.size() ? itemTexts[index] : juce::String(), juce::dontSendNotification);
    }
    else
    {
        // An index without a picture shows none.
        itemImage->setImage (index >= 0 && (size_t) index < itemImages.size() ? itemImages[(size_t) index] : juce::Image());
    }
    // Re-selecting without notification keeps selectionChanged from writing the received value
    // back.
    reselectSilently();
}

void DropdownListContainer::selectionChanged()
{
    const auto id = comboBox->getSelectedId();
    // A list emptied while an item was selected reports id 0: that is no choice.
    if (id <= 0 || hostParameter == nullptr)
        return;

    currentIndex = id - 1;
    // Re-picking the item the host already holds writes nothing, so it adds no undo step.
    if (std::lround (HostParameters::getPlainValue (*hostParameter)) == currentIndex)
        return;
    writeHostValue (parameterState, hostParameter, (float) currentIndex, true);
}

void DropdownListContainer::stepBy (int delta)
{
    // The arrows take the current dimmed or undimmed colour on every click.
    previousButton->arrowColour = shownColour();
    nextButton->arrowColour = shownColour();
    previousButton->repaint();
    nextButton->repaint();

    // The item count follows the pictures when there are any, else the texts.
    const auto count = itemImages.empty() ? itemTexts.size() : (int) itemImages.size();
    if (count <= 0)
        return;
    auto index = currentIndex + delta;
    // Steps wrap at both ends: with 4 items, next from 3 gives 0 and previous from 0 gives 3.
    if (index >= count)
        index = 0;
    else if (index < 0)
        index = count - 1;
    // currentIndex changes at once, so a quick second click steps on from the new index before
    // refresh shows the host value.
    currentIndex = index;
    writeHostValue (parameterState, hostParameter, (float) index, true);
}

//==============================================================================
void DropdownListContainer::resized()
{
    UIContainer::resized();
    const auto t = getLineThickness();
    const auto f = 2.0f * t;
    const auto top = titleHeight;
    const auto w = (float) getWidth();
    const auto h = (float) getHeight() - top;
    // The arrow width is the smallest of three limits: with t = 1, w = 200 and h = 30 it is
    // min(18, 24, 50) = 18.
    const auto a = showArrows ? std::min ({ 18.0f * t, 0.8f * h, 0.25f * w }) : 0.0f;

    previousButton->setBounds ((int) f, (int) top, (int) a, (int) h);
    nextButton->setBounds ((int) (w - a), (int) top, (int) a, (int) h);
    // The item area sits between the arrows with a gap of f at each side: in that example x = 20,
    // width = 200 - 36 - 4 = 160 and height = 28.
    const juce::Rectangle<int> itemArea ((int) (a + f), (int) top, (int) (w - 2.0f * a - 2.0f * f), (int) (h - f));
    itemImage->setBounds (itemArea);
    itemLabel->setBounds (itemArea);
    // The combo box spans the whole body under the arrows, so a click anywhere off the arrows
    // opens the pop-up.
    comboBox->setBounds (0, (int) top, (int) w, (int) h);
    itemLabel->setFont (getUIFont());
}

juce::Colour DropdownListContainer::shownColour() const noexcept
{
    // 0x66 is 102 of 255, about 40 % opacity.
    return dimmed ? accentColour.withAlpha ((juce::uint8) 0x66) : accentColour;
}

void DropdownListContainer::setColour (juce::Colour colour)
{
    // The comparison happens before accentColour is updated, so setDimmed, which passes the
    // current accent colour, never rebuilds the items.
    if (! useItemColours && itemImages.empty() && colour != accentColour)
    {
        clearItems();
        addItems (colour);
        // Clearing the list drops the selection, so the shown index is selected again.
        reselectSilently();
    }
    accentColour = colour;

    const auto shown = shownColour();
    lookAndFeel.menuColour = shown;
    itemLabel->setColour (juce::Label::textColourId, shown);
    previousButton->arrowColour = shown;
    nextButton->arrowColour = shown;
    previousButton->repaint();
    nextButton->repaint();
}

void DropdownListContainer::setDimmed (bool shouldBeDimmed)
{
    UIContainer::setDimmed (shouldBeDimmed);
    // Re-applying the accent colour makes the label, the menu and the arrows take the dimmed or
    // undimmed shade.
    setColour (accentColour);
}

void DropdownListContainer::setItemImages (std::vector<juce::Image> pictures)
{
    clearItems();
    itemImages = std::move (pictures);
    itemImage->setVisible (true);
    itemLabel->setVisible (false);
    lookAndFeel.imageItems = true;

    auto* menu = comboBox->getRootMenu();
    for (size_t i = 0; i < itemImages.size(); ++i)
    {
        // Each picture's pop-up text is its index as a number.
        juce::PopupMenu::Item item (juce::String ((int) i));
        item.itemID = (int) i + 1;
        item.isEnabled = true;
        item.image = std::make_unique<juce::DrawableImage> (itemImages[i]);
        menu->addItem (std::move (item));
    }
    reselectSilently();
    // A negative index or one past the pictures leaves the image unchanged.
    if ((size_t) currentIndex < itemImages.size() && currentIndex >= 0)
        itemImage->setImage (itemImages[(size_t) currentIndex]);
}

std::vector<juce::String> DropdownListContainer::choiceNames() const
{
    std::vector<juce::String> names;
    // Pictures have no names, so the list is empty.
    if (! itemImages.empty())
        return names;
    for (const auto& text : itemTexts)
        names.push_back (text.toUpperCase());
    return names;
}
