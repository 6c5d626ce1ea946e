#pragma once

#include "MainDialog.h"
#include "StartupSteps.h"
#include "session/Session.h"

#include <QApplication>
#include <QPointer>
#include <QTranslator>

#include <memory>

class QSocketNotifier;
class SingleInstance;

// The desktop program: start-up in its fixed order, the main window as the only loop, then
// shutdown. A second copy hands over to the first (its files too) and ends without touching
// anything. SIGTERM, SIGINT, SIGHUP and the session's quit request close the window the way its
// close button does, so the settings are written and the working folder removed; a job in
// progress is cancelled first (CloseWhenFree).
class ConverterApp final {
public:
    ConverterApp(int& argc, char** argv);
    ~ConverterApp();

    // instanceFolder holds the single-copy lock and socket (the user's runtime folder if empty).
    // files, from the command line, are taken as a drop on the window once it is up, or handed
    // to the copy that runs already.
    int Run(const StartupSteps& steps, const QString& instanceFolder = QString(), const QStringList& files = {});

    QApplication& Application() { return m_app; }
    // The run's session: built before the window, freed after it (and before the application).
    Session& CurrentSession() { return m_session; }
    MainDialog* Window() const { return m_window; }

private:
    bool StartUp(const StartupSteps& steps, const QString& instanceFolder, const QStringList& files);
    void ShutDown(const StartupSteps& steps);
    void InstallSignalHandlers();
    // Qt's own texts and the message boxes' caption follow the language pack just loaded.
    void UseScreenLanguage();
    void RequestClose();

    QApplication m_app;
    QTranslator m_qtTranslator;   // Qt's own texts; freed before the application
    Session m_session;
    std::unique_ptr<SingleInstance> m_instance;
    QPointer<MainDialog> m_window;
    QSocketNotifier* m_signalNotifier = nullptr;
    bool m_settingsLoaded = false;
    bool m_workingFolderCreated = false;
    bool m_closeRequested = false;
    bool m_handOverFailed = false;   // a later copy could not reach the first: exit status 1
};
