#pragma once

#include "app/Job.h"
#include "session/AppState.h"

#include <QString>
#include <QStringList>

#include <functional>

// What PresentationController's use cases ask of the person using the program, besides the
// questions that go through the session's messages: the window answers with its dialogs, kvpx with its
// options and a progress line, a test with a script.
class PresentationUser {
public:
    using ItemsReady = std::function<void(const QStringList& names)>;

    virtual ~PresentationUser() = default;

    // Runs job in mode (Converting, AddingImages, Saving, SavingAs) where its progress shows and
    // returns once it has ended: true when it succeeded or was cancelled, false when it failed.
    // ready, when given, is told on the caller's thread what the job has made so far.
    virtual bool RunJob(AppState mode, const JobFunction& job, const ItemsReady& ready = {}) = 0;
    // The name to save under, starting from proposed; false when the user declined.
    virtual bool AskSaveName(const QString& proposed, QString* name) = 0;
    // The folder to save in; false when the user declined.
    virtual bool ChooseDestination(QString* folder) = 0;
    // The chosen folder holds a presentation already: may it be replaced?
    virtual bool MayReplace() = 0;
};
