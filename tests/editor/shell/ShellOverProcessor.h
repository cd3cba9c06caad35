#pragma once

#include "tests/editor/shell/ShellTestDesign.h"

#include "tests/ui/GuiTestBench.h"
#include "editor/shell/Editor.h"
#include "presets/PresetTestSupport.h"
#include "presets/SettingsFile.h"

#include <memory>

namespace shelltest
{
// The shell over the real processor once its preset library has read the categories, with the
// library's user folder and the settings file emptied before and after.
class ShellOverProcessor : public gui::ProcessorGuiTest
{
protected:
    void SetUp() override
    {
        presettest::makerFolder().deleteRecursively();
        SettingsFile::defaultLocation().deleteFile();
        gui::ProcessorGuiTest::SetUp();
        processor().presetManager->waitForCategoryScan (5000);
        editor = std::make_unique<Editor> (processor(), std::make_unique<ShellTestDesign>(), std::make_unique<ContainerBuilder>());
    }

    void TearDown() override
    {
        editor.reset();
        gui::ProcessorGuiTest::TearDown();
        presettest::makerFolder().deleteRecursively();
        SettingsFile::defaultLocation().deleteFile();
    }

    std::unique_ptr<Editor> editor;
};
} // namespace shelltest
