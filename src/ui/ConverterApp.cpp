#include "ConverterApp.h"

#include "CloseRequest.h"
#include "FilesFromOutside.h"
#include "MainDialog.h"
#include "QtMessageSink.h"
#include "ScreenLanguage.h"
#include "FirstCopy.h"
#include "app/LanguageResources.h"
#include "app/JobMessage.h"
#include "app/MessageNumbers.h"
#include "app/Messages.h"

#include <QFileInfo>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>
#include <QTranslator>

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The office is warmed up once the window has drawn itself and settled.
constexpr int WarmOfficeDelayMs = 500;

// How long the window's thread has to end the program after a signal before it is ended as if
// killed (a logout waits longer, but the user should not).
constexpr unsigned EndBySignalSeconds = 2;

int g_signalPipe[2] = {-1, -1};
volatile sig_atomic_t g_windowUp = 0;

void OnSignal(int)
{
    // Only what is safe in a signal handler: wake the GUI thread, and once the window is up make
    // sure the process ends even when that thread is stuck (SIGALRM's default ends it). The
    // interrupted code may be about to read errno, so the write must leave it as it was.
    const int savedErrno = errno;
    if (g_windowUp)
        ::alarm(EndBySignalSeconds);
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
    errno = savedErrno;
}

// Whether the working folder holds work the user has not stored: the presentation's journal,
// of a presentation that is not saved as it is.
bool HoldsUnsavedWork(const Session& session)
{
    const AppState state = session.State();
    return !session.JournalName.isEmpty() && state != AppState::Saved && state != AppState::Empty;
}

} // namespace

ConverterApp::ConverterApp(int& argc, char** argv)
    : m_app(argc, argv)
{
    // The caption of a message box before the language pack is loaded: the program file's name.
    m_session.SetMessages(Messenger(m_messageSink, QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()));
    // Lets the desktop match the window to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.korvantaplex"));
    UseFontForTexts();
}

ConverterApp::~ConverterApp() = default;

void ConverterApp::UseScreenLanguage()
{
    InstallQtTranslation(m_qtTranslator, m_session);
    SpeakInBoxes(m_session, m_messageSink);
}

void ConverterApp::InstallSignalHandlers()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    ::fcntl(g_signalPipe[1], F_SETFL, O_NONBLOCK);
    m_signalNotifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &m_app);
    QObject::connect(m_signalNotifier, &QSocketNotifier::activated, &m_app, [this] {
        char buffer[16];
        [[maybe_unused]] const ssize_t drained = ::read(g_signalPipe[0], buffer, sizeof buffer);
        if (m_window)
            EndBySignal();
        RequestClose();
    });
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);

    QObject::connect(&m_app, &QGuiApplication::commitDataRequest, &m_app, [this](QSessionManager& manager) {
        if (!m_window || !m_window->isVisible())
            return;
        if (!manager.allowsInteraction() || !m_window->close())
            manager.cancel();
    });
}

void ConverterApp::EndBySignal()
{
    // Not through the window's close: that asks about unsaved changes, and a box or dialog open
    // now would go on with an answer nobody gave. The journal already holds what is shown.
    m_session.WarmUp().Stop();
    if (m_steps) {
        if (m_settingsLoaded && m_steps->saveSettings)
            m_steps->saveSettings();
        if (m_steps->unloadLanguageLibrary)
            m_steps->unloadLanguageLibrary();
        if (m_workingFolderCreated && !HoldsUnsavedWork(m_session) && m_steps->removeWorkingFolder)
            m_steps->removeWorkingFolder();
    }
    // Later copies must not find a window that is gone.
    m_firstCopy.reset();
    std::fflush(nullptr);
    ::_exit(0);
}

void ConverterApp::RequestClose()
{
    m_closeRequested = true;
    if (!m_window)
        return;   // closed as soon as the window is up
    // Never behind the back of a job or a message box: the job is cancelled, then the window closes.
    CloseWhenFree(m_window);
}

bool ConverterApp::StartUp(const StartupSteps& steps, const QString& instanceFolder, const QStringList& files)
{
    m_steps = &steps;
    m_firstCopy = std::make_unique<FirstCopy>(instanceFolder);
    if (!m_firstCopy->Acquire(files)) {
        // The first copy did not take what this one was started for, or no folder of the user's
        // own could be had: said in the user's language.
        if (!m_firstCopy->RefusedFolder().isEmpty()) {
            m_handOverFailed = true;
            if (steps.loadLanguageLibrary)
                steps.loadLanguageLibrary();
            UseScreenLanguage();
            m_session.Messages().Show({Msg::FolderInTheWay, {m_firstCopy->RefusedFolder()}});
            if (steps.unloadLanguageLibrary)
                steps.unloadLanguageLibrary();
        } else if (m_firstCopy->HandOverFailed()) {
            m_handOverFailed = true;
            if (steps.loadLanguageLibrary)
                steps.loadLanguageLibrary();
            UseScreenLanguage();
            m_session.Messages().Show(Msg::RunningCopyNotAnswering);
            if (steps.unloadLanguageLibrary)
                steps.unloadLanguageLibrary();
        }
        return false;
    }
    // Queued: the drop may run a job, which must not start inside the socket's own handler.
    QObject::connect(
        m_firstCopy.get(), &FirstCopy::FilesHandedOver, &m_app,
        [this](const QStringList& handed) { DropWhenFree(m_window ? m_window->DropTarget() : nullptr, handed, m_session.Messages()); }, Qt::QueuedConnection);
    m_instanceAcquired = true;
    InstallSignalHandlers();
    if (steps.loadLanguageLibrary)
        steps.loadLanguageLibrary();
    UseScreenLanguage();
    if (steps.loadSettings && !steps.loadSettings())
        return false;
    m_settingsLoaded = true;
    if (steps.createWorkingFolder && !steps.createWorkingFolder())
        return false;
    m_workingFolderCreated = true;
    if (steps.checkOfficeAvailable)
        steps.checkOfficeAvailable();

    MainDialog window(m_session);
    m_window = &window;
    m_firstCopy->PublishWindow(&window);
    if (steps.offerLeftWork)
        QTimer::singleShot(0, &window, [&window, &steps] { steps.offerLeftWork(window); });
    if (!files.isEmpty())
        QTimer::singleShot(0, &window, [this, &window, files] { DropWhenFree(window.DropTarget(), files, m_session.Messages()); });
    if (steps.warmOffice)
        QTimer::singleShot(WarmOfficeDelayMs, &window, [&steps] { steps.warmOffice(); });
    if (m_closeRequested)
        QMetaObject::invokeMethod(&window, &QWidget::close, Qt::QueuedConnection);
    g_windowUp = 1;
    window.exec();
    g_windowUp = 0;
    // An office still warming up for a conversion that will not come is ended now.
    m_session.WarmUp().Stop();
    m_firstCopy->WithdrawWindow();
    m_window = nullptr;
    return false;
}

void ConverterApp::ShutDown(const StartupSteps& steps)
{
    if (!m_instanceAcquired)
        return;
    if (m_settingsLoaded && steps.saveSettings)
        steps.saveSettings();
    if (steps.unloadLanguageLibrary)
        steps.unloadLanguageLibrary();
    if (m_workingFolderCreated && steps.removeWorkingFolder)
        steps.removeWorkingFolder();
}

int ConverterApp::Run(const StartupSteps& steps, const QString& instanceFolder, const QStringList& files)
{
    StartUp(steps, instanceFolder, files);
    ShutDown(steps);
    m_steps = nullptr;
    return m_handOverFailed ? 1 : 0;
}
