#pragma once

#include "KVVERONLY.h"

class MainDialog;
class Session;

// The dialogs the window opens: the slide-show settings, the options, help and the version;
// and the preview of the show.
class DialogCommands {
public:
    // openUrl opens the maker's web page from the version dialog and the user guide; the
    // desktop's browser when empty.
    DialogCommands(Session& session, MainDialog& window, UrlOpener openUrl = {})
        : m_session(session), m_window(window), m_openUrl(std::move(openUrl)) {}

    void PresentationSettings();
    void Options();
    // Opens the user guide in the language of the texts in the browser.
    void Help();
    void Version();
    void Preview();

private:
    Session& m_session;
    MainDialog& m_window;
    UrlOpener m_openUrl;
};
