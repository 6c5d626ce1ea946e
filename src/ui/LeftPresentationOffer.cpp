/*
 * Walks through the working folders left by earlier runs, offers the presentation in each and
 * removes the folder afterwards.
 */
#include "LeftPresentationOffer.h"

#include "MainDialog.h"
#include "ThumbnailOperations.h"
#include "app/MessageFormat.h"
#include "app/MessageNumbers.h"
#include "app/Messages.h"
#include "session/Session.h"
#include "app/StringTable.h"
#include "app/WorkingFolder.h"
#include "session/LeftPresentation.h"

#include <QFileInfo>

void OfferLeftPresentations(Session& session, MainDialog& window, const QStringList& folders)
{
    for (const QString& folder : folders) {
        // Read again for each folder, because the one before may have been opened.
        if (session.State() != AppState::Empty)
            return;
        const QString plf = LeftPresentationFile(folder);
        if (!plf.isEmpty()
            && ShowText(FormatMessageText(LoadText(Msg::OfferLeftPresentation), {QFileInfo(plf).fileName()}),
                        MessageStyles::QuestionYesNo)
                   == IDYES) {
            // A fatal result returns before the removal below, so that folder stays. An unreadable
            // one falls through and is removed.
            switch (ReopenLeftPresentation(session, folder)) {
            case OpenResult::Fatal:
                window.RequestClose();
                return;
            case OpenResult::Unreadable:
                break;
            case OpenResult::Opened:
                window.UpdateTitle(session.PresentationPath);
                // The strip is reloaded and its first image selected before the counter and the
                // commands are updated, since both read the selection.
                window.Thumbnails().ReloadThumbnails(0);
                window.Thumbnails().SelectThumbnail(0);
                window.UpdateCounter();
                window.CommandState(AppState::Unsaved);
                break;
            }
        }
        // Also reached without a question when the folder holds no presentation file.
        RemoveLeftWorkingFolder(folder);
    }
}
