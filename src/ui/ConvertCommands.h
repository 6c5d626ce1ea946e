#pragma once

class CommandWindow;
class PresentationController;

// The convert command: the user picks a slide deck and the controller converts it into a new,
// unsaved presentation.
class ConvertCommands {
public:
    ConvertCommands(PresentationController& controller, CommandWindow& window)
        : m_controller(controller), m_window(window) {}

    void Convert();

private:
    PresentationController& m_controller;
    CommandWindow& m_window;
};
