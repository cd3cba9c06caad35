#include "PageSelector.h"

#include "ui/lookandfeel/LayoutMetrics.h"

#include <algorithm>

PageSelector::PageSelector (PageSelectorDelegate* receiver)
    : delegate (receiver)
{
    lookAndFeel.useCustomColours = true;
    lookAndFeel.onTextColour = Palette::dark;
    lookAndFeel.offTextColour = Palette::white;
    lookAndFeel.onFillColour = Palette::light;
    lookAndFeel.offFillColour = Palette::accent;
    lookAndFeel.outlineWhenOff = false;
    lookAndFeel.gradientWhenOff = true;
    lookAndFeel.fontFollowsHeight = true;
    lookAndFeel.onText = {};
    lookAndFeel.offText = {};
    // Names in the light face at 0.6 of a small tab are five pixels high with strokes thinner
    // than a pixel: the tabs keep a legible height and the bold face.
    lookAndFeel.minimumTextHeight = minimumTextHeight;
    lookAndFeel.boldText = true;
}

PageSelector::~PageSelector()
{
    for (auto& button : buttons)
        button->setLookAndFeel (nullptr);
    buttons.clear();
}

void PageSelector::setPages (const std::vector<std::string>& names, int selected)
{
    for (size_t i = 0; i < names.size(); ++i)
    {
        auto button = std::make_unique<juce::ToggleButton>();
        button->setLookAndFeel (&lookAndFeel);
        button->setButtonText (juce::String::fromUTF8 (names[i].c_str(), (int) names[i].size()));
        button->setRadioGroupId (1);
        addAndMakeVisible (*button);
        if ((int) i == selected)
            button->setToggleState (true, juce::dontSendNotification);
        const auto index = (int) i;
        auto* raw = button.get();
        // The tab the radio group switches off runs this too; only the tab left on reports.
        button->onClick = [this, index, raw] {
            if (delegate != nullptr && raw->getToggleState())
                delegate->pageSelected (index);
        };
        buttons.push_back (std::move (button));
    }
    resized();
}

void PageSelector::resized()
{
    const auto n = (int) buttons.size();
    if (n == 0)
        return;
    const auto w = (float) std::max (getWidth() - 2, 0);
    const auto h = std::max (getHeight() - 2, 0);
    const auto tab = w / (float) n;
    for (int i = 0; i < n; ++i)
        buttons[(size_t) i]->setBounds ((int) (1.0f + (float) i * tab), 1, (int) tab, h);
}

void PageSelector::paintOverChildren (juce::Graphics& g)
{
    g.setColour (Palette::withAlphaByte (lookAndFeel.offFillColour, 0x99));
    for (size_t i = 1; i < buttons.size(); ++i)
    {
        // The selected tab stands out by its fill already.
        if (buttons[i]->getToggleState() || buttons[i - 1]->getToggleState())
            continue;

        const auto& tab = buttons[i]->getBounds();
        const auto inset = tab.getHeight() / 5;
        g.fillRect (tab.getX(), tab.getY() + inset, 1, tab.getHeight() - 2 * inset);
    }
}
