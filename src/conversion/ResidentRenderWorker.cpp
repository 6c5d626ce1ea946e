/*
 * Keeps one office worker loaded and lends it to one deck at a time. OpenDeck takes m_busy, starts
 * the worker if it is not idle, copies the deck into the job folder and opens the copy. The lock
 * then moves into the Lease, so m_busy stays held until the Lease ends and has closed the
 * document. Start takes the same lock and waits for it, where OpenDeck gives up at once.
 */
#include "ResidentRenderWorker.h"

#include "OfficeJobFolder.h"
#include "OfficeProfile.h"
#include "OfficeProfilePool.h"
#include "RenderWorkerProgram.h"
#include "SvgLinkGuard.h"

#include <QDir>
#include <QFile>
#include <QUrl>

ResidentRenderWorker::ResidentRenderWorker(QString office, QString profileBase)
    : m_office(std::move(office))
    , m_profileBase(std::move(profileBase))
{
    m_limits.memoryBytes = OfficeSandbox::MemoryLimit();
}

ResidentRenderWorker::~ResidentRenderWorker()
{
    // Waits for a living lease, whose destructor still uses m_slides.
    std::lock_guard lock(m_busy);
    m_slides.Close();
}

OfficeStatus ResidentRenderWorker::Start(const WorkerStatusFlag* status)
{
    std::lock_guard lock(m_busy);
    return StartLocked(status);
}

OfficeStatus ResidentRenderWorker::StartLocked(const WorkerStatusFlag* status)
{
    if (m_slides.IsIdle())
        return OfficeStatus::Ok;
    const QString worker = RenderWorkerProgram(kOfficeRenderWorker);
    const QString programFolder = OfficeKitProgramFolder(m_office);
    if (worker.isEmpty() || programFolder.isEmpty())
        return OfficeStatus::CannotStart;
    // The job folder and the profile outlive a worker that died: a restart makes new ones only
    // when they are no longer valid.
    if (!m_job || !m_job->IsValid()) {
        m_job = std::make_unique<OfficeJobFolder>(QDir::tempPath());
        if (!m_job->IsValid())
            return OfficeStatus::TempUnwritable;
    }
    if (!m_profile || !m_profile->IsValid()) {
        m_profile = std::make_unique<PooledProfile>(m_profileBase);
        if (!m_profile->IsValid())
            return OfficeStatus::CannotStart;
    }
    OfficeKitSlides::Setup setup;
    setup.worker = worker;
    setup.arguments = {QStringLiteral("office"), programFolder,
                       QUrl::fromLocalFile(m_profile->Folder()).toString(QUrl::FullyEncoded)};
    setup.jobFolder = m_job->Path();
    setup.writable = {m_profile->Folder()};
    // Sandbox and limits are read here only, so a change reaches a running worker at its next
    // start.
    setup.sandbox = m_sandbox;
    setup.limits = m_limits;
    return m_slides.Start(setup, status);
}

std::unique_ptr<ResidentRenderWorker::Lease> ResidentRenderWorker::OpenDeck(const QString& deck, const QString& suffix,
                                                                            const WorkerStatusFlag& cancel,
                                                                            OfficeStatus* status)
{
    std::unique_lock lock(m_busy, std::try_to_lock);
    if (!lock.owns_lock()) {
        *status = OfficeStatus::Ok;
        return nullptr;
    }
    *status = StartLocked(&cancel);
    if (*status != OfficeStatus::Ok)
        return nullptr;
    // Each deck's copy under a name of its own in the worker's folder, as for a worker of its own.
    const QString copy = QDir(m_job->Path()).filePath(QStringLiteral("in/deck-%1.%2").arg(++m_decks).arg(suffix));
    int error = 0;
    if (!CopyDeckWithoutSvgLinks(deck, copy, &error)) {
        // A failed copy may have left part of a file behind.
        QFile::remove(copy);
        *status = OfficeStatus::Refused;
        return nullptr;
    }
    *status = m_slides.OpenDocument(copy, cancel);
    if (*status != OfficeStatus::Ok) {
        QFile::remove(copy);
        // A worker that died on the deck (cancelled, crashed) is started again for the next.
        if (!m_slides.IsIdle())
            m_slides.Close();
        return nullptr;
    }
    return std::unique_ptr<Lease>(new Lease(*this, std::move(lock), copy));
}

ResidentRenderWorker::Lease::Lease(ResidentRenderWorker& owner, std::unique_lock<std::mutex> lock, QString copy)
    : m_owner(owner)
    , m_lock(std::move(lock))
    , m_copy(std::move(copy))
{
}

ResidentRenderWorker::Lease::~Lease()
{
    // The body runs before m_lock is released, so the next deck cannot get in until the document
    // is closed and the copy gone.
    m_owner.m_slides.CloseDocument();
    if (!m_owner.m_slides.IsIdle())
        m_owner.m_slides.Close();
    QFile::remove(m_copy);
}
