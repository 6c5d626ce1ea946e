#pragma once

class MainDialog;
class Session;

// Storing the presentation: overwrite save, save under a new name, and the offer to save that
// comes before anything would throw away unsaved changes.
class SaveCommands {
public:
    SaveCommands(Session& session, MainDialog& window) : m_session(session), m_window(window) {}

    void Save();
    void SaveAs();
    // Asked when the window closes; false keeps the window open.
    bool OfferToSaveOnClose();

private:
    Session& m_session;
    MainDialog& m_window;
};
