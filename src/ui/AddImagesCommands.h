#pragma once

#include <QStringList>

class MainDialog;
class Session;

// Bringing photos and decks into the presentation: the add-images command and files dropped on
// the strip's drop target.
class AddImagesCommands {
public:
    AddImagesCommands(Session& session, MainDialog& window) : m_session(session), m_window(window) {}

    void AddImages();
    // Local files in the order the drop gave them; ctrlHeld: Ctrl was down at the drop.
    void FilesDropped(const QStringList& paths, bool ctrlHeld);

private:
    Session& m_session;
    MainDialog& m_window;
};
