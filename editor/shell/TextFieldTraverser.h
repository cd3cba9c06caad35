#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Keyboard traversal inside the editor, offered only where it shows: Tab and Shift+Tab move
// between the text fields in sight, which draw their focus (frame and caret); buttons, lists
// and menus, which draw none, and fields covered by a dialog are left out, so Tab never leaves
// the keys somewhere unseen for a Return to press. Also picks a text field for a panel that is given the keys without wanting
// them itself. Message thread.
class TextFieldTraverser : public juce::ComponentTraverser
{
public:
    // root: the component whose text fields are traversed (the editor); not owned.
    explicit TextFieldTraverser (juce::Component& root);

    juce::Component* getDefaultComponent (juce::Component* parentComponent) override;
    juce::Component* getNextComponent (juce::Component* current) override;
    juce::Component* getPreviousComponent (juce::Component* current) override;
    std::vector<juce::Component*> getAllComponents (juce::Component* parentComponent) override;

private:
    juce::Component* step (juce::Component* current, int direction);

    juce::Component& root;
    juce::KeyboardFocusTraverser keyboardFocusable;
};
