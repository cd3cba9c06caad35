// Two instances of one user (two tracks of one project), each with its editor: neither
// replaces what the other saved, or takes away the other's stars, without the user seeing it.

#include "tests/editor/shell/ShellTestDesign.h"

#include "tests/ui/GuiTestBench.h"
#include "editor/shell/Editor.h"
#include "presets/PresetTestSupport.h"
#include "presets/SettingsFile.h"

#include <gtest/gtest.h>

namespace
{
class SecondInstance : public gui::ProcessorGuiTest
{
protected:
    void SetUp() override
    {
        presettest::makerFolder().deleteRecursively();
        SettingsFile::defaultLocation().deleteFile();
        gui::ProcessorGuiTest::SetUp();
        other = std::make_unique<CobaltDriftProcessor>();
        editor = std::make_unique<Editor> (processor(), std::make_unique<shelltest::ShellTestDesign>(), std::make_unique<ContainerBuilder>());
        browser = editor->header->presetBrowser;
        browser->setVisible (true);
    }

    void TearDown() override
    {
        editor.reset();
        other.reset();
        gui::ProcessorGuiTest::TearDown();
        presettest::makerFolder().deleteRecursively();
        SettingsFile::defaultLocation().deleteFile();
    }

    std::unique_ptr<CobaltDriftProcessor> other; // the first instance, without an editor
    std::unique_ptr<Editor> editor;              // the second instance's, browser open
    PresetBrowser* browser = nullptr;
};

juce::String contentsOf (const juce::String& name)
{
    return presettest::userPresetFolder().getChildFile (name + ".cdprs").loadFileAsString();
}
} // namespace

// The other instance saved "Shared Name" after this one listed the folder, and the user copied
// another file in: saving under either name asks first and, until confirmed, changes nothing.
TEST_F (SecondInstance, ASaveOverAFileThisInstanceNeverListedAsksFirst)
{
    ASSERT_TRUE (other->presetManager->savePreset ("Shared Name", {}));
    const auto theirs = contentsOf ("Shared Name");
    ASSERT_TRUE (theirs.isNotEmpty());
    presettest::writeUserFile (presettest::userPresetFolder(), "Copied In.cdprs", presettest::presetText ({}, {}));
    const auto copied = contentsOf ("Copied In");

    for (const auto* name : { "Shared Name", "copied in" })
    {
        SCOPED_TRACE (name);
        browser->showSaveAsDialog();
        browser->saveAsDialog.setName (name);
        browser->saveAsDialog.save();

        EXPECT_TRUE (browser->confirmDialog.isVisible()) << "no question before replacing the file";
        EXPECT_TRUE (browser->saveAsDialog.isVisible());
        browser->confirmDialog.setVisible (false);
        browser->saveAsDialog.setVisible (false);
    }

    EXPECT_EQ (contentsOf ("Shared Name"), theirs);
    EXPECT_EQ (contentsOf ("Copied In"), copied);
}
