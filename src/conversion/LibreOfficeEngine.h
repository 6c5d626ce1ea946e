#pragma once

#include "app/TextTable.h"
#include "OfficeEngine.h"
#include "OfficeProcess.h"
#include "OfficeSandbox.h"
#include "PdfSlides.h"
#include "ResidentRenderWorker.h"
#include "SlideRanges.h"

#include <QString>

#include <memory>

class OfficeJobFolder;
class OfficeKitSlides;
class PooledProfile;
class SplitExport;

// Our render worker loads the office through its C API in the sandbox, opens the deck once and
// paints each slide at the size asked for (OfficeKitSlides). Where that cannot start (no worker,
// an office without the library), the office suite in headless mode turns the deck into a PDF
// in a private job folder and poppler draws each page. A PDF deck is read directly, without the office. A deck of more than a few
// slides whose count is known is exported by several offices at once, one range of slides each
// (see SplitExport): Open returns once the first range is made, and the later ranges' slides are
// waited for when they are asked for.
class LibreOfficeEngine final : public OfficeEngine {
public:
    // program: the office's start program (found on this machine when empty);
    // profileFolder: the office profile to use (the user's cache when empty).
    explicit LibreOfficeEngine(QString program = QString(), QString profileFolder = QString());
    ~LibreOfficeEngine() override;

    bool IsInstalled() override;
    QString VersionText() override;
    // Draws a tiny deck with the render worker; where it cannot start, runs as many offices as a
    // large deck would get, each on a tiny deck and with its own profile of the pool, at once.
    void WarmUp(const WorkerStatusFlag& status) override;
    void ExpectSlides(int count) override { m_expectedSlides = count; }
    void LeaveOutHidden(const QList<int>& hidden, bool known) override;
    OfficeStatus Open(const QString& deckPath, const WorkerStatusFlag& status) override;
    OfficeStatus WaitForSlide(int number) const override;
    bool IsSlideMade(int number) const override;
    int SlideCount() const override;
    QSizeF SlideSize(int number) const override;
    QImage ExportSlide(int number, const QSize& size) const override;
    void StopMaking() override;
    void Close() override;

    // When a run of the office is given up (tests use short limits). The version query, a quick
    // start of the office, gets a few seconds at most.
    void SetLimits(const OfficeProcess::Limits& limits) { m_limits = limits; }
    const OfficeProcess::Limits& Limits() const { return m_limits; }
    // The sandbox conversions run in (bwrap from PATH unless set). Where it cannot be made, the
    // office runs without it, guarded by its profile's settings alone.
    void SetSandbox(const OfficeSandbox& sandbox) { m_sandbox = sandbox; }
    // The texts the engine's lines in the log are said in (the program's own unless set).
    void SetTexts(std::shared_ptr<const TextTable> texts) { m_texts = std::move(texts); }
    // How many offices export one deck at once; 0: as many as this machine's cores and memory
    // allow.
    void SetOfficeCount(int offices) { m_officeCount = offices; }
    // The session's worker to use for office decks while it is free (see ResidentRenderWorker);
    // without one, or while it serves another deck, each deck gets a worker of its own.
    void SetResidentWorker(std::shared_ptr<ResidentRenderWorker> resident) { m_resident = std::move(resident); }
    // Whether the render worker is tried first (it is unless turned off here).
    void SetUseRenderWorker(bool use) { m_useKit = use; }
    // Whether the deck open now is painted by a render worker (the office's or the PDF one).
    bool PaintsWithRenderWorker() const { return Kit() != nullptr; }

    // The office's start program on this machine, or empty.
    static QString FindProgram();
    // The version text read from the installation beside program, without starting it.
    static QString ReadInstalledVersion(const QString& program);

private:
    // range: the slides to export, all of them when it runs from 1 to the end; stop: a second
    // reason to end the office at once, besides status.
    OfficeProcess::Limits ExportLimits(const SlideRange& range) const;
    OfficeStatus ConvertToPdf(const QString& deckPath, const SlideRange& range, const WorkerStatusFlag& status,
                              const WorkerStatusFlag* stop, QByteArray* pdf);
    // Ok, or why the render worker could not open the deck: CannotStart and Crashed leave it to
    // the office's PDF export.
    OfficeStatus OpenWithKit(const QString& deckPath, const WorkerStatusFlag& status);
    // The same for a PDF deck with the PDF worker (CannotStart where it is not there).
    OfficeStatus OpenPdfWithWorker(const QString& deckPath, const WorkerStatusFlag& status);
    // The job folder of a worker with the deck's copy in it (*input).
    OfficeStatus PrepareWorkerJob(const QString& deckPath, QString* input);
    OfficeStatus StartWorker(const QString& input, const QString& worker, const QStringList& arguments,
                             const QStringList& writable, const WorkerStatusFlag& status);
    void CloseKit();
    // The pages of the deck open on a worker that are slides made (hidden ones left out if asked).
    void KeepPages(int pages);
    OfficeStatus OpenSplit(const QString& deckPath, const QList<SlideRange>& ranges, int expectedPages,
                           const WorkerStatusFlag& status);

    QString m_program;
    QString m_profileFolder;
    OfficeProcess::Limits m_limits;
    OfficeSandbox m_sandbox = OfficeSandbox::Default();
    std::shared_ptr<const TextTable> m_texts = TextTable::BuiltIn();
    int m_officeCount = 0;
    int m_expectedSlides = -1;
    bool m_exportHidden = true;
    QList<int> m_hidden;        // when !m_exportHidden: the slides left out, as the deck tells
    bool m_hiddenKnown = true;
    PdfSlides m_slides;
    bool m_useKit = true;
    std::unique_ptr<OfficeJobFolder> m_kitJob;
    std::unique_ptr<PooledProfile> m_kitProfile;
    std::unique_ptr<OfficeKitSlides> m_kit;
    std::shared_ptr<ResidentRenderWorker> m_resident;
    std::unique_ptr<ResidentRenderWorker::Lease> m_lease;
    // The slides of the deck open on a render worker (the session's or one of its own), or null.
    OfficeKitSlides* Kit() const;
    QList<int> m_kitPages;   // the slides made, as the deck's page numbers
    std::unique_ptr<SplitExport> m_split;
};
