#pragma once

#include "session/PresentationObserver.h"
#include "session/PresentationUser.h"

#include <functional>

// The user of a run nobody watches (kvpx make): a job runs at once on the calling thread with
// the report and status given here; save as takes the one name and folder it was given (asked
// again, it declines) and replaces a stored presentation as mayReplace says.
class UnattendedUser final : public PresentationUser {
public:
    explicit UnattendedUser(const WorkerStatusFlag& status) : m_status(status) {}

    JobReport report;   // what the next job reports through
    QString name;
    QString folder;
    std::function<bool()> mayReplace;

    bool RunJob(AppState, const JobFunction& job, const ItemsReady& ready = {}) override
    {
        JobReport withReady = report;
        if (ready)
            withReady.ready = ready;
        return job(withReady, m_status);
    }
    bool AskSaveName(const QString&, QString* chosen) override
    {
        if (m_named)
            return false;
        m_named = true;
        *chosen = name;
        return true;
    }
    bool ChooseDestination(QString* chosen) override
    {
        *chosen = folder;
        return true;
    }
    bool MayReplace() override { return mayReplace && mayReplace(); }

private:
    const WorkerStatusFlag& m_status;
    bool m_named = false;
};

// A presentation nobody sees: what the use cases tell a view goes nowhere.
class UnseenPresentation final : public PresentationObserver {
public:
    void StateChanged(AppState) override {}
    void TitleChanged(const QString&) override {}
    void CounterChanged() override {}
    void ImagesReplaced(StripPosition) override {}
    void ImagesChanged(StripPosition) override {}
    void StripChanged(StripPosition) override {}
    void ImagesCleared() override {}
    void SlidesMade(const QStringList&) override {}
    void FocusOnImages() override {}
    void BusyChanged(bool) override {}
    void CloseRequested() override {}
};
