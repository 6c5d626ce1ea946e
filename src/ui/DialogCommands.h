#pragma once

#include "KVVERONLY.h"

class PresentationController;
class QWidget;
class Session;

// The dialogs the window opens: the slide-show settings, the options, help and the version;
// and the preview of the show.
class DialogCommands {
public:
    // openUrl opens the maker's web page from the version dialog and the user guide; the
    // desktop's browser when empty.
    // window owns the dialogs; the preview shows on its screen, under its title.
    DialogCommands(PresentationController& controller, QWidget& window, UrlOpener openUrl = {});

    void PresentationSettings();
    void Options();
    // Opens the user guide in the language of the texts in the browser.
    void Help();
    void Version();
    void Preview();

private:
    PresentationController& m_controller;
    Session& m_session;
    QWidget& m_window;
    UrlOpener m_openUrl;
};
