#pragma once

#include "ui/containers/ControlEditorEntry.h"

#include <vector>

// The editor's side of a parameter container: a right click asks it to open
// the control editor for the entries given. Message thread.
class UIContainerDelegate
{
public:
    virtual ~UIContainerDelegate() = default;
    virtual void showControlEditor (std::vector<ControlEditorEntry> entries) = 0;
};
