// Long names whole and faint texts legible at every editor size: the control editor's choice
// field, a notice that names a preset, the header's preset name, the sequencer's target column,
// the browser's search hint and its list, the section titles and the target lists' pop-ups. Each
// case is written as a snapshot under snapshots/editor/legible and measured from its pixels.

#include "tests/editor/product/LegibilityFixture.h"

#include "editor/product/CobaltDriftDesign.h"
#include "editor/shell/Section.h"
#include "ui/lookandfeel/TextFit.h"

namespace containers
{
namespace
{
// The index of a destination by its id among the sequencer's targets.
int sequencerTarget (const char* id)
{
    const auto names = ModulationDestinations::namesForLevel (3);
    return (int) (std::find (names.begin(), names.end(), id) - names.begin());
}

// One run of ink rows without a gap: a single line of text.
bool oneLine (const InkExtent& ink) { return ink.rows > 0 && ink.bottom - ink.top + 1 == ink.rows; }
} // namespace

// The sequencer's TARGET set to a long name: the control editor's field shows all of it, at a
// legible height, inside its frame.
TEST_F (Legibility, ControlEditorShowsALongChoiceWhole)
{
    setPlain (I::SequencerDestination1, (float) sequencerTarget ("Lfo2SyncRate"));
    showPage (2);

    for (const auto& size : everySize)
    {
        SCOPED_TRACE (size.name);
        showSize (size);
        auto& row = rightClick (I::SequencerDestination1);
        ASSERT_EQ (row.valueEditor.getText(), "LFO 2 SYNC RATE");
        row.valueEditor.setHighlightedRegion ({});

        auto& overlay = *editor->controlEditorOverlay;
        const auto image = gui::render (overlay, juce::Colour (0xff1d1d1d));
        gui::writeSnapshot (image, snapshotName ("control-editor-long-choice", size));

        const auto field = boundsIn (overlay, row.valueEditor);
        const auto ink = inkExtent (image, field.reduced (3, 2), isInk);
        const auto font = row.valueEditor.getFont();
        EXPECT_GE (ink.rows, 7) << "capitals at least 7 pixels high";
        EXPECT_TRUE (oneLine (ink));
        // Scrolled, the field would show the end of the name from its left edge on.
        EXPECT_GE (ink.left, field.getX() + 4) << "the start of the name inside the field";
        EXPECT_LE (ink.right, field.getRight() - 4) << "the end of the name inside the field";
        EXPECT_GE ((float) (ink.right - ink.left + 1), 0.9f * font.getStringWidthFloat ("LFO 2 SYNC RATE")) << "every letter drawn";
        overlay.setVisible (false);
    }
}

// A favourite that could not be saved: the notice names the preset and says why. A long name
// wraps onto more lines; one too long for them gives up its middle; the reason is always whole.
TEST_F (Legibility, NoticeKeepsItsReasonWhole)
{
    auto& browser = *editor->header->presetBrowser;
    auto& dialog = browser.confirmDialog;
    const juce::String reason = ": the settings file was busy.";
    const juce::String names[] = { "SHORT EVENING", "WIDE EVENING CHOIR OVER DISTANT HILLS",
                                   juce::String::repeatedString ("LONGNAME", 12) + "ABCD" };

    for (const auto& size : everySize)
        for (const auto& name : names)
        {
            SCOPED_TRACE (juce::String (size.name) + " " + juce::String (name.length()));
            showSize (size);
            browser.setVisible (true);
            const auto message = "The star of " + name + " could not be saved" + reason;
            browser.showNotice (message);

            const auto image = renderEditor();
            gui::writeSnapshot (image, snapshotName (("notice-" + juce::String (name.length())).toRawUTF8(), size));

            const auto shown = dialog.messageLabel.shownLines().joinIntoString (" ");
            EXPECT_TRUE (shown.endsWith ("could not be saved" + reason)) << shown;
            EXPECT_TRUE (shown.startsWith ("The star of ")) << shown;
            // A name without blanks breaks where it must.
            EXPECT_EQ (shown.removeCharacters (" "), message.removeCharacters (" ")) << "the whole name, wrapped";

            const auto label = boundsIn (*editor, dialog.messageLabel);
            const auto& font = dialog.messageLabel.shownFont();
            for (const auto& line : dialog.messageLabel.shownLines())
                EXPECT_LE (font.getStringWidthFloat (line), (float) label.getWidth()) << line;
            EXPECT_GE (font.getHeight(), TextFit::minimumHeight);
            EXPECT_LE ((float) dialog.messageLabel.shownLines().size() * font.getHeight(), (float) label.getHeight() + 0.5f);

            // The letters from the pixels: at least 7 pixels high, and nothing of them outside the label.
            const auto ink = inkExtent (image, label, isInk);
            EXPECT_GE (ink.rows / std::max (1, dialog.messageLabel.shownLines().size()), 7);
            const auto around = inkExtent (image, label.expanded (0, 6), isInk);
            EXPECT_EQ (around.rows, ink.rows) << "no letter cut at the label's top or bottom";
            dialog.setVisible (false);
            browser.setVisible (false);
        }
}

// The notice of a damaged settings file, with long counts and a numbered copy, is shown whole
// at every size: that the file was damaged, what was recovered and where the damaged file is.
TEST_F (Legibility, DamagedSettingsNoticeIsWhole)
{
    auto& browser = *editor->header->presetBrowser;
    auto& dialog = browser.confirmDialog;
    const juce::String message = "The settings file was damaged. 12000 favourites and 12 other settings were recovered from it; the "
                                 "damaged file is kept as ~/.config/TORVIN/TORVIN Cobalt Drift.settings.damaged-12.";

    for (const auto& size : everySize)
    {
        SCOPED_TRACE (size.name);
        showSize (size);
        browser.setVisible (true);
        browser.showNotice (message);
        gui::writeSnapshot (renderEditor(), snapshotName ("notice-settings-damaged", size));

        EXPECT_EQ (dialog.messageLabel.shownLines().joinIntoString (" "), message);
        const auto label = boundsIn (*editor, dialog.messageLabel);
        const auto& font = dialog.messageLabel.shownFont();
        for (const auto& line : dialog.messageLabel.shownLines())
            EXPECT_LE (font.getStringWidthFloat (line), (float) label.getWidth()) << line;
        EXPECT_GE (font.getHeight(), TextFit::minimumHeight);
        dialog.setVisible (false);
        browser.setVisible (false);
    }
}

// The header: a long preset name on one line, at least 7 pixels high, inside its button, in the
// largest letters it fits whole in (filling the button), or, when it fits nowhere above the
// legible floor, shortened in the letters a short name gets rather than shrunk to the floor.
TEST_F (Legibility, HeaderShowsALongNameOnOneLine)
{
    auto& header = *editor->header;
    const juce::String names[] = { "SUBTLE LOWER VOICE", "WIDE EVENING CHOIR OVER DISTANT HILLS",
                                   "WIDE EVENING CHOIR OVER DISTANT HILLS AND THE SEA BEYOND THEM" };
    const char* snapshots[] = { "header-name", "header-long-name", "header-longest-name" };
    for (const auto& size : everySize)
    {
        int shortNameRows = 0;
        for (int i = 0; i < 3; ++i)
        {
            const auto& name = names[i];
            SCOPED_TRACE (juce::String (size.name) + " " + name);
            showSize (size);
            header.setPresetName (name);
            const auto image = renderEditor();
            gui::writeSnapshot (image.getClippedImage (boundsIn (*editor, header)), snapshotName (snapshots[i], size));

            const auto button = boundsIn (*editor, header.presetNameButton);
            const auto ink = inkExtent (image, button.reduced (3), isInk);
            EXPECT_GE (ink.rows, 7) << "capitals at least 7 pixels high";
            EXPECT_TRUE (oneLine (ink)) << ink.top << ".." << ink.bottom << " " << ink.rows;
            EXPECT_GT (ink.left, button.getX() + 3);
            EXPECT_LT (ink.right, button.getRight() - 3);
            if (i == 0)
            {
                shortNameRows = ink.rows;
            }
            else if (ink.rows < shortNameRows - 1)
            {
                EXPECT_GE (ink.right - ink.left + 1, (int) (0.8f * (float) button.getWidth())) << "smaller letters than the room needs";
            }
            if (i == 2)
            {
                EXPECT_GE (ink.rows, shortNameRows - 1) << "a name shortened anyway shrank as well";
            }
        }
    }
}

// The save-as field shows a long name from its first letter (the caret at its start, the name
// selected whole so that typing replaces it).
TEST_F (Legibility, SaveAsFieldShowsALongNamesStart)
{
    auto& browser = *editor->header->presetBrowser;
    auto& saveAs = browser.saveAsDialog;
    const juce::String name = "WIDE EVENING CHOIR OVER DISTANT HILLS AND THE SEA BEYOND THEM";

    for (const auto& size : everySize)
    {
        SCOPED_TRACE (size.name);
        showSize (size);
        browser.setVisible (true);
        saveAs.setName (name);
        saveAs.setVisible (true);
        auto& field = saveAs.nameEditor;
        ASSERT_GT (field.getFont().getStringWidthFloat (name), (float) field.getWidth()) << "the name is longer than the field";
        gui::writeSnapshot (renderEditor().getClippedImage (boundsIn (*editor, saveAs)), snapshotName ("save-as-long-name", size));

        const auto middle = field.getHeight() / 2;
        EXPECT_EQ (field.getTextIndexAt (field.getLeftIndent() + field.getBorder().getLeft() + 2, middle), 0) << "the first letter shows";
        EXPECT_EQ (field.getHighlightedRegion(), juce::Range<int> (0, name.length())) << "selected whole";
        saveAs.setVisible (false);
        browser.setVisible (false);
    }
}

// The sequencer's TARGET column: a long name whole and legible, clear of the amount knob's mark.
TEST_F (Legibility, SequencerTargetWholeAndClearOfTheKnob)
{
    setPlain (I::SequencerDestination1, (float) sequencerTarget ("Lfo2SyncRate"));
    showPage (2);
    auto* target = dynamic_cast<DropdownListContainer*> (editor->containerAt (I::SequencerDestination1));
    auto* amount = editor->containerAt (I::SequencerAmount1);
    ASSERT_NE (target, nullptr);
    ASSERT_NE (amount, nullptr);

    for (const auto& size : everySize)
    {
        SCOPED_TRACE (size.name);
        showSize (size);
        target->refresh();
        const auto image = renderEditor();
        gui::writeSnapshot (image, snapshotName ("sequencer-target", size));

        auto& label = *target->itemLabel;
        const auto margin = DropdownListContainer::itemTextMargin();
        const auto shown = DropdownListContainer::layoutItemText (label.getFont(), label.getText(), label.getWidth() - 2 * margin,
                                                                  label.getHeight());
        EXPECT_EQ (shown.lines.joinIntoString (" "), "LFO 2 SYNC RATE") << "the whole name";
        EXPECT_GE (shown.font.getHeight(), DropdownListContainer::minimumItemTextHeight);

        // Accent ink against the page, in the rows of the text.
        const auto accent = [] (juce::Colour c) { return Contrast::ratio (c, juce::Colour (0xff1d1d1d)) > 2.5f && c.getBlue() > 0x80; };
        const auto labelArea = boundsIn (*editor, label);
        const auto text = inkExtent (image, labelArea, accent);
        ASSERT_GT (text.rows, 0);
        EXPECT_GE (text.rows / shown.lines.size(), 7) << "capitals at least 7 pixels high";
        const auto band = juce::Rectangle<int>::leftTopRightBottom (labelArea.getRight(), text.top, boundsIn (*editor, *amount).getCentreX(),
                                                                   text.bottom + 1);
        const auto knob = inkExtent (image, band, accent);
        const auto nextInk = knob.left >= 0 ? knob.left : band.getRight();
        EXPECT_GE (nextInk - text.right - 1, 3) << "a clear gap before the next control's ink";
    }
}

// The browser's search hint stands out from its field; the preset list's top row is whole.
TEST_F (Legibility, SearchHintAndWholeListRows)
{
    auto& browser = *editor->header->presetBrowser;
    for (const auto& size : everySize)
    {
        SCOPED_TRACE (size.name);
        showSize (size);
        browser.setVisible (true);
        // Still scrolled where the size before left it: the new row height keeps whole rows.
        EXPECT_EQ (browser.presetListBox.getViewport()->getViewPositionY() % browser.presetListBox.getRowHeight(), 0)
            << "the top row whole after a resize";
        browser.searchEditor.setText ({}, false);
        const auto field = boundsIn (*editor, browser.searchEditor);
        const auto withHint = renderEditor().getClippedImage (field);
        gui::writeSnapshot (withHint, snapshotName ("browser-search", size));
        const auto hint = browser.searchEditor.getTextToShowWhenEmpty();
        browser.searchEditor.setTextToShowWhenEmpty ({}, PresetBrowser::searchHintColour());
        const auto withoutHint = renderEditor().getClippedImage (field);
        browser.searchEditor.setTextToShowWhenEmpty (hint, PresetBrowser::searchHintColour());
        EXPECT_GE (textContrast (withHint, withoutHint), 4.5f) << "SEARCH...";

        // Scrolled to its last and to a middle row, as opening on a preset does.
        auto& list = browser.presetListBox;
        const auto rows = list.getModel()->getNumRows();
        ASSERT_GT (rows, 12);
        for (const auto row : { rows - 1, rows / 2 })
        {
            list.selectRow (row);
            browser.setVisible (false);
            browser.setVisible (true);
            const auto rowHeight = list.getRowHeight();
            auto& view = *list.getViewport();
            EXPECT_EQ (view.getViewPositionY() % rowHeight, 0) << "the top row whole";
            EXPECT_EQ (view.getViewHeight() % rowHeight, 0) << "the bottom row whole";
            const auto* shown = list.getComponentForRowNumber (row);
            ASSERT_NE (shown, nullptr);
            EXPECT_TRUE (list.getLocalBounds().contains (list.getLocalArea (shown, shown->getLocalBounds()))) << "the selected row";
        }
        gui::writeSnapshot (renderEditor(), snapshotName ("browser-rows", size));
        browser.setVisible (false);
    }
}

// Section titles stand out from the tinted top of their sections.
TEST_F (Legibility, SectionTitles)
{
    auto* design = dynamic_cast<CobaltDriftDesign*> (editor->design.get());
    ASSERT_NE (design, nullptr);
    struct Row
    {
        int page;
        Section* section;
    };
    const Row rows[] = { { 1, design->lfo1Section.get() }, { 1, design->lfo2Section.get() }, { 1, design->envelopeSection.get() },
                         { 2, design->sequencerSection.get() }, { 0, design->outputSection.get() } };

    for (const auto& size : everySize)
    {
        showSize (size);
        for (const auto& row : rows)
        {
            ASSERT_NE (row.section, nullptr);
            SCOPED_TRACE (juce::String (size.name) + " " + row.section->title);
            showPage (row.page);
            auto& title = *row.section->titleLabel;
            const auto text = title.getText();
            const auto withTitle = renderEditor().getClippedImage (boundsIn (*editor, title));
            title.setText (" ", juce::dontSendNotification);
            const auto withoutTitle = renderEditor().getClippedImage (boundsIn (*editor, title));
            title.setText (text, juce::dontSendNotification);
            gui::writeSnapshot (withTitle, snapshotName (("title-" + text.replaceCharacter (' ', '-')).toRawUTF8(), size));
            EXPECT_GE (textContrast (withTitle, withoutTitle), 4.5f);
        }
    }
}

// The target lists: every row of their pop-ups reads at 4.5 : 1, the chosen and the highlighted
// item too, at the top of a long menu (where its tint is strongest) as at its bottom (the window
// tests open one and see it inside the editor).
TEST_F (Legibility, TargetListPopUps)
{
    constexpr int menuHeight = 600, rowHeight = 30;
    const int lists[] = { I::Lfo1Destination1, I::Lfo2Destination1, I::EnvelopeDestination1, I::SequencerDestination1 };
    for (const auto index : lists)
    {
        auto* list = dynamic_cast<DropdownListContainer*> (editor->containerAt (index));
        ASSERT_NE (list, nullptr);
        auto& lookAndFeel = list->lookAndFeel;
        const auto colour = list->accentColour;
        SCOPED_TRACE (colour.toDisplayString (false));

        for (const auto state : { 0, 1, 2 })
            for (const auto top : { 0, menuHeight - rowHeight })
            {
                const auto draw = [&] (const juce::String& text)
                {
                    juce::Image image (juce::Image::ARGB, 160, menuHeight, true);
                    juce::Graphics g (image);
                    lookAndFeel.drawPopupMenuBackground (g, 160, menuHeight);
                    g.setOrigin (0, top);
                    lookAndFeel.drawPopupMenuItem (g, { 0, 0, 160, rowHeight }, false, true, state == 1, state == 2, false, text, {},
                                                   nullptr, &colour);
                    return image;
                };
                const auto withText = draw ("LFO 2 SYNC RATE");
                gui::writeSnapshot (withText.getClippedImage ({ 0, top, 160, rowHeight }),
                                    snapshotName (("pop-up-item-" + colour.toDisplayString (false) + "-" + juce::String (state)
                                                   + (top == 0 ? "-top" : "-bottom"))
                                                      .toRawUTF8(),
                                                  smallest));
                EXPECT_GE (textContrast (withText, draw ({})), 4.5f)
                    << (state == 1 ? "highlighted" : state == 2 ? "chosen" : "other") << (top == 0 ? " at the top" : " at the bottom");
            }
    }
}
} // namespace containers
