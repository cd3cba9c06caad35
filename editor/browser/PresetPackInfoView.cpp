/*
 * Shows one preset directory's pack in a panel: its picture, name, preset count, description and a
 * button that opens the pack's web address. The constructor styles the children and wires the
 * button to WebLinks. setDirectory fills them from the directory's PackInfo and keeps a pointer to
 * it, so that PackInfo has to stay alive while packInfo is read. resized places everything from
 * the panel's width and height alone.
 */
#include "editor/browser/PresetPackInfoView.h"

#include "ui/lookandfeel/LayoutMetrics.h"

#include "editor/browser/BrowserIconPaths.h"
#include "editor/common/WebLinks.h"
#include "presets/UserPackImage.h"
#include "presets/PresetManager.h"

namespace
{
// Draws the button's icon once: a 40 by 40 transparent image with a dark rounded square at alpha
// 0xe6, and the link path stroked over it in the accent colour, 40/14 (about 2.86) pixels wide.
juce::Image createWebLinkImage()
{
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    juce::Graphics g (image);
    g.setColour (Palette::withAlphaByte (Palette::dark, 0xe6));
    g.fillRoundedRectangle (0.0f, 0.0f, 40.0f, 40.0f, 8.0f);
    g.setColour (Palette::accent);
    g.strokePath (WebUrlPath().createPath (0.0f, 0.0f, 40.0f, 40.0f),
                  juce::PathStrokeType (40.0f / 14.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    return image;
}
} // namespace

PresetPackInfoView::PresetPackInfoView()
{
    packImage.setImagePlacement (juce::RectanglePlacement::centred);
    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.setMinimumHorizontalScale (0.1f);
    presetCountLabel.setJustificationType (juce::Justification::centred);
    presetCountLabel.setMinimumHorizontalScale (0.1f);
    presetCountLabel.setColour (juce::Label::textColourId, Palette::accent);
    descriptionLabel.setJustificationType (juce::Justification::horizontallyJustified);
    descriptionLabel.setMinimumHorizontalScale (0.1f);

    const auto icon = createWebLinkImage();
    // The same icon is used for every state, faded to 1.0 when normal, 0.7 when hovered and 0.4
    // when pressed.
    webLinkButton.setImages (true, true, true,
                             icon, 1.0f, juce::Colours::transparentBlack,
                             icon, 0.7f, juce::Colours::transparentBlack,
                             icon, 0.4f, juce::Colours::transparentBlack, 0.0f);
    webLinkButton.setLookAndFeel (&lookAndFeel);
    webLinkButton.onClick = [this] { WebLinks::open (webUrl); };

    addAndMakeVisible (nameLabel);
    addAndMakeVisible (presetCountLabel);
    addAndMakeVisible (descriptionLabel);
    addAndMakeVisible (packImage);
    addAndMakeVisible (webLinkButton);
}

PresetPackInfoView::~PresetPackInfoView()
{
    // Detaches the button from lookAndFeel before the members are destroyed.
    webLinkButton.setLookAndFeel (nullptr);
}

juce::String PresetPackInfoView::countText (int presets)
{
    // Zero or a negative count gives an empty line. For example, 12 gives "12 presets".
    return presets > 0 ? juce::String (presets) + " presets" : juce::String();
}

void PresetPackInfoView::setDirectory (PresetDirectory& directory, const PresetManager* library)
{
    packInfo = &directory.packInfo;
    int count = 0;

    // Without a library, the count is the number of non-null entries in the directory's preset
    // list.
    if (library != nullptr)
        count = library->countPresets (directory);
    else
        for (const auto* preset : directory.presets)
            count += preset != nullptr ? 1 : 0;

    // The library leaves the USER directory without a picture, so that making an instance
    // draws nothing; the panel draws it the first time it shows that directory.
    auto picture = directory.packImage;

    if (! picture.isValid() && directory.getKind() == DirectoryKind::user)
    {
        // The user picture is made on first need only and then reused for every later USER
        // directory.
        if (! userPicture.isValid())
            userPicture = createUserPackImage();

        picture = userPicture;
    }

    if (picture.isValid())
    {
        packImage.setImage (picture);
        packImage.setVisible (true);
    }
    else
    {
        packImage.setVisible (false);
    }

    nameLabel.setText (packInfo->name, juce::dontSendNotification);
    presetCountLabel.setText (countText (count), juce::dontSendNotification);
    descriptionLabel.setText (packInfo->description, juce::dontSendNotification);

    // When the address is empty, webUrl keeps its earlier value, but the button is hidden, so it
    // cannot be opened.
    if (! packInfo->webUrl.isEmpty())
    {
        webUrl = packInfo->webUrl;
        webLinkButton.setVisible (true);
    }
    else
    {
        webLinkButton.setVisible (false);
    }
}

void PresetPackInfoView::paint (juce::Graphics& g)
{
    g.setColour (Palette::dark);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), (float) getHeight() * 0.015f);
}

void PresetPackInfoView::resized()
{
    // Worked example for W=600 and H=800: m=30, innerHeight=769, innerWidth=540, left=30, S=183.6,
    // rowH=80 and P=213.6.
    const auto W = (float) getWidth();
    const auto H = (float) getHeight();
    const auto m = W * 0.05f;
    const auto innerHeight = (float) (int) (H - m - 1.0f);
    const auto innerWidth = (float) (int) (W - (m + m));
    const auto left = (int) m;
    const auto S = innerWidth * 0.34f;
    const auto rowH = H * 0.1f;
    const auto a = S * 0.04f;
    const auto e = S * 0.22f;
    // P is used as both x and y. Labels start right of the picture column and the description
    // starts below it.
    const auto P = (float) left + S;

    nameLabel.setFont (getLightFont().withHeight (rowH * 0.9f));
    presetCountLabel.setFont (getLightFont().withHeight (rowH * 0.6f));
    descriptionLabel.setFont (getLightFont().withHeight (rowH * 0.6f));

    const auto picture = (int) ((float) left + a);
    const auto pictureSize = (int) (S - (a + a));
    // In the example, the picture lands at (37,37) and is 168 square.
    packImage.setBounds (picture, picture, pictureSize, pictureSize);

    const auto link = (int) (P - e);
    const auto linkSize = (int) (e - a * 1.2f);
    // The link button sits in the picture's lower-right corner. In the example it lands at
    // (173,173) and is 31 square.
    webLinkButton.setBounds (link, link, linkSize, linkSize);

    // The name spans the same rows as the picture (y=30, height 183) and takes the remaining width
    // (356 in the example).
    nameLabel.setBounds ((int) P, left, (int) (innerWidth - S), (int) S);
    presetCountLabel.setBounds ((int) P, (int) (P - rowH), (int) (innerWidth - S), (int) rowH);
    // The height leaves a margin of 16% of innerHeight below the description. In the example this
    // is 769-183.6-76.9-46.1, giving 462.
    descriptionLabel.setBounds (left, (int) P, (int) innerWidth,
                                (int) (innerHeight - S - innerHeight * 0.1f - innerHeight * 0.06f));
}
