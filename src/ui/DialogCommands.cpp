#include "DialogCommands.h"

#include "KVOPONLY.h"
#include "KVPlistSet.h"
#include "SlideShowPreview.h"
#include "DesktopOpener.h"
#include "UserGuide.h"
#include "app/JobMessage.h"
#include "app/MessageNumbers.h"
#include "app/Messages.h"
#include "app/LanguageResources.h"
#include "session/PresentationController.h"
#include "session/Session.h"
#include "app/TextPaths.h"

#include <QCoreApplication>
#include <QScreen>
#include <QUrl>

DialogCommands::DialogCommands(PresentationController& controller, QWidget& window, UrlOpener openUrl)
    : m_controller(controller)
    , m_session(controller.CurrentSession())
    , m_window(window)
    , m_openUrl(std::move(openUrl))
{
}

void DialogCommands::PresentationSettings()
{
    KVPlistSet dialog(m_session.Texts(), m_session.Document().Settings(), &m_window);
    if (dialog.exec() == QDialog::Accepted)
        m_controller.ChangeSlideShow(dialog.Choice());
}

void DialogCommands::Options()
{
    // The choice lives in the session's settings, which the next conversion reads and which
    // are written to the settings file at exit.
    KVOPONLY dialog(m_session.Texts(), ConversionOptionsOf(m_session.Settings()), &m_window);
    if (dialog.exec() == QDialog::Accepted)
        ApplyConversionOptions(m_session.Settings(), dialog.Choice());
}

void DialogCommands::Help()
{
    const QString guide = UserGuidePath(m_session.LanguageOfTexts(), QCoreApplication::applicationDirPath());
    if (guide.isEmpty()) {
        m_session.Messages().Show(Msg::GuideMissing);
        return;
    }
    const QUrl url = QUrl::fromLocalFile(guide);
    const bool opened = m_openUrl ? m_openUrl(url) : OpenOnDesktop(url);
    if (!opened)
        m_session.Messages().Show({Msg::GuideNotOpened, {guide}});
}

void DialogCommands::Version()
{
    KVVERONLY dialog(ProgramVersion(), m_session.Pack() ? m_session.Pack()->Version() : QString(), m_session.Messages(), m_openUrl, &m_window);
    dialog.exec();
}

void DialogCommands::Preview()
{
    const Presentation& presentation = m_session.Document();
    if (presentation.Count() == 0)
        return;
    QStringList paths;
    for (const ImageEntry& entry : presentation.Entries())
        paths << JoinPath(m_session.WorkingFolder(), entry.FileName);
    // Its own top-level window on the window's screen; the presentation cannot change under it.
    auto* preview = new SlideShowPreview(paths, presentation.Settings());
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setWindowModality(Qt::ApplicationModal);
    preview->setWindowTitle(m_window.windowTitle());
    // The screen's whole area also where no window manager turns full-screen requests into one.
    preview->setScreen(m_window.screen());
    preview->setGeometry(m_window.screen()->geometry());
    preview->showFullScreen();
}
