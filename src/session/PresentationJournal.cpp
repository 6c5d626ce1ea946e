/*
 * Keeps a recovery copy of the presentation in the working folder: a .plf and an ini note that
 * describes it. The three recording functions differ only in what they pass to RecordShown, which
 * writes the .plf first and the note second. Session's JournalName remembers the .plf written
 * last, so that a change of name or ForgetJournal can remove it. ReadJournalNote needs only the
 * folder's path, no session.
 */
#include "session/PresentationJournal.h"

#include "app/MessageNumbers.h"
#include "app/ProfileFile.h"
#include "app/SafeFileWriter.h"
#include "app/TextPaths.h"
#include "document/PresentationFile.h"
#include "session/Session.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString Section = QStringLiteral("Journal");

QString NotePath(const QString& workingFolder)
{
    return JoinPath(JournalFolder(workingFolder), QStringLiteral("journal.ini"));
}

// The working .plf's name: the presentation's own, as opening and saving name it.
QString WorkingName(const Session& session)
{
    // "/a/Trip.plf" gives "Trip"; without a path the name comes from the session's texts, so it
    // depends on the language.
    const QString base = WithoutExtension(FileNameOfPath(session.PresentationPath));
    return base.isEmpty() ? session.Text(Msg::NewPresentationName) : base;
}

bool IsStored(AppState state)
{
    return state == AppState::Saved || state == AppState::Modified;
}

} // namespace

QString JournalFolder(const QString& workingFolder)
{
    return JoinPath(workingFolder, QStringLiteral("JOURNAL"));
}

namespace {

bool RecordShown(Session& session, const Presentation& shown, AppState state, const QString& name, const QString& storing)
{
    const QString folder = session.WorkingFolder();
    if (folder.isEmpty())
        return false;
    // Written before the note, so a failure here leaves the previous note and JournalName as they
    // were.
    if (!WriteFileSafely(JoinPath(folder, name + QStringLiteral(".plf")), PresentationFileBytes(shown)))
        return false;
    // Only a different name is removed: with the same one this would delete the .plf just written.
    if (!session.JournalName.isEmpty() && session.JournalName != name)
        QFile::remove(JoinPath(folder, session.JournalName + QStringLiteral(".plf")));
    session.JournalName = name;

    ProfileFile note;
    note.SetString(Section, QStringLiteral("Name"), name);
    note.SetString(Section, QStringLiteral("Stored"), IsStored(state) ? session.PresentationPath : QString());
    note.SetString(Section, QStringLiteral("Storing"), storing);
    // Stored as the enum's number, so reordering AppState changes what notes already on disk mean.
    note.SetString(Section, QStringLiteral("State"), QString::number(int(state)));
    note.SetString(Section, QStringLiteral("Changed"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    ::mkdir(QFile::encodeName(JournalFolder(folder)).constData(), S_IRWXU);
    // The result of mkdir is not checked, as the folder usually exists already; if it could not be
    // made, this write fails.
    return WriteFileSafely(NotePath(folder), note.ToBytes());
}

} // namespace

bool RecordJournal(Session& session, const QString& storing, AppState state)
{
    return RecordShown(session, session.Document(), state == AppState::Starting ? session.State() : state,
                  WorkingName(session), storing);
}

bool RecordJournalShowing(Session& session, const Presentation& shown, AppState state)
{
    return RecordShown(session, shown, state, WorkingName(session), QString());
}

bool RecordJournalOf(Session& session, const Presentation& shown, AppState state, const QString& name)
{
    return RecordShown(session, shown, state, name, QString());
}

void ForgetJournal(Session& session)
{
    const QString folder = session.WorkingFolder();
    if (folder.isEmpty())
        return;
    // The note goes first: rmdir removes only an empty folder, and a .plf left without a note is
    // not taken for a journal.
    QFile::remove(NotePath(folder));
    ::rmdir(QFile::encodeName(JournalFolder(folder)).constData());
    if (!session.JournalName.isEmpty())
        QFile::remove(JoinPath(folder, session.JournalName + QStringLiteral(".plf")));
    session.JournalName.clear();
}

bool ReadJournalNote(const QString& workingFolder, JournalNote* note)
{
    ProfileFile file(NotePath(workingFolder));
    if (!file.Load())
        return false;
    *note = JournalNote();
    note->name = file.ReadString(Section, QStringLiteral("Name"), QString());
    // The name is joined to a folder path later, so it must be a bare entry name. On this false,
    // note already holds the refused name.
    if (note->name.isEmpty() || !IsBareEntryName(note->name + QStringLiteral(".plf")))
        return false;
    note->storedPath = file.ReadString(Section, QStringLiteral("Stored"), QString());
    note->storing = file.ReadString(Section, QStringLiteral("Storing"), QString());
    const int state = file.ReadString(Section, QStringLiteral("State"), QString()).toInt();
    // Any other number, such as a job's state, becomes Unsaved, so the cast never makes a value
    // outside the enum.
    note->state = state == int(AppState::Saved) || state == int(AppState::Modified) ? AppState(state) : AppState::Unsaved;
    note->changed = QDateTime::fromString(file.ReadString(Section, QStringLiteral("Changed"), QString()), Qt::ISODateWithMs);
    note->written = QFileInfo(NotePath(workingFolder)).lastModified();
    return true;
}
