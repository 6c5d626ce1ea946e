/*
 * Recovers work from a working folder left behind: the newest .plf there is found, read into the
 * session and written again into the session's own working folder. Files in WORK are moved back
 * first, because the search and the reader look in the folder itself.
 */
#include "session/LeftPresentation.h"

#include "session/Session.h"
#include "app/TextPaths.h"
#include "document/PresentationFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

QString LeftPresentationFile(const QString& folder)
{
    const QDir work(JoinPath(folder, QStringLiteral("WORK")));
    for (const QString& name : work.entryList(QDir::Files | QDir::Hidden)) {
        const QString back = JoinPath(folder, name);
        if (!QFileInfo::exists(back))
            ::rename(QFile::encodeName(work.filePath(name)).constData(), QFile::encodeName(back).constData());
    }
    QDir dir(folder);
    dir.setNameFilters({QStringLiteral("*.plf")});
    dir.setFilter(QDir::Files | QDir::Hidden);
    // QDir::Time puts the newest file first, so names.first() is the .plf written last.
    dir.setSorting(QDir::Time);
    const QStringList names = dir.entryList();
    return names.isEmpty() ? QString() : dir.filePath(names.first());
}

OpenResult ReopenLeftPresentation(Session& session, const QString& folder)
{
    Presentation& presentation = session.Document();
    const QString plf = LeftPresentationFile(folder);
    presentation.Reset();
    if (plf.isEmpty() || !ReadPresentationFile(plf, presentation, session.WorkingFolder())
        || presentation.Count() == 0) {
        // A read that fails midway may already have stored images, and an Empty session must hold
        // none.
        presentation.Reset();
        session.SetState(AppState::Empty);
        return OpenResult::Unreadable;
    }
    const QString name = QFileInfo(plf).completeBaseName();
    if (!WritePresentationFile(presentation, session.WorkingFolder(), name)) {
        session.SetState(AppState::Empty);
        return OpenResult::Fatal;
    }
    session.PresentationPath = JoinPath(session.WorkingFolder(), name + QStringLiteral(".plf"));
    session.PresentationFolder.clear();
    // Unsaved makes a later Save go through SaveAs, so the path set above serves only to propose a
    // name.
    session.SetState(AppState::Unsaved);
    return OpenResult::Opened;
}
