/*
 * Finds, describes and reopens a presentation that an ended copy of the program left in its
 * working folder. Both the summary and the reopening start with LeftPresentationFile, which first
 * puts files from WORK back, so that the images lie beside the .plf before they are looked for.
 * The journal note then decides the rest: which .plf is meant, whether a stored copy already holds
 * it all, and which path and state the session gets.
 */
#include "session/LeftPresentation.h"

#include "app/TextPaths.h"
#include "document/PresentationFile.h"
#include "document/StoredCopyCheck.h"
#include "session/PresentationJournal.h"
#include "session/Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

QString LeftPresentationFile(const QString& folder)
{
    const QDir work(JoinPath(folder, QStringLiteral("WORK")));
    for (const QString& name : work.entryList(QDir::Files | QDir::Hidden)) {
        const QString back = JoinPath(folder, name);
        // A rename would replace a file of the same name, so one that is already back in the
        // folder wins and its twin stays in WORK.
        if (!QFileInfo::exists(back))
            ::rename(QFile::encodeName(work.filePath(name)).constData(), QFile::encodeName(back).constData());
    }
    JournalNote note;
    if (ReadJournalNote(folder, &note)) {
        const QString named = JoinPath(folder, note.name + QStringLiteral(".plf"));
        if (QFileInfo(named).isFile())
            return named;
    }
    QDir dir(folder);
    dir.setNameFilters({QStringLiteral("*.plf")});
    dir.setFilter(QDir::Files | QDir::Hidden);
    // Sorted by time the newest comes first, which is why the first name is the one taken.
    dir.setSorting(QDir::Time);
    const QStringList names = dir.entryList();
    return names.isEmpty() ? QString() : dir.filePath(names.first());
}

LeftPresentationSummary SummariseLeftPresentation(const QString& folder)
{
    LeftPresentationSummary summary;
    const QString plf = LeftPresentationFile(folder);
    Presentation record;
    if (plf.isEmpty() || !ReadPresentationRecord(plf, record))
        return summary;
    summary.plf = plf;
    summary.images = int(FindStoredImages(record, folder).kept.size());
    summary.changed = QFileInfo(plf).lastModified();
    JournalNote note;
    if (ReadJournalNote(folder, &note)) {
        if (note.changed.isValid())
            summary.changed = note.changed.toLocalTime();
        // Killed after a save had finished, or never changed since it was opened: the stored
        // copy holds it all. Where the stick is gone by now, the note (written after the .plf)
        // saying it was saved as it is shown is taken for it; a stick that is there is compared.
        if (note.state == AppState::Saved && !QFileInfo::exists(note.storedPath) && note.written.isValid()
            && note.written >= QFileInfo(plf).lastModified())
            summary.alreadyStored = true;
        // Either path is enough, and once one copy matches the other is not compared.
        for (const QString& stored : {note.storing, note.storedPath}) {
            if (!summary.alreadyStored && !stored.isEmpty() && StoredCopyMatches(record, folder, stored))
                summary.alreadyStored = true;
        }
    }
    return summary;
}

OpenResult ReopenLeftPresentation(Session& session, const QString& folder, AppState* shownAs)
{
    Presentation& presentation = session.Document();
    const QString plf = LeftPresentationFile(folder);
    presentation.Reset();
    // A record that reads well but brings no image counts as unreadable too; the reset drops
    // whatever was read up to then.
    if (plf.isEmpty() || !ReadPresentationFile(plf, presentation, session.WorkingFolder(), session.Messages())
        || presentation.Count() == 0) {
        presentation.Reset();
        return OpenResult::Unreadable;
    }
    const QString name = QFileInfo(plf).completeBaseName();
    // Written before the session takes the name or a path, so a failure here leaves those as they
    // were.
    if (!WritePresentationFile(presentation, session.WorkingFolder(), name, session.Messages()))
        return OpenResult::Fatal;
    session.JournalName = name;
    JournalNote note;
    // A note that says Saved also leads to Modified: with a storedPath of /talks/A.plf the session
    // belongs to that file and to the folder /talks. Without a note or a stored path it becomes
    // Unsaved, with a path inside the working folder.
    if (ReadJournalNote(folder, &note) && note.state != AppState::Unsaved && !note.storedPath.isEmpty()) {
        session.PresentationPath = note.storedPath;
        session.PresentationFolder = FolderOfPath(note.storedPath);
        *shownAs = AppState::Modified;
        return OpenResult::Opened;
    }
    session.PresentationPath = JoinPath(session.WorkingFolder(), name + QStringLiteral(".plf"));
    session.PresentationFolder.clear();
    *shownAs = AppState::Unsaved;
    return OpenResult::Opened;
}
