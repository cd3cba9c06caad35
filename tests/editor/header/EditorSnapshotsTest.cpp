/*
 * Renders the header bar, the preset browser with both of its dialogs, and the about panel to
 * snapshot images at the default editor size, and checks one pixel in most of them. The test first
 * writes two user preset files. It then builds a manager through the fake processor and waits for
 * its category scan before any component reads from it. The header, the browser and the about
 * panel live in an inner block, so they are destroyed before the manager is torn down at the end.
 */
#include "tests/editor/EditorTestSupport.h"

#include "tests/ui/GuiTestBench.h"
#include "presets/PresetTestSupport.h"

using editortest::near;
using editortest::snapshot;

namespace
{
using editortest::designCategories;
} // namespace

// Adds nothing to the base fixture; the test relies on the base class for its set-up and
// tear-down.
class EditorSnapshots : public presettest::PresetFolderTest
{
};

// The header bar, the browser with factory and user presets, both dialogs and the about panel
// at the default editor size (720 x 330: a header of 32 and overlays of 298 pixels).
TEST_F (EditorSnapshots, HeaderBrowserDialogsAndAboutPanel)
{
    // The layout metrics the editor sets at this size: the header's margins and the category
    // toggles' text follow them.
    const gui::ScopedEditorMetrics metrics (330.0f);
    const auto folder = presettest::userPresetFolder();
    folder.createDirectory();
    presettest::writeUserFile (folder, "My Bass.cdprs", presettest::presetText ({ "for basses" }, {}));
    // The second file's name is long enough to overflow its browser row, so the snapshot shows how
    // a name that does not fit is drawn.
    presettest::writeUserFile (folder, "A very long user preset name that runs past its row.cdprs", presettest::presetText ({}, {}));

    presettest::FavouritesStore store;
    presettest::FakeProcessor fake (store);
    auto& manager = fake.createManager();
    // Blocks until the category scan finishes or the 5000 limit passes, so the presets read below
    // include the two files just written.
    manager.waitForCategoryScan (5000);

    {
        // The block ends before destroyManager because the header was given the manager's address
        // through setPresetManager.
        PluginHeader header (nullptr, juce::Image(), juce::Image(), designCategories, false);
        header.setPresetManager (&manager);
        header.setSize (720, 32);
        header.setPresetName (manager.getLoadedPresetName());
        const auto headerImage = snapshot (header, "header");
        // The name button is a child of the navigation component, so its bounds are shifted by the
        // navigation's position into header coordinates before a pixel 10 right and 4 down from
        // its corner is sampled.
        const auto nameFace = header.presetNameButton.getBounds().translated (header.presetNavigation.getX(), header.presetNavigation.getY());
        EXPECT_TRUE (near (headerImage.getPixelAt (nameFace.getX() + 10, nameFace.getY() + 4), juce::Colour (0xff1d1d1d)))
            << "the preset name button's face";

        auto& browser = *header.presetBrowser;
        browser.setSize (720, 298);
        const auto directories = manager.getDirectories();
        browser.setDirectories ({ directories.begin(), directories.end() });
        header.setPresetList (manager.getFilteredPresets());

        // The lookup matches "MY BASS" for the file written as "My Bass", so the name the manager
        // holds for it is upper case.
        const auto bass = manager.findPreset ([] (const Preset& preset) { return preset.name == "MY BASS"; });
        ASSERT_TRUE (bass);
        manager.loadPreset (bass);
        // Loading, marking and selecting the preset before the snapshot puts the selected-row fill
        // into the browser image.
        manager.setFavouriteMark (bass, true);
        browser.selectPreset (bass);
        browser.setVisible (true);

        const auto browserImage = snapshot (browser, "browser");
        // Row positions are relative to the list box, so the row is translated by the list box's
        // origin into browser coordinates; the sample is taken 10 pixels in from the row's right
        // edge, at mid-height.
        const auto selected = browser.presetListBox.getRowPosition (browser.presetListBox.getSelectedRow(), true)
                                  .translated (browser.presetListBox.getX(), browser.presetListBox.getY());
        EXPECT_TRUE (near (browserImage.getPixelAt (selected.getRight() - 10, selected.getCentreY()), juce::Colour (0xff00b8f8)))
            << "the selected row is filled with the accent";

        browser.confirmDialog.setMode (ConfirmDialog::deletePreset);
        browser.confirmDialog.setVisible (true);
        snapshot (browser, "confirm-dialog");
        // Hidden again so the save-as snapshot shows only that dialog over the browser.
        browser.confirmDialog.setVisible (false);

        browser.saveAsDialog.setVisible (true);
        const auto saveAsImage = snapshot (browser, "save-as-dialog");
        // frameAround gives the rectangle of the dialog's frame; the sample is taken 4 pixels
        // inside its left edge, at its vertical centre.
        const auto box = SaveAsDialog::frameAround (browser.saveAsDialog.dialogBox);
        EXPECT_TRUE (near (saveAsImage.getPixelAt ((int) box.getX() + 4, (int) box.getCentreY()), juce::Colour (0xff003d52)));

        AboutOverlay about (nullptr, juce::Image());
        about.setSize (720, 298);
        snapshot (about, "about");
    }

    fake.destroyManager();
}
