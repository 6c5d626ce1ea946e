#pragma once

#include "MainDialog.h"
#include "QtMessageSink.h"
#include "StartupSteps.h"
#include "session/Session.h"

#include <QApplication>
#include <QPointer>
#include <QTranslator>

#include <memory>

class QSocketNotifier;
class FirstCopy;

// The desktop program: start-up in its fixed order, the main window as the only loop, then
// shutdown. A second copy hands over to the first (its files too) and ends without touching
// anything. The session's quit request closes the window the way its close button does, so the
// settings are written and the working folder removed; a job in progress is cancelled first
// (CloseWhenFree). SIGTERM, SIGINT and SIGHUP (a logout, a shutdown) end the program at once,
// whatever box or dialog is open and without a question: the settings are written, and the
// working folder is removed only when it holds nothing unsaved; otherwise its journal is kept
// and offered back at the next start. Should the window's thread not come to it within 2 s,
// the program ends all the same, as if killed.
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
    // A signal came once the window is up: ends the process now (see above).
    [[noreturn]] void EndBySignal();

    QApplication m_app;
    QTranslator m_qtTranslator;   // Qt's own texts; freed before the application
    QtMessageSink m_messageSink;   // the session's messages: freed after it
    Session m_session;
    std::unique_ptr<FirstCopy> m_firstCopy;
    QPointer<MainDialog> m_window;
    QSocketNotifier* m_signalNotifier = nullptr;
    const StartupSteps* m_steps = nullptr;   // while StartUp and ShutDown run
    bool m_instanceAcquired = false;   // this copy is the one that runs: ShutDown has work to do
    bool m_settingsLoaded = false;
    bool m_workingFolderCreated = false;
    bool m_closeRequested = false;
    bool m_handOverFailed = false;   // a later copy could not reach the first: exit status 1
};
