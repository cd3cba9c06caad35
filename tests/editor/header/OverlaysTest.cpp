/*
 * Checks the pack info panel's layout, its preset-count and link states, and its one-time drawing
 * of the user picture. It also checks the overlay's rule for hiding on clicks and its alpha
 * conversion, the about panel's layout and link, and the bounds of the browser's icon paths. Each
 * RecordingLauncher collects, in its opened list, the addresses opened while it exists. Most
 * clicks go through editortest::click, but the overlay's mouseDown is called directly with an
 * event built by hand.
 */
#include "tests/editor/EditorTestSupport.h"

#include "editor/browser/BrowserIconPaths.h"
#include "ui/lookandfeel/LayoutMetrics.h"

using editortest::click;

TEST (PresetPackInfoView, LayoutOf300By400AndItsCountAndLinkCases)
{
    PresetPackInfoView view;
    // The link button starts visible before setDirectory has ever been called.
    EXPECT_TRUE (view.webLinkButton.isVisible()) << "the link shows before any folder";
    view.setSize (300, 400);

    // At 300 x 400 the 84-square image starts 18 pixels in, and the link button overlaps its
    // lower-right corner (86 to 101). The name runs from y 15 to 106, the count shares its lower
    // 40 pixels (66 to 106), and the description fills 106 to 336.
    EXPECT_EQ (view.packImage.getBounds(), juce::Rectangle<int> (18, 18, 84, 84));
    EXPECT_EQ (view.webLinkButton.getBounds(), juce::Rectangle<int> (86, 86, 15, 15));
    EXPECT_EQ (view.nameLabel.getBounds(), juce::Rectangle<int> (106, 15, 178, 91));
    EXPECT_EQ (view.presetCountLabel.getBounds(), juce::Rectangle<int> (106, 66, 178, 40));
    EXPECT_EQ (view.descriptionLabel.getBounds(), juce::Rectangle<int> (15, 106, 270, 230));
    EXPECT_FLOAT_EQ (view.nameLabel.getFont().getHeight(), 36.0f);
    EXPECT_FLOAT_EQ (view.descriptionLabel.getFont().getHeight(), 24.0f);
    EXPECT_EQ (view.nameLabel.getFont().getTypefacePtr(), getLightFont().getTypefacePtr());

    editortest::RecordingLauncher launcher;
    PresetDirectory linked (DirectoryKind::folder, "LINKED");
    linked.packInfo.name = "Linked Pack";
    linked.packInfo.webUrl = juce::URL ("https://torvin.example/packs/linked");
    linked.packImage = juce::Image (juce::Image::ARGB, 8, 8, true);
    // A preset built with &linked is counted for that directory, which gives "1 presets" below;
    // the count text keeps the plural for one.
    Preset one (PresetKind::user, "ONE", &linked, {}, {}, {}, -1);

    view.setDirectory (linked);
    EXPECT_EQ (view.presetCountLabel.getText(), "1 presets");
    EXPECT_TRUE (view.packImage.isVisible());
    EXPECT_TRUE (view.webLinkButton.isVisible());
    click (view.webLinkButton);
    // The click opens the pack's webUrl through the launcher, which records exactly that one
    // address.
    EXPECT_EQ (launcher.opened, std::vector<juce::String> { "https://torvin.example/packs/linked" });

    PresetDirectory bare (DirectoryKind::folder, "BARE");
    // A folder with no pack info and no presets blanks the count instead of showing "0 presets",
    // and hides both the image and the link.
    view.setDirectory (bare);
    EXPECT_EQ (view.presetCountLabel.getText(), "");
    EXPECT_FALSE (view.packImage.isVisible());
    EXPECT_FALSE (view.webLinkButton.isVisible());
    EXPECT_EQ (view.webUrl.toString (false), "https://torvin.example/packs/linked") << "the last address is kept";
    EXPECT_EQ (view.packImage.getBounds(), juce::Rectangle<int> (18, 18, 84, 84)) << "the others keep their places";
}

// The library gives the USER directory no picture (making an instance draws nothing); the panel
// draws it when it first shows that directory, and only there.
TEST (PresetPackInfoView, DrawsTheUserPictureWhenItFirstShowsTheUserDirectory)
{
    PresetPackInfoView view;
    view.setSize (300, 400);

    PresetDirectory user (DirectoryKind::user, {});
    // The user directory brings no image of its own, so any picture shown must come from the
    // panel.
    ASSERT_FALSE (user.packImage.isValid());
    view.setDirectory (user);
    EXPECT_TRUE (view.packImage.isVisible());
    const auto picture = view.packImage.getImage();
    ASSERT_TRUE (picture.isValid());
    EXPECT_EQ (picture.getBounds(), juce::Rectangle<int> (0, 0, 480, 480));
    EXPECT_EQ (picture.getPixelAt (240, 150).getARGB(), 0xffeee2dfu) << "the head";

    PresetDirectory bare (DirectoryKind::folder, "BARE");
    view.setDirectory (bare);
    EXPECT_FALSE (view.packImage.isVisible()) << "other directories without a picture show none";

    // Showing the user directory again reuses the same pixel data, so the picture is kept from the
    // first time rather than drawn again.
    view.setDirectory (user);
    EXPECT_TRUE (view.packImage.isVisible());
    EXPECT_EQ (view.packImage.getImage().getPixelData(), picture.getPixelData()) << "drawn once";
}

TEST (Overlay, HidesOnClicksBesideItsContentOnly)
{
    Overlay overlay;
    overlay.setSize (200, 100);
    overlay.setVisible (true);
    // alphaOf maps 0..1 onto 0..255 with clamping: 0.85 × 255 = 216.75 becomes 217, -1 gives 0 and
    // 2 gives 255.
    EXPECT_EQ (Overlay::alphaOf (0.85f), 217);
    EXPECT_EQ (Overlay::alphaOf (-1.0f), 0);
    EXPECT_EQ (Overlay::alphaOf (2.0f), 255);

    // Builds a left-button event at the given point and calls mouseDown directly, so no window or
    // real mouse input is needed.
    const auto clickAt = [&overlay] (float x, float y)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::MouseEvent event (source, { x, y }, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                      &overlay, &overlay, juce::Time::getCurrentTime(), { x, y }, juce::Time::getCurrentTime(), 1, false);
        overlay.mouseDown (event);
    };

    clickAt (199.0f, 99.0f);
    EXPECT_TRUE (overlay.isVisible()) << "content covering the whole area never hides";

    // With content spanning x 50 to 150 and y 20 to 80, the left and top edges count as inside
    // while x = 150 is outside, so a click there hides the overlay.
    overlay.contentBounds = { 50, 20, 100, 60 };
    clickAt (50.0f, 20.0f);
    EXPECT_TRUE (overlay.isVisible()) << "left and top edges are inside";
    clickAt (150.0f, 50.0f);
    EXPECT_FALSE (overlay.isVisible()) << "the right edge is outside";
}

TEST (AboutOverlay, LayoutAtTheDefaultEditorSize)
{
    editortest::RecordingLauncher launcher;
    AboutOverlay about (nullptr, juce::Image());
    about.setSize (720, 298);

    // 333 is (720 - 53) / 2 = 333.5 cut to an integer, so the 53-square image is centred
    // horizontally at the top.
    EXPECT_EQ (about.aboutImage.getBounds(), juce::Rectangle<int> (333, 0, 53, 53));
    EXPECT_NEAR (about.nameLabel.getFont().getHeight(), 29.5f, 0.1f);
    EXPECT_NEAR (about.versionLabel.getFont().getHeight(), 21.5f, 0.1f);
    EXPECT_EQ (about.nameLabel.getFont().getTypefacePtr(), getBoldFont().getTypefacePtr());
    EXPECT_EQ (about.versionLabel.getFont().getTypefacePtr(), getLightFont().getTypefacePtr());
    EXPECT_EQ (about.nameLabel.getText(), "TORVIN Cobalt Drift");
    EXPECT_TRUE (about.versionLabel.getText().endsWith ("1.3.0"));
    // The link strip takes the bottom 33 pixels of the 298-pixel panel (265 + 33 = 298).
    EXPECT_EQ (about.webLink.getBounds(), juce::Rectangle<int> (0, 265, 720, 33)) << "wholly inside the panel";

    click (about.webLink);
    EXPECT_EQ (launcher.opened, std::vector<juce::String> { "https://torvin.example/cobalt-drift" });
}

TEST (BrowserIconPaths, KeyPointsInTheirBoxes)
{
    // In a 200 x 100 box at (5, 5), the star's centre stays near x 50 and not near the box's
    // centre at 105, and its top sits 10 below the box's top.
    const auto star = StarPath().createPath (5.0f, 5.0f, 200.0f, 100.0f).getBounds();
    EXPECT_NEAR (star.getCentreX(), 50.0f, 4.0f) << "the star sits in the height's square, whatever the width";
    EXPECT_NEAR (star.getY(), 15.0f, 0.01f);

    // The pack icon is 64 x 50 inside a 100 square, leaving 18 on each side and 25 above and
    // below; the link icon leaves a margin of 6 inside a 40 square.
    EXPECT_EQ (PresetPackPath().createPath (0.0f, 0.0f, 100.0f, 100.0f).getBounds(), juce::Rectangle<float> (18.0f, 25.0f, 64.0f, 50.0f));
    EXPECT_EQ (WebUrlPath().createPath (0.0f, 0.0f, 40.0f, 40.0f).getBounds(), juce::Rectangle<float> (6.0f, 6.0f, 28.0f, 28.0f));
}
