/*
 * Builds the about panel: either a logo drawn from SVG inside a button, or the given fallback
 * image, plus the name, version and maker link, all laid out from the panel's size. Also defines
 * OverlaysManager, which creates the about panel and the preset browser and lists them in that
 * order.
 */
#include "editor/header/AboutOverlay.h"

#include "ui/lookandfeel/LayoutMetrics.h"

#include "editor/browser/PresetBrowser.h"
#include "editor/common/WebLinks.h"

juce::String AboutOverlay::productName()
{
    return "TORVIN Cobalt Drift";
}

juce::String AboutOverlay::version()
{
    return "1.3.0";
}

AboutOverlay::AboutOverlay (const juce::XmlElement* logoSvg, juce::Image image)
{
    // With an opacity of 1, the full fill in paint leaves nothing below visible.
    setOpaque (true);
    backgroundOpacity = 1.0f;
    webLink.setButtonText (WebLinks::makerCaption());
    webLink.setURL (juce::URL (WebLinks::makerAddress()));

    if (logoSvg != nullptr)
        logoDrawable = juce::Drawable::createFromSVG (*logoSvg);

    // The fallback image is shown only when no SVG was given or the SVG could not be turned into a
    // Drawable.
    if (logoDrawable != nullptr)
    {
        logoButton.setImages (logoDrawable.get());
        logoPanel.addAndMakeVisible (logoButton);
    }
    else
    {
        aboutImage.setImage (image);
        aboutImage.setImagePlacement (juce::RectanglePlacement::centred);
        logoPanel.addAndMakeVisible (aboutImage);
    }

    addAndMakeVisible (logoPanel);
    logoPanel.addAndMakeVisible (nameLabel);
    logoPanel.addAndMakeVisible (versionLabel);
    addAndMakeVisible (webLink);

    versionLabel.setColour (juce::Label::textColourId, Palette::accent);
    versionLabel.setText (WebLinks::versionCaption() + version(), juce::dontSendNotification);
    versionLabel.setJustificationType (juce::Justification::centred);

    webLink.setColour (juce::HyperlinkButton::textColourId, Palette::accent);
    webLink.setJustificationType (juce::Justification::centred);

    nameLabel.setColour (juce::Label::textColourId, Palette::white);
    nameLabel.setText (productName(), juce::dontSendNotification);
    nameLabel.setJustificationType (juce::Justification::centred);

    // The link is opened through WebLinks, so tests can stand in for the browser.
    webLink.onClick = [] { WebLinks::open (juce::URL (WebLinks::makerAddress())); };
    // Clearing the URL stops the HyperlinkButton from launching the browser itself on a click, so
    // only onClick, which goes through WebLinks, opens the page.
    webLink.setURL ({});
}

AboutOverlay::~AboutOverlay() = default;

void AboutOverlay::paint (juce::Graphics& g)
{
    g.fillAll (Palette::dark);
}

void AboutOverlay::resized()
{
    const auto W = getWidth();
    const auto H = getHeight();
    // Content covers the whole panel, so the base class's click-outside-to-close never fires here.
    contentBounds = { 0, 0, W, H };
    const auto cx = contentBounds.getX();
    const auto cy = contentBounds.getY();
    const auto cw = contentBounds.getWidth();
    const auto ch = contentBounds.getHeight();

    // The link's line lies wholly inside the panel, so descenders stay clear of the window's edge.
    webLink.setBounds (cx, cy + ch - ch / 9, cw, ch / 9);
    logoPanel.setBounds (cx, cy, cw, ch / 2);

    // The logo square is 18% of the height. For H=600 this is 108, so the version and link fonts
    // are 43.2 and the name font is 59.4. With a width of 800 the logo is centred at x=346.
    const auto o = (float) H * 0.18f;
    const juce::Rectangle<int> logoArea ((int) ((float) (logoPanel.getWidth() / 2) - o * 0.5f), 0, (int) o, (int) o);
    aboutImage.setBounds (logoArea);
    logoButton.setBounds (logoArea);

    // aboutImage always gets logoArea, so its bottom marks the logo's bottom whichever of the two
    // is shown.
    nameLabel.setBounds (0, aboutImage.getBottom(), cw, (ch / 2) / 4);
    // The version line starts 8 pixels above the name line's bottom, drawing the two lines closer
    // together.
    versionLabel.setBounds (0, nameLabel.getBottom() - 8, cw, (ch / 2) / 8);

    versionLabel.setFont (getLightFont().withHeight (o * 0.4f));
    webLink.setFont (getLightFont().withHeight (o * 0.4f), true, juce::Justification::centred);

    const auto nameFont = getBoldFont().withHeight (o * 0.55f);

    if (nameLabel.getFont() != nameFont)
        nameLabel.setFont (nameFont);
}

//==============================================================================
OverlaysManager::OverlaysManager (PresetBrowserDelegate* browserDelegate, const juce::XmlElement* logoSvg,
                                  juce::Image aboutImage, bool showsPresetPacks, std::vector<juce::String> categories)
{
    aboutOverlay = std::make_unique<AboutOverlay> (logoSvg, aboutImage);
    presetBrowser = std::make_unique<PresetBrowser> (std::move (categories), showsPresetPacks);
    presetBrowser->delegate = browserDelegate;
    overlays = { aboutOverlay.get(), presetBrowser.get() };
}

OverlaysManager::~OverlaysManager()
{
    // The about panel is destroyed before the browser. This is the opposite of the reverse
    // declaration order that member destruction would follow. The raw pointers in overlays are not
    // used after this.
    aboutOverlay.reset();
    presetBrowser.reset();
}
