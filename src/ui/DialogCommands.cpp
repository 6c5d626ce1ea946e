#include "DialogCommands.h"

#include "KVOPONLY.h"
#include "KVPlistSet.h"
#include "MainDialog.h"
#include "SlideShowPreview.h"
#include "app/LanguageResources.h"
#include "app/Session.h"
#include "app/TextPaths.h"

#include <QScreen>

void DialogCommands::PresentationSettings()
{
    KVPlistSet dialog(m_session.Document(), m_session.State(), &m_window);
    dialog.exec();
    // Saved may have become Modified; the commands it allows stay the same.
    m_session.SetState(dialog.State());
}

void DialogCommands::Options()
{
    // The choice lives in the session's settings, which the next conversion reads and which
    // are written to the settings file at exit.
    KVOPONLY dialog(m_session.Settings(), &m_window);
    dialog.exec();
}

void DialogCommands::Help()
{
    // There is no help file; the item stays disabled in every state.
}

void DialogCommands::Version()
{
    KVVERONLY dialog(ProgramVersion(), LanguageLibraryVersion(), m_openUrl, &m_window);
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
