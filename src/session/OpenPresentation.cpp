#include "session/OpenPresentation.h"

#include "app/MessageNumbers.h"
#include "app/Messages.h"
#include "session/Session.h"
#include "app/TextPaths.h"
#include "document/PresentationFile.h"

#include <QFileInfo>

OpenResult LoadPresentation(Session& session, const QString& path)
{
    const QFileInfo file(path);
    session.PresentationPath = file.absoluteFilePath();
    session.PresentationFolder = file.absolutePath();

    Presentation& presentation = session.Document();
    if (!ReadPresentationFile(session.PresentationPath, presentation, session.WorkingFolder(), session.Messages())) {
        session.Messages().Show(Msg::PresentationUnreadable);
        // Nothing the reader stored before it stopped may stay.
        presentation.Reset();
        return OpenResult::Unreadable;
    }

    // The working copy mirrors the presentation under its working names: "Talk.plf" for Talk.plf.
    if (!WritePresentationFile(presentation, session.WorkingFolder(), WithoutExtension(file.fileName()), session.Messages()))
        return OpenResult::Fatal;
    return OpenResult::Opened;
}
