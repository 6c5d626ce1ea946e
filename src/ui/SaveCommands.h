#pragma once

class PresentationController;

// Storing the presentation: overwrite save and save under a new name. The offer to save before
// anything throws unsaved changes away is the controller's.
class SaveCommands {
public:
    explicit SaveCommands(PresentationController& controller) : m_controller(controller) {}

    // Overwrite save (32777): stores a changed presentation where it came from; a presentation
    // never saved goes to SaveAs.
    void Save();
    // Save under a new name (32803 and the save button): asks for a name and a folder and stores
    // the presentation in a folder of that name there.
    void SaveAs();

private:
    PresentationController& m_controller;
};
