#pragma once

#include <QStringList>

class AddImagesCommands;
class ConvertCommands;
class MainDialog;
class Session;

// Files dropped from the file manager on the strip: the window comes to the front, the files
// are sorted out by kind and name, and ChooseDropOutcome decides whether a stored presentation
// is opened, a deck is converted, the images are added, or the strip only takes the focus.
class DropCommands {
public:
    DropCommands(Session& session, MainDialog& window, ConvertCommands& convert, AddImagesCommands& addImages)
        : m_session(session), m_window(window), m_convert(convert), m_addImages(addImages)
    {
    }

    // Local files in the order the drop gave them; ctrlHeld: Ctrl was down at the drop.
    void FilesDropped(const QStringList& paths, bool ctrlHeld);

private:
    Session& m_session;
    MainDialog& m_window;
    ConvertCommands& m_convert;
    AddImagesCommands& m_addImages;
};
