#pragma once

class CommandWindow;
class PresentationController;

// The open command (32776): offers to save, asks for a .plf file and has the controller open it.
class OpenCommands {
public:
    OpenCommands(PresentationController& controller, CommandWindow& window)
        : m_controller(controller), m_window(window) {}

    void Open();

private:
    PresentationController& m_controller;
    CommandWindow& m_window;
};
