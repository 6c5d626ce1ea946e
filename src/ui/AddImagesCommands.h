#pragma once

class CommandWindow;
class PresentationController;

// The add-images command: the user chooses photos, and the controller adds them next to the
// selected image (before it when Ctrl was held at OK) or makes a new presentation of them.
class AddImagesCommands {
public:
    AddImagesCommands(PresentationController& controller, CommandWindow& window)
        : m_controller(controller), m_window(window) {}

    void AddImages();

private:
    PresentationController& m_controller;
    CommandWindow& m_window;
};
