/*
 * Turns a parameter's stored value into text the user can type over, and typed text back into a
 * value written to the host. setEntry reads the host's plain value, turns a rate without rateInHz
 * into its period, maps a custom range out of its 0 to 1 form, and shows the result as a choice
 * name or as short number text with a unit. commitValue runs the other way: choices are matched by
 * words, names or the parameter's text rule, and numbers by the parameter's rule, parseFinite, or
 * the custom range's unit check and normalisation. Accepted values go through write, which sets
 * the host and tells the delegate the edit is over. Refused text goes through reject and
 * showRejected, which recolour the field and hand the reason to the delegate; the next change of
 * the text clears that mark.
 */
#include "editor/header/ControlEditorParameter.h"

#include "dsp/parameters/ParameterNames.h"
#include "ui/lookandfeel/LayoutMetrics.h"
#include "ui/lookandfeel/TextFit.h"

#include "dsp/parameters/Parameter.h"
#include "dsp/parameters/ParameterText.h"
#include "processor/HostParameters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
// Text the row did not accept: its frame and its characters.
const juce::Colour& rejected = Palette::coral;
} // namespace

// Every child is added and made visible once here. Later, setEntry only changes their texts, and
// resized only toggles the unit label.
ControlEditorParameter::ControlEditorParameter()
{
    for (auto* child : std::initializer_list<juce::Component*> { &nameLabel, &valueEditor, &unitLabel, &okButton, &defaultButton })
        addAndMakeVisible (child);

    nameLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    nameLabel.setJustificationType (juce::Justification::centred);
    unitLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    unitLabel.setJustificationType (juce::Justification::left);

    // The field and both buttons draw with the row's own look-and-feel; the destructor sets each
    // back to null.
    valueEditor.setLookAndFeel (&buttonLookAndFeel);
    valueEditor.setColour (juce::TextEditor::backgroundColourId, Palette::raised);
    valueEditor.setColour (juce::TextEditor::outlineColourId, juce::Colours::white);
    valueEditor.setColour (juce::TextEditor::focusedOutlineColourId, Palette::accent);
    // The digits sit in the middle of the field, clear of its frame, at every size.
    valueEditor.setIndents (4, 0);
    valueEditor.setSelectAllWhenFocused (true);
    // The unit is a word or two: all of the label's width is for its letters.
    unitLabel.setBorderSize ({});

    okButton.setButtonText ("OK");
    defaultButton.setButtonText ("Set to default value");

    for (auto* button : { &okButton, &defaultButton })
    {
        button->setLookAndFeel (&buttonLookAndFeel);
        button->setColour (juce::TextButton::buttonColourId, Palette::raised);
        button->setColour (juce::TextButton::buttonOnColourId, Palette::dark);
    }

    okButton.setColour (juce::TextButton::textColourOnId, Palette::accent);
    defaultButton.setColour (juce::TextButton::textColourOnId, Palette::grey);

    // OK and Return take the same path, so both check the text the same way, and a refused value
    // leaves the row open.
    okButton.onClick = [this] { commitValue(); };
    valueEditor.onReturnKey = [this] { commitValue(); };
    // The field keeps Escape from the overlay: it closes the editor from here too, writing nothing.
    valueEditor.onEscapeKey = [this]
    {
        if (delegate != nullptr)
            delegate->editFinished();
    };
    // Any change of the text, typed or set by setEntry, clears the rejected colours, so the mark
    // lasts only until the next key. showRejected returns at once when nothing is marked.
    valueEditor.onTextChange = [this] { showRejected (false); };
    defaultButton.onClick = [this] { resetToDefault(); };
}

ControlEditorParameter::~ControlEditorParameter()
{
    valueEditor.setLookAndFeel (nullptr);
    okButton.setLookAndFeel (nullptr);
    defaultButton.setLookAndFeel (nullptr);
}

// Kinds not listed give an empty unit, so the label stays blank. A rate shows Hz only with
// rateInHz; otherwise it shows ms, the period setEntry converts to.
juce::String ControlEditorParameter::unitFor (int kind, int flags)
{
    switch (kind)
    {
        case ParameterKind::percentage: return "%";
        case ParameterKind::seconds: return "s";
        case ParameterKind::milliseconds: return "ms";
        case ParameterKind::angle:
        case ParameterKind::degrees: return juce::String::charToString ((juce::juce_wchar) 0x00b0);
        case ParameterKind::rate: return (flags & ParameterFlag::rateInHz) != 0 ? "Hz" : "ms";
        case ParameterKind::logFrequency: return "Hz";
        case ParameterKind::semitones: return "st";
        case ParameterKind::decibels: return "dB";
        default: return {};
    }
}

juce::String ControlEditorParameter::shortestText (float value)
{
    // NaN and infinities are shown as "0" rather than as text the field could not read back.
    if (! std::isfinite (value))
        return "0";

    // Up to six significant digits, the precision a float carries reliably, without an exponent
    // for numbers a control shows; trailing zeros go.
    const auto magnitude = value == 0.0f ? 0 : (int) std::floor (std::log10 (std::abs ((double) value)));
    // Worked: 0.1 has magnitude -1, so 6 decimals give "0.100000", trimmed to "0.1". 500 has
    // magnitude 2, so 3 decimals give "500.000", trimmed to "500". 1e-12 asks for 17 decimals,
    // clamped to 9: "0.000000000" trims to "0.", then to "0".
    const auto decimals = juce::jlimit (0, 9, 5 - magnitude);
    auto text = juce::String ((double) value, decimals, false);

    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

    return text == "-0" ? juce::String ("0") : text;
}

std::optional<float> ControlEditorParameter::parseFinite (const juce::String& text)
{
    // Plain decimal numbers only (no "nan", "inf" or hexadecimal), read the same in every locale,
    // with a point or a comma before the decimals.
    const auto typed = readNumberWithUnit (text.toStdString());

    // Any unit typed here refuses the text. A magnitude beyond the largest float is refused too,
    // so the cast below stays finite.
    if (! typed || ! typed->unit.empty() || std::abs (typed->number) > (double) std::numeric_limits<float>::max())
        return std::nullopt;

    return (float) typed->number;
}

bool ControlEditorParameter::showsPeriod() const
{
    return parameter != nullptr && parameter->kind == ParameterKind::rate && ! parameter->hasFlag (ParameterFlag::rateInHz);
}

void ControlEditorParameter::setEntry (std::pair<juce::RangedAudioParameter*, ControlEditorEntry> entry)
{
    hostParameter = entry.first;
    const auto& request = entry.second;
    parameter = request.parameter;

    // Without a host parameter the row starts from 0.
    auto v = hostParameter != nullptr ? HostParameters::getPlainValue (*hostParameter) : 0.0f;

    // A rate of 0 has no period: it is shown as it stands.
    if (showsPeriod() && v != 0.0f)
        v = 1000.0f / v;

    customRange = request.customRange;
    choiceTexts = request.choiceTexts;

    // The custom fields are copied only for a custom range. Outside one they keep older values,
    // but every reader checks customRange first.
    if (customRange)
    {
        defaultValue = request.defaultValue;
        unitText = request.unitText;
        minimum = request.minimum;
        maximum = request.maximum;
        toNormalised = request.toNormalised;
        fromNormalised = request.fromNormalised;

        // The linear fallback example: minimum 20, maximum 200 and a host value of 0.5 give 110.
        if (fromNormalised != nullptr)
            fromNormalised (minimum, maximum, &v, 1);
        else
            v = minimum + (maximum - minimum) * v;
    }

    if (showsChoices())
    {
        // The value is rounded to the nearest index, and NaN or infinity becomes 0. With three
        // texts, 2.6 rounds to 3 and is clamped to the last text, index 2. Without texts of its
        // own, the parameter names the raw value.
        const auto index = std::isfinite (v) ? (int) std::lround (v) : 0;
        valueEditor.setText (choiceTexts.empty() ? ParameterNames::choiceText (*parameter, v)
                                                 : choiceTexts[(size_t) std::clamp (index, 0, (int) choiceTexts.size() - 1)],
                             true);
        // A choice has no unit, and resized hides the label as well.
        unitLabel.setText ({}, juce::dontSendNotification);
    }
    else
    {
        valueEditor.setText (shortestText (v), true);
        unitLabel.setText (customRange && unitText.isNotEmpty() ? unitText
                                                                : unitFor (parameter != nullptr ? parameter->kind : 0,
                                                                           parameter != nullptr ? parameter->flags : 0),
                           juce::dontSendNotification);
    }

    nameLabel.setText (request.label, juce::dontSendNotification);
    showRejected (false);
    // showsChoices may have changed with the new entry, which moves the field's width and the unit
    // label's visibility; fitFonts also depends on the new texts.
    resized();
    // toFront with true also gives the field the keyboard focus, so typing can start at once.
    valueEditor.toFront (true);
    // Typing replaces the value shown, as in the save-as dialog.
    valueEditor.selectAll();
}

// A name matches first, trimmed and ignoring case. Otherwise, only digits are taken, at most 9 of
// them, so getIntValue cannot overflow an int. With three texts, "2" names index 2 and "3" names
// nothing. Empty text names nothing.
std::optional<int> ControlEditorParameter::choiceFromList (const juce::String& text) const
{
    const auto typed = text.trim();
    for (size_t i = 0; i < choiceTexts.size(); ++i)
        if (typed.isNotEmpty() && typed.equalsIgnoreCase (choiceTexts[i]))
            return (int) i;

    if (typed.isEmpty() || ! typed.containsOnly ("0123456789") || typed.length() > 9)
        return std::nullopt;

    const auto index = typed.getIntValue();
    return index < (int) choiceTexts.size() ? std::optional<int> (index) : std::nullopt;
}

bool ControlEditorParameter::showsChoices() const
{
    // A custom range always shows a number, even when the control has choice texts.
    return parameter != nullptr && ! customRange && (! choiceTexts.empty() || ParameterNames::hasNamedChoices (*parameter));
}

void ControlEditorParameter::showRejected (bool shouldShow)
{
    // The early return keeps the delegate from hearing the same state twice in a row.
    if (shouldShow == rejectedShown)
        return;

    rejectedShown = shouldShow;
    valueEditor.setColour (juce::TextEditor::outlineColourId, shouldShow ? rejected : juce::Colours::white);
    valueEditor.setColour (juce::TextEditor::focusedOutlineColourId, shouldShow ? rejected : Palette::accent);
    // Text already in the field is recoloured, not only text typed afterwards.
    valueEditor.applyColourToAllText (shouldShow ? rejected : valueEditor.findColour (juce::TextEditor::textColourId));
    valueEditor.repaint();

    if (delegate != nullptr)
        delegate->rejectionChanged (*this, shouldShow ? rejectionReason() : juce::String());
}

bool ControlEditorParameter::reject()
{
    showRejected (true);
    // What was typed stays to be seen, and the next key replaces it.
    valueEditor.selectAll();
    return false;
}

bool ControlEditorParameter::write (float value)
{
    // A non-finite value writes nothing, keeps the editor open and returns false, without marking
    // the field.
    if (! std::isfinite (value))
        return false;

    if (hostParameter != nullptr)
        HostParameters::setPlainValueNotifyingHost (*hostParameter, value);

    if (delegate != nullptr)
        delegate->editFinished();

    return true;
}

std::optional<float> ControlEditorParameter::customRangeNumber (const juce::String& text) const
{
    const auto typed = readNumberWithUnit (text.toStdString());
    // A unit is optional. If one is typed, it must equal the custom unit once that unit has passed
    // through squeezedText.
    if (! typed || ! (typed->unit.empty() || typed->unit == squeezedText (unitText.toStdString())))
        return std::nullopt;
    return (float) typed->number;
}

juce::String ControlEditorParameter::rejectionReason() const
{
    const auto fromUtf8 = [] (const std::string& text) { return juce::String::fromUTF8 (text.c_str(), (int) text.size()); };

    // The order matters: the control's own choice list, then the custom range, then the
    // parameter's own description, then a plain number.
    if (showsChoices() && ! choiceTexts.empty())
        return "Expected an item of the list, e.g. " + choiceTexts.front();
    if (customRange)
    {
        const auto unit = unitText.isEmpty() ? juce::String() : " " + unitText;
        const auto example = shortestText (defaultValue);
        // A default of 0.5 with unit "dB" gives "Expected a number, e.g. 0.5 dB". A default of 3
        // gives "e.g. 3 dB or 0.5 dB", so a decimal example is always shown.
        return "Expected a number, e.g. " + example + unit + (example.containsChar ('.') ? juce::String() : " or 0.5" + unit);
    }
    if (parameter != nullptr)
        return "Expected " + fromUtf8 (parameter->expectedText());
    return "Expected a number";
}

bool ControlEditorParameter::commitValue()
{
    // showsChoices ensures parameter is not null in this branch.
    if (showsChoices())
    {
        // The control's own words first, then the parameter's names ("LFO 1 RATE"), then its own
        // text rule ("1:3", "1/8 T", a position).
        auto choice = choiceTexts.empty() ? std::optional<int>() : choiceFromList (valueEditor.getText());
        if (! choice.has_value())
            choice = ParameterNames::choiceFromText (*parameter, valueEditor.getText());
        if (! choice.has_value())
            if (const auto value = parameter->valueFromText (valueEditor.getText().toStdString()))
                choice = (int) std::lround (*value);
        return choice.has_value() ? write ((float) *choice) : reject();
    }

    if (! customRange)
    {
        // Without a parameter, only a bare finite number is taken.
        const auto value = parameter != nullptr ? parameter->valueFromText (valueEditor.getText().toStdString()) : parseFinite (valueEditor.getText());
        return value.has_value() ? write (*value) : reject();
    }

    const auto typed = customRangeNumber (valueEditor.getText());

    if (! typed.has_value())
        return reject();

    auto v = *typed;

    // The typed period goes back to a rate: 250 becomes 4. A period of 0 has no rate and is
    // refused.
    if (showsPeriod())
    {
        if (v == 0.0f)
            return reject();

        v = 1000.0f / v;
    }

    // Linear case: minimum 20, maximum 200, typed 110 gives 0.5. Equal bounds would divide by
    // zero, so they are refused.
    if (toNormalised != nullptr)
        toNormalised (minimum, maximum, &v, 1);
    else if (maximum != minimum)
        v = (v - minimum) / (maximum - minimum);
    else
        return reject();

    // A conversion function can still return NaN or infinity; such results are refused rather than
    // written.
    return std::isfinite (v) ? write (v) : reject();
}

void ControlEditorParameter::resetToDefault()
{
    // write closes the editor here too. A non-finite default writes nothing and leaves the row
    // open.
    write (customRange ? defaultValue : (parameter != nullptr ? parameter->defaultValue : 0.0f));
}

// The row uses three equal bands and six columns. Worked with W 300 and H 90: the name takes 0,0
// to 300 by 30. The field sits at 4,34 and is 146 by 22. The unit sits at 154, 46 wide. OK sits at
// 204, 92 wide. The default button sits at 4,64 and is 292 by 22.
void ControlEditorParameter::resized()
{
    const auto W = getWidth();
    const auto H = getHeight();

    nameLabel.setBounds (0, 0, W, H / 3);
    // A choice has no unit: its name takes the unit's room as well.
    const auto fieldWidth = showsChoices() ? 4 * W / 6 - 4 : 3 * W / 6 - 4;
    // For a choice the field is 196 wide in that example, across the hidden unit label's place.
    valueEditor.setBounds (4, H / 3 + 4, fieldWidth, H / 3 - 8);
    unitLabel.setBounds (3 * W / 6 + 4, H / 3 + 4, W / 6 - 4, H / 3 - 8);
    unitLabel.setVisible (! showsChoices());
    okButton.setBounds (4 * W / 6 + 4, H / 3 + 4, 2 * W / 6 - 8, H / 3 - 8);
    defaultButton.setBounds (4, 2 * H / 3 + 4, W - 8, H / 3 - 8);

    fitFonts();
}

// Fonts follow the row's height, so they are refitted on each resize and each new entry.
void ControlEditorParameter::fitFonts()
{
    const auto H = (float) getHeight();
    nameLabel.setFont (getLightFont().withHeight (0.25f * H));

    // The unit keeps its letters: a unit wider than its label gets a smaller font, not "...".
    auto unitFont = getLightFont().withHeight (0.2f * H);
    // At H 90 the unit font is 18. A unit 60 wide in a 46-wide label drops to 18 × 46 / 60 = 13.8,
    // never below 1.
    const auto unitWidth = unitFont.getStringWidthFloat (unitLabel.getText());
    const auto room = (float) unitLabel.getWidth();
    if (unitWidth > room && unitWidth > 0.0f)
        unitFont.setHeight (std::max (1.0f, unitFont.getHeight() * room / unitWidth));
    unitLabel.setFont (unitFont);

    // The line of text fits inside the field's frame with a pixel to spare above and below, and a
    // long choice name fits its width whole (down to the legible floor): wider than the field,
    // the field would scroll its start out of sight.
    const auto field = (float) valueEditor.getHeight();
    // At H 90 with a 22-high field the cap is min(18, 18) = 18. It is never below 1.
    const auto tallest = std::max (1.0f, std::min (0.2f * H, field - 4.0f));
    // The width left for text after the indent, both borders and 4 spare pixels.
    const auto textRoom = (float) (valueEditor.getWidth() - valueEditor.getLeftIndent() - 2 * valueEditor.getBorder().getLeftAndRight()) - 4.0f;
    const auto height = TextFit::heightForOneLine (getLightFont(), valueEditor.getText(), textRoom, tallest);
    valueEditor.applyFontToAllText (getLightFont().withHeight (height));
}
