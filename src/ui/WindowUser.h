#pragma once

#include "app/Messenger.h"
#include "session/PresentationUser.h"

#include <functional>
#include <memory>

class DestinationChooser;
class QWidget;
class SaveNameAsker;

// The desktop program's answers to what the use cases ask of the user: a job runs under the
// modal progress dialog, save as asks with the save-name dialog and the destination folder
// browser (or the given ones, for tests), and replacing a stored presentation is a question.
class WindowUser final : public PresentationUser {
public:
    // The name dialog and the folder browser are the real ones when null.
    // Jobs and questions speak through messages (the session's, which outlive the user).
    WindowUser(QWidget& owner, const Messenger& messages, std::function<QString()> workingFolder,
               SaveNameAsker* nameAsker = nullptr, DestinationChooser* destinations = nullptr);
    ~WindowUser() override;

    bool RunJob(AppState mode, const JobFunction& job, const ItemsReady& ready = {}) override;
    bool AskSaveName(const QString& proposed, QString* name) override;
    bool ChooseDestination(QString* folder) override;
    bool MayReplace() override;

private:
    QWidget& m_owner;
    const Messenger& m_messages;
    SaveNameAsker* m_nameAsker;
    DestinationChooser* m_destinations;
    std::unique_ptr<SaveNameAsker> m_ownNameAsker;
    std::unique_ptr<DestinationChooser> m_ownDestinations;
};
