// Every text legible from the smallest to the largest editor size: the product editor rendered
// at 576 x 264 and 1080 x 495 (and, for contrasts and text heights, at the sizes between), each
// case written as a snapshot under snapshots/editor/legible and checked with pixel probes.

#include "tests/editor/product/LegibilityFixture.h"

namespace containers
{

// 1. The control editor's unit shows its letters, not "...", and the value's digits sit inside
// the field, clear of its frame.
TEST_F (Legibility, ControlEditorUnitsAndDigits)
{
    // Row ties each parameter to the label its control editor is opened with and the unit text
    // that editor must show.
    struct Row
    {
        int index;
        const char* label;
        juce::String unit;
    };
    // The three rows cover a time, a frequency and a level unit, so each one is measured at each
    // size.
    const Row rows[] = { { I::Attack, "ATTACK", "ms" }, { I::Cutoff, "CUTOFF", "Hz" }, { I::OutputGain, "GAIN", "dB" } };

    // Only the two ends of the size range are rendered here. Each unit is checked at both of them,
    // which gives six traced cases.
    for (const auto& size : { smallest, largest })
    {
        showSize (size);
        for (const auto& row : rows)
        {
            SCOPED_TRACE (juce::String (size.name) + " " + row.label);
            // openControlEditor returns the overlay's row for this parameter. The ASSERT stops at
            // once if the unit text is wrong, because the pixel checks below would then be
            // measuring some other string.
            auto& editorRow = openControlEditor (row.index, row.label);
            ASSERT_EQ (editorRow.unitLabel.getText(), row.unit);

            auto& overlay = *editor->controlEditorOverlay;
            // The overlay is painted over a fixed dark background into one image. That same image
            // is both written as the snapshot and probed, so the snapshot shows exactly what was
            // measured.
            const auto image = gui::render (overlay, juce::Colour (0xff1d1d1d));
            gui::writeSnapshot (image, snapshotName ((juce::String ("control-editor-") + row.label).toRawUTF8(), size));

            // boundsIn gives the label's rectangle in the overlay's coordinates, which are the
            // rendered image's pixel coordinates.
            const auto unitArea = boundsIn (overlay, editorRow.unitLabel);
            const auto unitFont = editorRow.unitLabel.getFont();
            // inkExtent gives the rows and columns holding isInk pixels in the area. An ellipsis
            // has only a dot's height, so the ink must be at least 0.3 of the font height (4.2 px
            // for a 14 px font) and 0.6 of the string's width.
            const auto unit = inkExtent (image, unitArea, isInk);
            EXPECT_GE ((float) unit.rows, 0.3f * unitFont.getHeight()) << "letters, not an ellipsis's dots";
            EXPECT_GE ((float) unit.columns, 0.6f * unitFont.getStringWidthFloat (row.unit));
            // The extra half pixel allows for rounding between the float string width and the
            // label's integer width.
            EXPECT_LE (unitFont.getStringWidthFloat (row.unit), (float) unitArea.getWidth() + 0.5f) << "the unit fits its label";

            // Deselected, so the probe sees the digits and not the selection's fill.
            editorRow.valueEditor.setHighlightedRegion ({});
            // This is a second render, taken after the selection was cleared, so the digits are
            // drawn without the highlight behind them.
            const auto plain = gui::render (overlay, juce::Colour (0xff1d1d1d));
            const auto field = boundsIn (overlay, editorRow.valueEditor);
            // reduced (3, 1) trims 3 px from the left and right and 1 px from the top and bottom,
            // so the field's frame lines are not counted as digit ink.
            const auto digits = inkExtent (plain, field.reduced (3, 1), isInk);
            // Without any ink rows, the top and bottom of the extent would mean nothing, so the
            // test stops here instead of comparing them.
            ASSERT_GT (digits.rows, 0);
            // For a field at y = 100 and 20 px high, the digits must lie within rows 102 to 117
            // (bottom 120 minus 3).
            EXPECT_GE (digits.top, field.getY() + 2) << "clear of the frame's top";
            EXPECT_LE (digits.bottom, field.getBottom() - 3) << "clear of the frame's bottom";
        }
    }
}

// 2. Choices show their own text and take it typed as well as their index; steps are titled
// as a musician counts them.
TEST_F (Legibility, ControlEditorShowsAndTakesChoiceTexts)
{
    // Mode 1 and rate choice 8 are set before any editor opens. The editor must then show them as
    // texts: BEAT, and a rate written as a fraction.
    setPlain (I::Lfo1SyncMode, 1.0f);
    setPlain (I::Lfo1SyncRate, 8.0f);
    // The rate must have named choices, and its maximum must reach 8, so that setting 8 is a valid
    // choice.
    ASSERT_TRUE (ParameterNames::hasNamedChoices (*kernelParameter (I::Lfo1SyncRate)));
    ASSERT_GE (kernelParameter (I::Lfo1SyncRate)->maxValue, 8.0f);
    // The target's position is looked up by its internal name in the level-1 list instead of being
    // written as a number. If the name were missing, std::find would return end() and the index
    // would equal the list's size.
    const auto destinations = ModulationDestinations::namesForLevel (1);
    const auto lfo1Rate = (int) (std::find (destinations.begin(), destinations.end(), "Lfo1FreeRate") - destinations.begin());
    setPlain (I::Lfo2Destination1, (float) lfo1Rate);

    for (const auto& size : { smallest, largest })
    {
        SCOPED_TRACE (size.name);
        showSize (size);

        // The LFO controls used below are right-clicked while page 1 is shown.
        showPage (1);
        // rightClick opens the control editor for the parameter and returns its row, as
        // openControlEditor does, but without a label to match.
        auto& mode = rightClick (I::Lfo1SyncMode);
        EXPECT_EQ (mode.valueEditor.getText(), "BEAT");
        // A choice has no unit, so its unit label is empty.
        EXPECT_EQ (mode.unitLabel.getText(), "");
        gui::writeSnapshot (*editor->controlEditorOverlay, snapshotName ("control-editor-mode", size));

        auto& rate = rightClick (I::Lfo1SyncRate);
        // The expected text comes from ParameterNames::choiceText for the same value. The test
        // therefore follows the kernel's choice names, and the '/' check ties it to a step written
        // as a fraction.
        EXPECT_EQ (rate.valueEditor.getText(), ParameterNames::choiceText (*kernelParameter (I::Lfo1SyncRate), 8.0f));
        EXPECT_TRUE (rate.valueEditor.getText().containsChar ('/')) << rate.valueEditor.getText();

        auto& target = rightClick (I::Lfo2Destination1);
        // The target shows its readable name, not "Lfo1FreeRate", under the name label TARGET.
        EXPECT_EQ (target.valueEditor.getText(), "LFO 1 RATE");
        EXPECT_EQ (target.nameLabel.getText(), "TARGET");
        gui::writeSnapshot (*editor->controlEditorOverlay, snapshotName ("control-editor-target", size));
    }

    // Each Typed case pairs a parameter, the text typed into its value field, and the plain value
    // expected after OK.
    struct Typed
    {
        int index;
        const char* text;
        float stored;
    };
    // The cases cover case and surrounding spaces ("free", " Beat "), a bare index ("0"), and both
    // the readable and the internal name of a destination. Out-of-list indices clamp: "-1" gives
    // 0, and "99" on the sync mode gives 1.
    const Typed typed[] = { { I::Lfo1SyncMode, "free", 0.0f },  { I::Lfo1SyncMode, " Beat ", 1.0f },
                            { I::Lfo1SyncMode, "0", 0.0f },     { I::Lfo2Destination1, "amount", 1.0f },
                            { I::Lfo2Destination1, "lfo 1 rate", (float) lfo1Rate },
                            { I::Lfo2Destination1, "Lfo1FreeRate", (float) lfo1Rate }, { I::Lfo2Destination1, "0", 0.0f },
                            // A position out of the list is clamped into it, as the host's field does.
                            { I::Lfo2Destination1, "-1", 0.0f }, { I::Lfo1SyncMode, "99", 1.0f } };
    for (const auto& row : typed)
    {
        SCOPED_TRACE (row.text);
        // The parameter starts at a value other than the expected one: 1 when 0 is expected,
        // otherwise 0. A value that already matched therefore cannot pass without the typed text
        // being applied.
        setPlain (row.index, row.stored == 0.0f ? 1.0f : 0.0f);
        auto& editorRow = rightClick (row.index);
        editortest::setText (editorRow.valueEditor, row.text);
        editortest::click (editorRow.okButton);
        // Accepted text closes the overlay and writes the value.
        EXPECT_FALSE (editor->controlEditorOverlay->isVisible());
        EXPECT_FLOAT_EQ (plain (row.index), row.stored);
    }

    // Each of these texts must be rejected. None names a destination in the list or is taken as a
    // position.
    for (const auto* text : { "LFO 9 RATE", "1:3", "--1" })
    {
        SCOPED_TRACE (text);
        // Starting from 2, a rejection shows as the value staying at 2.
        setPlain (I::Lfo2Destination1, 2.0f);
        auto& editorRow = rightClick (I::Lfo2Destination1);
        editortest::setText (editorRow.valueEditor, text);
        editortest::click (editorRow.okButton);
        // Rejected text keeps the overlay open and marks the row rejected, and the parameter is
        // left alone.
        EXPECT_TRUE (editor->controlEditorOverlay->isVisible());
        EXPECT_TRUE (editorRow.isShowingRejected());
        EXPECT_FLOAT_EQ (plain (I::Lfo2Destination1), 2.0f);
    }

    // readableName turns internal names into upper-case titles. Leading zeros go (05 becomes 5),
    // digits are spaced from letters, Envelope becomes ENV, and DryWet becomes DRY/WET.
    EXPECT_EQ (ParameterNames::readableName ("Step05Value"), "STEP 5");
    EXPECT_EQ (ParameterNames::readableName ("Step01Curve"), "STEP 1 CURVE");
    EXPECT_EQ (ParameterNames::readableName ("EnvelopeAmount2"), "ENV AMOUNT 2");
    EXPECT_EQ (ParameterNames::readableName ("EffectDryWet"), "DRY/WET");
    EXPECT_EQ (ParameterNames::readableName ("Lfo2SyncRate"), "LFO 2 SYNC RATE");
    EXPECT_EQ (ParameterNames::readableName ("OutputGain"), "OUTPUT GAIN");
}

// Issue: the value is selected on open, so typing replaces it; rejected text is shown as such.
TEST_F (Legibility, ControlEditorSelectsTheValueAndShowsRejectedText)
{
    // With the value 5, its text is one character, so selecting the whole value is the range (0,
    // 1).
    setPlain (I::Attack, 5.0f);
    showSize (smallest);
    auto& row = openControlEditor (I::Attack, "ATTACK");
    ASSERT_EQ (row.valueEditor.getText(), "5");
    EXPECT_EQ (row.valueEditor.getHighlightedRegion(), juce::Range<int> (0, 1)) << "the whole value is selected";
    // type simulates keystrokes. Because "5" is selected, the text becomes "20" rather than "520"
    // or "205".
    editortest::type (row.valueEditor, "20");
    EXPECT_EQ (row.valueEditor.getText(), "20") << "typing replaces the selected value";
    // onReturnKey submits as Return would. The value 20 is then what every rejected text below
    // must leave untouched.
    row.valueEditor.onReturnKey();
    EXPECT_FLOAT_EQ (plain (I::Attack), 20.0f);

    // A number with a unit and plain letters are both rejected, at both ends of the size range.
    for (const auto& size : { smallest, largest })
        for (const auto* text : { "440 Hz", "abc" })
        {
            SCOPED_TRACE (juce::String (size.name) + " " + text);
            showSize (size);
            auto& again = openControlEditor (I::Attack, "ATTACK");
            // A freshly opened editor carries no rejected mark left over from the previous case.
            EXPECT_FALSE (again.isShowingRejected());
            editortest::setText (again.valueEditor, text);
            again.valueEditor.onReturnKey();
            EXPECT_TRUE (editor->controlEditorOverlay->isVisible()) << "the editor stays open";
            EXPECT_TRUE (again.isShowingRejected());
            EXPECT_FLOAT_EQ (plain (I::Attack), 20.0f);
            // After rejection, the whole rejected text is selected: length 3 for "abc" and 6 for
            // "440 Hz".
            EXPECT_EQ (again.valueEditor.getHighlightedRegion().getLength(), juce::String (text).length()) << "the next key replaces it";

            auto& overlay = *editor->controlEditorOverlay;
            // The selection is cleared before rendering, so the probe counts the rejected colours
            // rather than the selection's fill.
            again.valueEditor.setHighlightedRegion ({});
            const auto image = gui::render (overlay, juce::Colour (0xff1d1d1d));
            // Only "abc" starts with 'a', which picks the snapshot name.
            gui::writeSnapshot (image, snapshotName (text[0] == 'a' ? "control-editor-rejected-abc" : "control-editor-rejected-hz", size));
            const auto field = boundsIn (overlay, again.valueEditor);
            // coral accepts pixels with high red and low green and blue. The count must exceed the
            // field's width: a 60 px field needs at least 61 such pixels.
            const auto coral = [] (juce::Colour c) { return c.getRed() > 0xc0 && c.getGreen() < 0x90 && c.getBlue() < 0x80; };
            EXPECT_GT (gui::countPixels (image, field, coral), field.getWidth()) << "a red frame and red text";

            // A single keystroke after a rejection clears the mark.
            editortest::type (again.valueEditor, "3");
            EXPECT_FALSE (again.isShowingRejected()) << "the next edit clears the mark";
        }
}

// 3. The DRY/WET value contrasts with whatever is under it (the fader's light fill near the top),
// with a margin over 4.5 : 1 at every size.
TEST_F (Legibility, FaderValueTextContrast)
{
    // DRY/WET must be drawn by a SliderContainer, whose look-and-feel override is used below. The
    // null check stops the test otherwise.
    auto* fader = dynamic_cast<SliderContainer*> (editor->containerAt (I::EffectDryWet));
    ASSERT_NE (fader, nullptr);

    // Each size in everySize is checked at three fader positions: empty, half and full.
    for (const auto& size : everySize)
    {
        showSize (size);
        for (const auto percent : { 0.0f, 50.0f, 100.0f })
        {
            SCOPED_TRACE (juce::String (size.name) + " " + juce::String (percent));
            setPlain (I::EffectDryWet, percent);
            // An empty override lets the look-and-feel draw the real value text, and repaint has
            // the fader drawn again with the new value.
            fader->lookAndFeel.valueTextOverride = {};
            fader->repaint();
            const auto withText = gui::render (*fader, juce::Colour (0xff1d1d1d));
            gui::writeSnapshot (withText, snapshotName ((juce::String ("dry-wet-") + juce::String ((int) percent)).toRawUTF8(), size));
            // A single space replaces the value, so the second render is the same fader without
            // its text. The override is reset at once so that later renders show the value again.
            fader->lookAndFeel.valueTextOverride = " ";
            const auto withoutText = gui::render (*fader, juce::Colour (0xff1d1d1d));
            fader->lookAndFeel.valueTextOverride = {};
            // textContrast compares the renders with and without the text. Requiring 5.0 gives the
            // margin over 4.5 : 1 that the heading names.
            EXPECT_GE (textContrast (withText, withoutText), 5.0f);
        }
    }
}

// 4. Page tabs: capitals of at least seven pixels, strokes that reach the text's colour, and a
// divider between unselected tabs.
TEST_F (Legibility, PageTabs)
{
    for (const auto& size : { smallest, largest })
    {
        SCOPED_TRACE (size.name);
        showSize (size);
        showPage (0);
        auto& selector = *editor->pageSelector;
        const auto image = gui::render (selector, juce::Colour (0xff1d1d1d));
        gui::writeSnapshot (image, snapshotName ("page-tabs", size));

        // After showPage (0), tab 0 is the selected one.
        const auto selected = selector.buttons[0]->getBounds();
        // dark counts any pixel whose red is below 0x90. The tab is shrunk 2 px on every side so
        // that its edges are not counted as letters.
        const auto dark = [] (juce::Colour c) { return c.getRed() < 0x90; };
        const auto caps = inkExtent (image, selected.reduced (2), dark);
        EXPECT_GE (caps.rows, 7) << "cap height of EFFECT";
        // The loop finds the lowest red value in the whole selected tab, starting from 255, above
        // any channel. Reaching 0x40 or less means at least one pixel gets fully dark.
        int darkest = 255;
        for (int y = selected.getY(); y < selected.getBottom(); ++y)
            for (int x = selected.getX(); x < selected.getRight(); ++x)
                darkest = std::min (darkest, (int) image.getPixelAt (x, y).getRed());
        EXPECT_LE (darkest, 0x40) << "strokes of a whole pixel reach the text's dark colour";

        // Tab 1 is unselected, so its letters are found with isInk instead of the dark test.
        const auto other = selector.buttons[1]->getBounds();
        const auto letters = inkExtent (image, other.reduced (2), isInk);
        EXPECT_GE (letters.rows, 7);

        // The divider is looked for at the left edge of tab 2, between the two unselected tabs.
        // That pixel at the tab's centre height is compared with one 3 px to its right, and a
        // ratio over 1.5 shows a line.
        const auto divider = selector.buttons[2]->getX();
        const auto y = selector.buttons[2]->getBounds().getCentreY();
        EXPECT_GT (Contrast::ratio (image.getPixelAt (divider, y), image.getPixelAt (divider + 3, y)), 1.5f) << "a divider";
    }
}

// 5. The resize grip covers no control on any page, in the browser or in the control editor.
TEST_F (Legibility, ResizeGripClearOfEveryControl)
{
    ASSERT_NE (editor->resizeGrip, nullptr);
    auto& browser = *editor->header->presetBrowser;

    // expectClear walks the tree under root. A control (UIContainer, Button, ListBox or
    // TextEditor) is tested for overlap with the grip and not entered. Any other component is
    // entered, so controls nested in panels are reached. Hidden children and the grip itself are
    // skipped.
    const auto expectClear = [this] (juce::Component& root, const char* what)
    {
        const auto grip = editor->resizeGrip->getBounds();
        // walk is a std::function, so that the lambda can call itself for each child.
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
        {
            for (auto* child : c.getChildren())
            {
                if (! child->isVisible() || child == editor->resizeGrip.get())
                    continue;
                const bool control = dynamic_cast<UIContainer*> (child) != nullptr || dynamic_cast<juce::Button*> (child) != nullptr
                                  || dynamic_cast<juce::ListBox*> (child) != nullptr || dynamic_cast<juce::TextEditor*> (child) != nullptr;
                if (control)
                    EXPECT_FALSE (boundsIn (*editor, *child).intersects (grip)) << what << ": " << child->getName() << " " << typeid (*child).name();
                else
                    walk (*child);
            }
        };
        walk (root);
    };

    for (const auto& size : { smallest, largest })
    {
        SCOPED_TRACE (size.name);
        showSize (size);
        // The grip's side is derived from the height, and the grip must sit flush in the
        // bottom-right corner. At 576 x 264 with side s, its bounds are (576 - s, 264 - s, s, s).
        const auto side = Editor::resizeGripSize ((float) size.height);
        EXPECT_EQ (editor->resizeGrip->getBounds(), juce::Rectangle<int> (size.width - side, size.height - side, side, side));

        // The snapshot names follow the page numbers 0, 1 and 2.
        const char* pages[] = { "grip-effect", "grip-lfo-env", "grip-sequencer" };
        for (int page = 0; page < 3; ++page)
        {
            showPage (page);
            gui::writeSnapshot (renderEditor(), snapshotName (pages[page], size));
            expectClear (*editor, pages[page]);
        }

        // The browser is shown, checked as its own root, then hidden again, so the next size
        // starts from the pages alone.
        browser.setVisible (true);
        gui::writeSnapshot (renderEditor(), snapshotName ("grip-browser", size));
        expectClear (browser, "browser");
        browser.setVisible (false);

        // The control editor's overlay is checked the same way, then hidden directly.
        openControlEditor (I::Amount, "AMOUNT");
        expectClear (*editor->controlEditorOverlay, "control editor");
        editor->controlEditorOverlay->setVisible (false);
    }
}

// 6. A long destination is shown by its readable name at a legible height, on one line.
TEST_F (Legibility, LongListTexts)
{
    showPage (2);
    // The position of EnvelopeAmount2 is found by name in the level-3 list, as the target choices
    // are counted on page 2.
    const auto level3 = ModulationDestinations::namesForLevel (3);
    const auto envAmount2 = (int) (std::find (level3.begin(), level3.end(), "EnvelopeAmount2") - level3.begin());
    setPlain (I::SequencerDestination1, (float) envAmount2);
    auto* target = dynamic_cast<DropdownListContainer*> (editor->containerAt (I::SequencerDestination1));
    ASSERT_NE (target, nullptr);

    for (const auto& size : { smallest, largest })
    {
        SCOPED_TRACE (size.name);
        showSize (size);
        // refresh brings the label's text and layout in line with the new value and size.
        target->refresh();
        EXPECT_EQ (target->itemLabel->getText(), "ENV AMOUNT 2");
        const auto image = gui::render (*target, juce::Colour (0xff1d1d1d));
        gui::writeSnapshot (image, snapshotName ("target-env-amount-2", size));

        const auto label = target->itemLabel->getBounds();
        // accent counts any pixel whose contrast with the background exceeds 2.5 : 1 as text.
        const auto accent = [] (juce::Colour c) { return Contrast::ratio (c, juce::Colour (0xff1d1d1d)) > 2.5f; };
        const auto text = inkExtent (image, label, accent);
        // Capitals of the smallest allowed font: 0.547 of its height.
        EXPECT_GE ((float) text.rows, 0.5f * DropdownListContainer::minimumItemTextHeight);
        // Two lines would need more rows than 0.8 of the label's height, which is 16 rows for a 20
        // px label.
        EXPECT_LE (text.rows, (int) (0.8f * (float) label.getHeight())) << "one line";
        auto font = target->itemLabel->getFont();
        // This computes the height at which the text would fit. The font is scaled by label width
        // over string width, never above its own height and never below minimumItemTextHeight.
        // Height 14, a 90 px label and a 120 px string give 10.5, then the floor applies.
        font.setHeight (std::max (DropdownListContainer::minimumItemTextHeight,
                                  std::min (font.getHeight(), font.getHeight() * (float) label.getWidth() / font.getStringWidthFloat ("ENV AMOUNT 2"))));
        // At that height, the whole string must fit within half a pixel of the label.
        EXPECT_LE (font.getStringWidthFloat ("ENV AMOUNT 2"), (float) label.getWidth() + 0.5f) << "shown whole";
    }
}

// 7. A small negative amount shows no sign before its zero.
TEST_F (Legibility, ZeroShowsNoSign)
{
    showPage (1);
    auto* amount = dynamic_cast<KnobContainer*> (editor->containerAt (I::Lfo1Amount1));
    ASSERT_NE (amount, nullptr);
    // The kernel's own text for -0.3 must already read "0%" with no sign.
    EXPECT_EQ (juce::String (kernelParameter (I::Lfo1Amount1)->getText (-0.3f)), "0%");

    for (const auto& size : { smallest, largest })
    {
        SCOPED_TRACE (size.name);
        showSize (size);
        setPlain (I::Lfo1Amount1, -0.3f);
        // The look-and-feel must show the same text as the kernel for the slider's value.
        EXPECT_EQ (amount->lookAndFeel.valueText (*amount->slider), "0%");
        const auto negative = gui::render (*amount, juce::Colour (0xff1d1d1d));
        gui::writeSnapshot (negative, snapshotName ("amount-minus-0.3", size));
        // Overriding with "0%" renders a plain zero. A textContrast of exactly 1.0 means the two
        // renders show the same text pixels.
        amount->lookAndFeel.valueTextOverride = "0%";
        const auto zero = gui::render (*amount, juce::Colour (0xff1d1d1d));
        amount->lookAndFeel.valueTextOverride = {};
        EXPECT_EQ (textContrast (negative, zero), 1.0f) << "the same text as a plain zero";
    }
}

// 8. The browser: an opaque panel, its folder highlighted on open, user presets marked.
TEST_F (Legibility, BrowserListsFolderAndUserMark)
{
    showPage (1);
    auto& browser = *editor->header->presetBrowser;

    for (const auto& size : { smallest, largest })
    {
        SCOPED_TRACE (size.name);
        showSize (size);
        // The browser is hidden, its rows are deselected, and it is shown again. Reopening must
        // then select a folder by itself, and no selection left from the previous size can satisfy
        // the assert.
        browser.setVisible (false);
        browser.directoryListBox.deselectAllRows();
        browser.setVisible (true);

        const auto row = browser.directoryListBox.getSelectedRow();
        ASSERT_GE (row, 0) << "a folder is highlighted on open";
        const auto shown = browser.directoryListModel.getItem (row);
        ASSERT_TRUE (shown.isFolder());
        // The folder highlighted on open is the one of kind all.
        EXPECT_EQ (shown.folder->getKind(), DirectoryKind::all);

        const auto image = renderEditor();
        gui::writeSnapshot (image, snapshotName ("browser", size));
        const auto list = boundsIn (*editor, browser.directoryListBox);
        // rows is the total height of the filled rows. The empty area starts 2 px below them and 2
        // px from the left, and leaves 16 px at the right. A list at y = 50, 200 px high, with 5
        // rows of 20 px gives an empty area from y = 152 that is 96 px high.
        const auto rows = browser.directoryListModel.getNumRows() * browser.directoryListBox.getRowHeight();
        const juce::Rectangle<int> empty (list.getX() + 2, list.getY() + rows + 2, list.getWidth() - 16, list.getHeight() - rows - 4);
        ASSERT_GT (empty.getHeight(), 4);
        // Every pixel of the empty area must equal its first pixel, so it is one flat colour.
        const auto first = image.getPixelAt (empty.getX(), empty.getY());
        EXPECT_EQ (gui::countPixels (image, empty, [first] (juce::Colour c) { return c != first; }), 0)
            << "nothing of the page shows through the list's empty area";
        // One point is probed for the highlight colour: 20 px in from the list's right edge, 3 px
        // down into the selected row.
        EXPECT_TRUE (gui::pixelNear (image, list.getRight() - 20, list.getY() + row * browser.directoryListBox.getRowHeight() + 3,
                                     juce::Colour (0xff00b8f8)))
            << "the highlighted folder's row";
        browser.setVisible (false);
    }

    // The two presets have the same name. One is a user preset in a user directory, and the other
    // an archive preset in a factory folder.
    PresetDirectory user (DirectoryKind::user, "USER");
    PresetDirectory factory (DirectoryKind::folder, "FACTORY");
    Preset mine (PresetKind::user, "SHAKY", &user, {}, {}, "/tmp/SHAKY.cdprs", -1);
    Preset theirs (PresetKind::archive, "SHAKY", &factory, {}, {}, {}, 3);
    for (const auto& size : { smallest, largest })
    {
        SCOPED_TRACE (size.name);
        // The row height is derived from the window height. At 264: 32 * 264 / 330 = 25 in integer
        // division, 264 - 25 = 239, 0.1 * 0.89 * 239 = 21.27, so 21. jmax keeps it at least 1.
        const auto rowHeight = juce::jmax (1, (int) (0.1f * 0.89f * (float) (size.height - 32 * size.height / 330)));
        int marked[2] = {};
        for (int i = 0; i < 2; ++i)
        {
            // Each row is built on its own, sized to 0.65 of the window's width, and given each
            // preset in turn.
            BrowserListBoxItem item (nullptr, nullptr);
            item.setSize ((int) (0.65f * (float) size.width), rowHeight);
            item.setItem ({ nullptr, snapshotOf (i == 0 ? &mine : &theirs) });
            const auto image = gui::render (item, juce::Colour (0xff252525));
            gui::writeSnapshot (image, snapshotName (i == 0 ? "row-user-preset" : "row-factory-preset", size));
            // Ink is counted only inside userMarkBounds. The user preset needs more than 4 ink
            // pixels there, and the factory preset none.
            marked[i] = gui::countPixels (image, item.userMarkBounds(), isInk);
        }
        EXPECT_GT (marked[0], 4) << "the user preset carries the user picture";
        EXPECT_EQ (marked[1], 0) << "the factory preset does not";
    }
}

// 9. Minor: capitals beside capitals, the about link inside the window, step lines on pixels.
TEST_F (Legibility, CapitalsAboutLinkAndStepLines)
{
    // The sync modes' button texts, RESET, and the item texts of four target lists must already be
    // in capitals.
    for (auto index : { I::Lfo1SyncMode, I::Lfo2SyncMode })
        for (auto& button : dynamic_cast<RadioContainer*> (editor->containerAt (index))->buttons)
            EXPECT_EQ (button->getButtonText(), button->getButtonText().toUpperCase());
    EXPECT_EQ (dynamic_cast<SimpleButtonContainer*> (editor->containerAt (I::SequencerReset))->button->getButtonText(), "RESET");
    for (auto index : { I::Lfo1Destination1, I::Lfo2Destination2, I::EnvelopeDestination1, I::SequencerDestination2 })
        for (const auto& text : dynamic_cast<DropdownListContainer*> (editor->containerAt (index))->itemTexts)
            EXPECT_EQ (text, text.toUpperCase());

    auto& about = *editor->header->overlaysManager->aboutOverlay;
    showPage (2);
    // The sequencer length is set to 12, and tick gives the editor a turn to apply it before
    // anything is drawn.
    setPlain (I::SequencerLength, 12.0f);
    tick();

    for (const auto& size : { smallest, largest })
    {
        SCOPED_TRACE (size.name);
        showSize (size);

        about.setVisible (true);
        const auto image = renderEditor();
        gui::writeSnapshot (image, snapshotName ("about", size));
        about.setVisible (false);
        // link counts bluish pixels with low red. The bottom two rows must hold none, while the
        // bottom ninth must hold some: the bottom 20 px of a 180 px panel. So the link is near the
        // bottom but does not reach its last rows.
        const auto link = [] (juce::Colour c) { return c.getBlue() > 0x80 && c.getRed() < 0x60; };
        const auto aboutArea = boundsIn (*editor, about);
        EXPECT_EQ (gui::countPixels (image, aboutArea.withTop (aboutArea.getBottom() - 2), link), 0)
            << "the link's descenders stay inside the window";
        EXPECT_GT (gui::countPixels (image, aboutArea.withTop (aboutArea.getBottom() - aboutArea.getHeight() / 9), link), 0);

        auto& grid = *dynamic_cast<CurveSequencerContainer*> (editor->containerAt (I::Step01Value))->grid;
        const auto lines = gui::render (grid);
        gui::writeSnapshot (renderEditor(), snapshotName ("sequencer", size));
        // The ASSERT confirms that the 12 steps set above are shown before the lines between them
        // are measured.
        const auto count = grid.visibleStepCount;
        ASSERT_EQ (count, 12);
        // Between two horizontal grid lines, away from the curves' own drawing.
        const auto y = (int) ((float) grid.getHeight() * grid.bodyFraction * (1.5f / 14.0f));
        std::vector<juce::uint8> alphas;
        for (int i = 1; i < count; ++i)
        {
            // Line i is expected at i * width / count, so a 480 px grid with 12 steps has lines at
            // 40, 80, up to 440: eleven in all. The strongest alpha within 2 px of that point
            // absorbs rounding.
            const auto x = juce::roundToInt ((float) i * (float) grid.getWidth() / (float) count);
            juce::uint8 strongest = 0;
            for (int dx = -2; dx <= 2; ++dx)
                strongest = std::max (strongest, lines.getPixelAt (x + dx, y).getAlpha());
            alphas.push_back (strongest);
        }
        // Equal minimum and maximum mean all eleven lines reach the same peak alpha.
        EXPECT_EQ (*std::min_element (alphas.begin(), alphas.end()), *std::max_element (alphas.begin(), alphas.end()))
            << "every step line equally bright";
    }
}

// 10. Selected items are drawn on the accent: the folder and the preset rows of the browser, and
// the category toggles of the browser and of the save-as dialog. Their text stands out from it
// as much as on the dark rows (4.5 : 1 at least), at every size.
TEST_F (Legibility, SelectedTextOnTheAccent)
{
    auto& browser = *editor->header->presetBrowser;
    auto& saveAs = browser.saveAsDialog;

    for (const auto& size : everySize)
    {
        SCOPED_TRACE (size.name);
        showSize (size);
        browser.setVisible (true);
        // A preset row is selected only if none already is, so there is always a selected row to
        // measure.
        if (browser.presetListBox.getSelectedRow() < 0)
            browser.presetListBox.selectRow (0);
        auto& filter = *browser.categoriesSelector.toggles[0];
        // dontSendNotification changes only the toggle's state, without notifying its listeners.
        filter.setToggleState (true, juce::dontSendNotification);

        const auto image = renderEditor();
        gui::writeSnapshot (image, snapshotName ("browser-selected", size));

        // A row's text, right of its picture.
        const auto rowText = [this] (juce::ListBox& list)
        {
            auto* row = list.getComponentForRowNumber (list.getSelectedRow());
            EXPECT_NE (row, nullptr);
            const auto bounds = row != nullptr ? boundsIn (*editor, *row) : juce::Rectangle<int>();
            return bounds.reduced (2).withTrimmedLeft (bounds.getHeight());
        };
        // inkContrast measures the text in each area against accentCyan, the fill of a selected
        // item.
        const auto folder = inkContrast (image, rowText (browser.directoryListBox), accentCyan);
        const auto preset = inkContrast (image, rowText (browser.presetListBox), accentCyan);
        const auto category = inkContrast (image, toggleText (filter), accentCyan);
        // The browser's toggle is reset before the dialog is shown, so only the dialog's chosen
        // toggle is on in the second render.
        filter.setToggleState (false, juce::dontSendNotification);

        saveAs.setVisible (true);
        auto& chosen = *saveAs.categoriesSelector.toggles[0];
        chosen.setToggleState (true, juce::dontSendNotification);
        const auto dialog = renderEditor();
        gui::writeSnapshot (dialog, snapshotName ("save-as-selected", size));
        // The dialog's chosen category is measured against the same accent as the browser's.
        const auto saveAsCategory = inkContrast (dialog, toggleText (chosen), accentCyan);
        chosen.setToggleState (false, juce::dontSendNotification);
        saveAs.setVisible (false);
        browser.setVisible (false);

        // All four contrasts, taken at this size, must reach 4.5 : 1.
        EXPECT_GE (folder, 4.5f) << "the selected folder";
        EXPECT_GE (preset, 4.5f) << "the selected preset";
        EXPECT_GE (category, 4.5f) << "a chosen category of the browser";
        EXPECT_GE (saveAsCategory, 4.5f) << "a chosen category of the save-as dialog";
    }
}

// 11. Every text of the control editor and of the save-as dialog's category toggles is at least
// 7 pixels high at every size, as the page tabs and the controls' texts are.
TEST_F (Legibility, ControlEditorAndCategoryTextHeights)
{
    struct Row
    {
        int index;
        const char* label;
    };
    const Row rows[] = { { I::Attack, "ATTACK" }, { I::Cutoff, "CUTOFF" }, { I::OutputGain, "GAIN" } };
    auto& saveAs = editor->header->presetBrowser->saveAsDialog;
    // Ink on the accent: a pixel at least half covered by dark text.
    const auto onAccent = [] (juce::Colour c) { return Contrast::ratio (c, accentCyan) >= 3.0f; };

    for (const auto& size : everySize)
    {
        showSize (size);
        for (const auto& row : rows)
        {
            SCOPED_TRACE (juce::String (size.name) + " " + row.label);
            auto& editorRow = openControlEditor (row.index, row.label);
            auto& overlay = *editor->controlEditorOverlay;
            editorRow.valueEditor.setHighlightedRegion ({});
            const auto image = gui::render (overlay, juce::Colour (0xff1d1d1d));
            gui::writeSnapshot (image, snapshotName ((juce::String ("control-editor-heights-") + row.label).toRawUTF8(), size));

            // The value field is shrunk 3 px at the sides and 2 px at the top and bottom, so that
            // its frame is not counted.
            const auto value = inkExtent (image, boundsIn (overlay, editorRow.valueEditor).reduced (3, 2), isInk).rows;
            const auto unit = inkExtent (image, boundsIn (overlay, editorRow.unitLabel), isInk).rows;
            // Inside the buttons' frames.
            const auto ok = inkExtent (image, boundsIn (overlay, editorRow.okButton).reduced (4, 3), isInk).rows;
            const auto reset = inkExtent (image, boundsIn (overlay, editorRow.defaultButton).reduced (4, 3), isInk).rows;
            EXPECT_GE (value, 7) << editorRow.valueEditor.getText();
            EXPECT_GE (unit, 7) << editorRow.unitLabel.getText();
            EXPECT_GE (ok, 7) << "OK";
            EXPECT_GE (reset, 7) << "Set to default value";
            // The overlay is hidden so that the next row's editor opens fresh.
            overlay.setVisible (false);
        }

        // From here the trace names only the size, since the save-as checks below do not depend on
        // a row.
        SCOPED_TRACE (size.name);
        editor->header->presetBrowser->setVisible (true);
        saveAs.setVisible (true);
        auto& on = *saveAs.categoriesSelector.toggles[0];
        auto& off = *saveAs.categoriesSelector.toggles[1];
        on.setToggleState (true, juce::dontSendNotification);
        off.setToggleState (false, juce::dontSendNotification);
        const auto image = renderEditor();
        gui::writeSnapshot (image, snapshotName ("save-as-categories", size));
        // The chosen toggle's letters are found with onAccent, and the unchosen one's with isInk
        // on the dark fill.
        const auto onRows = inkExtent (image, toggleText (on), onAccent).rows;
        const auto offRows = inkExtent (image, toggleText (off), isInk).rows;
        EXPECT_GE (onRows, 7) << on.getButtonText();
        EXPECT_GE (offRows, 7) << off.getButtonText();
        // The toggle and both panels are reset, so the next size starts with nothing open.
        on.setToggleState (false, juce::dontSendNotification);
        saveAs.setVisible (false);
        editor->header->presetBrowser->setVisible (false);
    }
}

// 12. The INTENSITY choices that are not chosen are drawn in their colours on the section's
// panel: their letters reach 4.5 : 1 against it with a margin, at every size.
TEST_F (Legibility, UnchosenIntensityChoices)
{
    auto* intensity = dynamic_cast<RadioContainer*> (editor->containerAt (I::Intensity));
    ASSERT_NE (intensity, nullptr);
    // With Intensity at 1, buttons 0 and 2 are the unchosen ones measured below.
    setPlain (I::Intensity, 1.0f);
    tick();

    for (const auto& size : everySize)
    {
        showSize (size);
        const auto withText = renderEditor();
        // The snapshot is clipped to the INTENSITY container, though the whole editor was
        // rendered.
        gui::writeSnapshot (withText.getClippedImage (boundsIn (*editor, *intensity)), snapshotName ("intensity", size));
        for (size_t i : { (size_t) 0, (size_t) 2 })
        {
            auto& button = *intensity->buttons[i];
            SCOPED_TRACE (juce::String (size.name) + " " + button.getButtonText());
            const auto text = button.getButtonText();
            // The button's text is blanked, the editor rendered, and the text restored. This gives
            // the pair of images textContrast compares, with 5.0 as the margin.
            button.setButtonText (" ");
            const auto withoutText = renderEditor();
            button.setButtonText (text);
            EXPECT_GE (textContrast (withText, withoutText), 5.0f);
        }
    }
}

// 13. What the save-as dialog says is wrong with a name (and that a save failed) stands out from
// the dialog's blue box at every size and at a host's scale 2.
TEST_F (Legibility, ProblemLineOnTheDialogBox)
{
    auto& browser = *editor->header->presetBrowser;
    auto& saveAs = browser.saveAsDialog;
    // The dialog's box colour is accentCyan darkened, and the problem line is measured against it.
    const auto box = accentCyan.darker (2.0f);

    // everyView pairs each size with a scale, so the check also runs at the host's scale 2.
    for (const auto& view : everyView())
    {
        SCOPED_TRACE (view.name());
        showSize (view.size);
        browser.setVisible (true);
        saveAs.setVisible (true);
        // "A/B" is given as the name, and the title must then differ from SaveAsDialog::title.
        // This confirms that a problem line is shown before its contrast is measured.
        saveAs.setName ("A/B");
        ASSERT_NE (saveAs.titleLabel.getText(), SaveAsDialog::title);
        const auto image = renderEditorAt (view.scale);
        gui::writeSnapshot (image, snapshotName ("save-as-problem", view));
        // atScale maps the label's editor bounds onto the pixels of an image rendered at that
        // scale.
        EXPECT_GE (inkContrast (image, atScale (boundsIn (*editor, saveAs.titleLabel), view.scale), box), 4.5f)
            << saveAs.titleLabel.getText();
        saveAs.setVisible (false);
        browser.setVisible (false);
    }
}

// 14. The LFOs' FREE and BEAT not chosen: their letters, thin strokes in the section's colour,
// reach 4.5 : 1 against the panel at every size and at scale 2.
TEST_F (Legibility, UnchosenSyncModes)
{
    showPage (1);
    for (const auto index : { I::Lfo1SyncMode, I::Lfo2SyncMode })
    {
        auto* modes = dynamic_cast<RadioContainer*> (editor->containerAt (index));
        ASSERT_NE (modes, nullptr);
        for (const auto chosen : { 0, 1 })
        {
            setPlain (index, (float) chosen);
            tick();
            // The unchosen button is the other one: chosen 0 measures button 1, and chosen 1
            // measures button 0.
            auto& button = *modes->buttons[(size_t) (1 - chosen)];
            ASSERT_FALSE (button.getToggleState());
            const auto text = button.getButtonText();

            for (const auto& view : everyView())
            {
                SCOPED_TRACE (juce::String (index == I::Lfo1SyncMode ? "LFO 1 " : "LFO 2 ") + text + " " + view.name());
                showSize (view.size);
                const auto withText = renderEditorAt (view.scale);
                gui::writeSnapshot (withText.getClippedImage (atScale (boundsIn (*editor, *modes), view.scale)),
                                    snapshotName (("sync-mode-" + juce::String (index == I::Lfo1SyncMode ? 1 : 2) + "-unchosen-" + text).toRawUTF8(), view));
                // The same blank-and-restore pair as for INTENSITY, but here the bar is 4.5
                // itself.
                button.setButtonText (" ");
                const auto withoutText = renderEditorAt (view.scale);
                button.setButtonText (text);
                EXPECT_GE (textContrast (withText, withoutText), 4.5f);
            }
        }
    }
}

// 15. The browser's buttons keep equal margins at both ends of their row; the about panel covers
// the page whole; an empty list says why it is empty.
TEST_F (Legibility, BrowserMarginsAboutPanelAndEmptyLists)
{
    auto& browser = *editor->header->presetBrowser;
    auto& about = *editor->header->overlaysManager->aboutOverlay;

    for (const auto& size : everySize)
    {
        SCOPED_TRACE (size.name);
        showSize (size);
        browser.setVisible (true);
        const auto image = renderEditor();
        gui::writeSnapshot (image, snapshotName ("browser-buttons", size));
        const auto panel = boundsIn (*editor, browser);
        const auto save = boundsIn (*editor, browser.saveButton), done = boundsIn (*editor, browser.doneButton);
        // SAVE must sit at least 3 px in from the panel's left edge.
        EXPECT_GE (save.getX() - panel.getX(), 3);
        // DONE's right margin must be within 1 px of SAVE's left one: for a 6 px left margin,
        // anywhere from 5 to 7 px.
        EXPECT_NEAR (panel.getRight() - done.getRight(), save.getX() - panel.getX(), 1) << "DONE keeps SAVE's margin";
        // DONE's grey frame, from the pixels: it ends inside the panel with that margin.
        const auto frame = [] (juce::Colour c) { return c.getRed() > 0x60 && std::abs ((int) c.getRed() - (int) c.getBlue()) < 0x20; };
        // DONE's frame is searched 8 px beyond it on each side, clipped to the panel. A right
        // extent below 0 would mean no frame pixel was found.
        const auto doneInk = inkExtent (image, done.expanded (8, 0).getIntersection (panel), frame);
        ASSERT_GE (doneInk.right, 0);
        EXPECT_LE (doneInk.right, panel.getRight() - 3);
        browser.setVisible (false);

        // Over two different pages the panel shows the same pixels: nothing of the page shows through.
        about.setVisible (true);
        // Switching pages directly must leave the about panel open. Its area is then captured over
        // two pages, and the two images must be identical.
        editor->pageSelected (0);
        tick();
        ASSERT_TRUE (about.isVisible());
        const auto area = boundsIn (*editor, about);
        const auto overEffect = renderEditor().getClippedImage (area);
        editor->pageSelected (1);
        tick();
        ASSERT_TRUE (about.isVisible());
        const auto overLfo = renderEditor().getClippedImage (area);
        gui::writeSnapshot (overLfo, snapshotName ("about-over-lfo-page", size));
        EXPECT_EQ (textContrast (overEffect, overLfo), 1.0f) << "the page shows through the about panel";
        about.setVisible (false);
    }

    // An empty FAVOURITES folder and a search nothing matches say so in words.
    const auto rowOf = [&browser] (int kind)
    {
        for (int row = 0; row < browser.directoryListModel.getNumRows(); ++row)
            if (const auto item = browser.directoryListModel.getItem (row); item.isFolder() && item.folder->getKind() == kind)
                return row;
        return -1;
    };
    ASSERT_GE (rowOf (DirectoryKind::favourites), 0);
    ASSERT_GE (rowOf (DirectoryKind::all), 0);
    // Only two of the sizes, entries 0 and 4 of everySize, are used for the empty-list texts.
    for (const auto& size : { everySize[0], everySize[4] })
    {
        SCOPED_TRACE (size.name);
        showSize (size);
        browser.setVisible (true);
        EXPECT_FALSE (browser.emptyListLabel.isVisible()) << "ALL lists presets";

        struct Case
        {
            const char* name;
            int folder;
            juce::String search;
            juce::String says;
        };
        // Each case gives a folder and a search text. The first case leaves the search empty, so
        // the favourites folder alone explains the empty list.
        const Case cases[] = { { "empty-favourites", DirectoryKind::favourites, {}, "No favourites yet" },
                               { "search-without-results", DirectoryKind::all, "ZZQX", "No preset matches \"ZZQX\"" } };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            browser.directoryListBox.selectRow (rowOf (c.folder));
            // Typed: the field reports its change on the next message.
            browser.searchEditor.setText (c.search, false);
            // Since setText was told not to notify, onTextChange is called by hand, and tick then
            // lets the list update.
            browser.searchEditor.onTextChange();
            tick();
            ASSERT_EQ (browser.presetListModel.getNumRows(), 0);
            EXPECT_TRUE (browser.emptyListLabel.isVisible());
            // startsWith allows more words after the stated reason.
            EXPECT_TRUE (browser.emptyListLabel.getText().startsWith (c.says)) << browser.emptyListLabel.getText();

            const auto image = renderEditor();
            gui::writeSnapshot (image, snapshotName (c.name, size));
            const auto label = boundsIn (*editor, browser.emptyListLabel);
            const auto letters = inkExtent (image, label, isInk);
            EXPECT_GE (letters.rows, 7) << "letters at least 7 pixels high";
            // The pixel 1 px inside the label's top-left corner is taken as its background, and
            // the letters must reach 4.5 : 1 against it.
            EXPECT_GE (inkContrast (image, label, image.getPixelAt (label.getX() + 1, label.getY() + 1)), 4.5f);
            // The message must sit inside the preset list, where the presets would be.
            EXPECT_TRUE (boundsIn (*editor, browser.presetListBox).contains (label));
        }

        // The search is cleared and ALL selected again, so the message must disappear before the
        // browser is closed for the next size.
        browser.searchEditor.setText ({}, false);
        browser.searchEditor.onTextChange();
        browser.directoryListBox.selectRow (rowOf (DirectoryKind::all));
        tick();
        EXPECT_FALSE (browser.emptyListLabel.isVisible());
        browser.setVisible (false);
    }
}
} // namespace containers
