#include "LibreOfficeEngine.h"

#include "OfficeJobFolder.h"
#include "OfficeKitSlides.h"
#include "OfficeLaunch.h"
#include "OfficeProfile.h"
#include "OfficeProfilePool.h"
#include "PictureLinks.h"
#include "RenderWorkerProgram.h"
#include "SplitExport.h"
#include "SvgLinkGuard.h"
#include "app/MessageNumbers.h"
#include "app/TextTable.h"
#include "app/InputFile.h"
#include "app/SafeFileWriter.h"
#include "app/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QLoggingCategory>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <thread>
#include <vector>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcEngine, "kv.office", QtWarningMsg)

// The export path is slower but works with any office: the log says once why it is taken.
void SayExportPathOnce(const TextTable& texts)
{
    static std::once_flag said;
    std::call_once(said, [&texts] { qCWarning(lcEngine).noquote() << texts.Text(Msg::SlidesThroughExport); });
}

const QString kFallbackProgram = QStringLiteral("/usr/lib/libreoffice/program/soffice");

// Hidden slides are slides of the deck too, unless the user leaves them out. A range of pages is
// in slide numbers, hidden slides counted either way.
QString PdfFilter(const SlideRange& range, bool exportHidden)
{
    QString filter = QStringLiteral(
        "pdf:impress_pdf_Export:{\"ExportHiddenSlides\":{\"type\":\"boolean\",\"value\":\"%1\"}")
        .arg(exportHidden ? QStringLiteral("true") : QStringLiteral("false"));
    if (range.first > 1 || !range.ToTheEnd())
        filter += QStringLiteral(",\"PageRange\":{\"type\":\"string\",\"value\":\"%1\"}").arg(range.PageRange());
    return filter + QLatin1Char('}');
}

// The office's presentation module signs the PDFs it makes with this creator.
const QString kPresentationCreator = QStringLiteral("Impress");

// The deck's own extension tells the office which filter to try first; anything unusual is
// replaced, since the name is ours and never the user's.
QString InputSuffix(const QString& deckPath)
{
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9]{1,8}$"));
    const QString suffix = QFileInfo(deckPath).suffix().toLower();
    return plain.match(suffix).hasMatch() ? suffix : QStringLiteral("ppt");
}

// The installation's main registry file is some 5 MB.
constexpr qint64 kMaxRegistryBytes = 64 * 1024 * 1024;

// A PDF is read whole for the renderer; one larger than this is not a deck anyone projects.
constexpr qint64 kMaxPdfDeckBytes = qint64(1) << 30;

// A temporary folder with less room than this after a failed conversion is the reason for it.
constexpr qint64 kRoomToConvert = 16 * 1024 * 1024;

// Why a file or folder could not be made in the temporary folder, from its errno.
OfficeStatus TemporaryFolderStatus(int error)
{
    if (IsNoRoom(error))
        return OfficeStatus::TempFull;
    // Not allowed to write there, whether the medium is read-only or the folder is not ours.
    if (SystemErrorNumber(error) == ErrorWriteProtect || error == EACCES || error == EPERM)
        return OfficeStatus::TempUnwritable;
    return OfficeStatus::CannotStart;
}

qint64 RoomIn(const QString& folder)
{
    struct statvfs medium {};
    if (::statvfs(QFile::encodeName(folder).constData(), &medium) != 0)
        return 0;
    return qint64(medium.f_bavail) * qint64(medium.f_frsize);
}

bool StartsAsPdf(const QString& path)
{
    const int fd = OpenInputFile(path);
    if (fd < 0)
        return false;
    QByteArray head;
    const InputRead read = ReadInputStart(fd, PdfSlides::HeaderWindow, &head);
    const bool pdf = read == InputRead::Ok && PdfSlides::HasPdfHeader(head);
    ::close(fd);
    return pdf;
}

} // namespace

LibreOfficeEngine::LibreOfficeEngine(QString program, QString profileFolder)
    : m_program(program.isEmpty() ? FindProgram() : std::move(program))
    , m_profileFolder(profileFolder.isEmpty() ? OfficeProfile::DefaultFolder() : std::move(profileFolder))
{
    m_limits.memoryBytes = OfficeSandbox::MemoryLimit();
}

LibreOfficeEngine::~LibreOfficeEngine()
{
    Close();
}

QString LibreOfficeEngine::FindProgram()
{
    QString found = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (found.isEmpty() && QFileInfo(kFallbackProgram).isExecutable())
        found = kFallbackProgram;
    return found;
}

QString LibreOfficeEngine::ReadInstalledVersion(const QString& program)
{
    // Reading the installation's registry takes milliseconds; asking the office takes a start.
    const QString programFolder = QFileInfo(QFileInfo(program).canonicalFilePath()).absolutePath();
    QByteArray data;
    if (ReadInputFile(QDir(programFolder).filePath(QStringLiteral("../share/registry/main.xcd")), kMaxRegistryBytes,
                      &data) == InputRead::Ok) {
        static const QRegularExpression about(QStringLiteral(
            "oor:name=\"ooSetupVersionAboutBox\">\\s*<value>([0-9][0-9.]*)</value>"));
        const QRegularExpressionMatch match = about.match(QString::fromUtf8(data));
        if (match.hasMatch())
            return match.captured(1);
    }
    return QString();
}

bool LibreOfficeEngine::IsInstalled()
{
    return !m_program.isEmpty() && QFileInfo(m_program).isExecutable();
}

QString LibreOfficeEngine::VersionText()
{
    if (!IsInstalled())
        return QString();
    const QString fromRegistry = ReadInstalledVersion(m_program);
    if (!fromRegistry.isEmpty())
        return fromRegistry;
    // "LibreOffice 7.4.7.2 40(Build:2)": the second word. It takes a start of the office, which
    // must not hold up the program's start for long nor leave anything running.
    OfficeProcess::Limits limits = m_limits;
    limits.idleMs = std::min<qint64>(limits.idleMs, 5000);
    limits.ceilingMs = std::min<qint64>(limits.ceilingMs, 10000);
    limits.killGraceMs = std::min(limits.killGraceMs, 1000);
    const WorkerStatusFlag running(WorkerStatus::Running);
    const OfficeProcess::Result run = OfficeProcess::Run(m_program, {QStringLiteral("--version")},
                                                         QProcessEnvironment::systemEnvironment(), QString(),
                                                         limits, running, true);
    if (run.outcome != OfficeProcess::Outcome::Finished)
        return QString();
    const QStringList words = QString::fromUtf8(run.standardOutput).simplified().split(QLatin1Char(' '));
    return words.size() >= 2 ? words.at(1) : QString();
}

OfficeStatus LibreOfficeEngine::Open(const QString& deckPath, const WorkerStatusFlag& status)
{
    Close();
    // The deck may have become a pipe or a device since it was chosen: never wait on one.
    const QFileInfo deck(deckPath);
    if (!IsInputFile(deckPath) || !deck.isReadable())
        return OfficeStatus::Refused;

    QByteArray pdf;
    QString creator;
    if (StartsAsPdf(deckPath)) {
        // Drawn in the sandbox where our worker is there; else here.
        const OfficeStatus drawn = OpenPdfWithWorker(deckPath, status);
        if (drawn != OfficeStatus::CannotStart && drawn != OfficeStatus::Crashed)
            return drawn;
        if (ReadInputFile(deckPath, kMaxPdfDeckBytes, &pdf) != InputRead::Ok)
            return OfficeStatus::Refused;
    } else {
        // The office makes one blank page of an empty file; there is nothing to convert.
        if (deck.size() == 0)
            return OfficeStatus::Refused;
        // Without an office neither path can draw the deck: say that, not which path is taken.
        if (!IsInstalled())
            return OfficeStatus::NotInstalled;
        if (!m_sandbox.Usable())
            OfficeSandbox::SayNotUsed(*m_texts);
        if (!LinksPicturesOutsideFile(deckPath)) {
            const OfficeStatus painted = OpenWithKit(deckPath, status);
            if (painted != OfficeStatus::CannotStart && painted != OfficeStatus::Crashed)
                return painted;
            SayExportPathOnce(*m_texts);
        }
        // The pages the deck makes: its slides, less the hidden ones left out. Where those are
        // not known, one office exports the whole deck and its PDF tells.
        const QList<int> leftOut = m_exportHidden ? QList<int>() : m_hidden;
        const int pages = m_expectedSlides < 0 || !m_hiddenKnown ? -1 : m_expectedSlides - int(leftOut.size());
        const int offices = m_officeCount > 0 ? (pages > MaxSlidesForOneOffice ? m_officeCount : 1)
                                              : OfficesForThisMachine(pages);
        const QList<SlideRange> ranges = SplitIntoRanges(m_expectedSlides, offices, leftOut);
        if (ranges.size() > 1)
            return OpenSplit(deckPath, ranges, pages, status);
        const OfficeStatus converted = ConvertToPdf(deckPath, SlideRange{}, status, nullptr, &pdf);
        if (converted != OfficeStatus::Ok)
            return converted;
        creator = kPresentationCreator;
    }
    return m_slides.Load(pdf, creator) ? OfficeStatus::Ok : OfficeStatus::Refused;
}

OfficeStatus LibreOfficeEngine::OpenWithKit(const QString& deckPath, const WorkerStatusFlag& status)
{
    if (!m_useKit || !IsInstalled())
        return OfficeStatus::CannotStart;
    // Hidden slides left out are found from the deck's own bytes; the export finds them itself.
    if (!m_exportHidden && !m_hiddenKnown)
        return OfficeStatus::CannotStart;
    if (m_resident) {
        OfficeStatus leased = OfficeStatus::Ok;
        m_lease = m_resident->OpenDeck(deckPath, InputSuffix(deckPath), status, &leased);
        if (m_lease) {
            KeepPages(m_lease->Slides().PageCount());
            return OfficeStatus::Ok;
        }
        // Busy with another deck: this one gets a worker of its own. A deck it could not open
        // is told as is; a worker that cannot start leaves the deck to the export.
        if (leased != OfficeStatus::Ok)
            return leased;
    }
    const QString worker = RenderWorkerProgram(kOfficeRenderWorker);
    const QString programFolder = OfficeKitProgramFolder(m_program);
    if (worker.isEmpty() || programFolder.isEmpty())
        return OfficeStatus::CannotStart;
    QString input;
    const OfficeStatus prepared = PrepareWorkerJob(deckPath, &input);
    if (prepared != OfficeStatus::Ok)
        return prepared;
    m_kitProfile = std::make_unique<PooledProfile>(m_profileFolder);
    QString profile = m_kitProfile->Folder();
    if (!m_kitProfile->IsValid()) {
        profile = m_kitJob->FilePath(QStringLiteral("profile"));
        if (!OfficeProfile::Prepare(profile)) {
            CloseKit();
            return TemporaryFolderStatus(ENOSPC);
        }
    }
    const QStringList arguments = {QStringLiteral("office"), programFolder,
                                   QUrl::fromLocalFile(profile).toString(QUrl::FullyEncoded)};
    return StartWorker(input, worker, arguments, {profile}, status);
}

OfficeStatus LibreOfficeEngine::OpenPdfWithWorker(const QString& deckPath, const WorkerStatusFlag& status)
{
    const QString worker = RenderWorkerProgram(kPdfRenderWorker);
    if (!m_useKit || worker.isEmpty())
        return OfficeStatus::CannotStart;
    QString input;
    const OfficeStatus prepared = PrepareWorkerJob(deckPath, &input);
    if (prepared != OfficeStatus::Ok)
        return prepared;
    return StartWorker(input, worker, {}, {}, status);
}

OfficeStatus LibreOfficeEngine::PrepareWorkerJob(const QString& deckPath, QString* input)
{
    m_kitJob = std::make_unique<OfficeJobFolder>(QDir::tempPath());
    if (!m_kitJob->IsValid()) {
        const OfficeStatus temporary = TemporaryFolderStatus(m_kitJob->Error());
        CloseKit();
        return temporary == OfficeStatus::CannotStart ? OfficeStatus::TempUnwritable : temporary;
    }
    // A copy under our own name, as for the export.
    *input = m_kitJob->FilePath(QStringLiteral("in/input.") + InputSuffix(deckPath));
    int copyError = 0;
    if (!CopyDeckWithoutSvgLinks(deckPath, *input, &copyError)) {
        const OfficeStatus temporary = TemporaryFolderStatus(copyError);
        CloseKit();
        return temporary == OfficeStatus::CannotStart ? OfficeStatus::Refused : temporary;
    }
    return OfficeStatus::Ok;
}

OfficeStatus LibreOfficeEngine::StartWorker(const QString& input, const QString& worker, const QStringList& arguments,
                                           const QStringList& writable, const WorkerStatusFlag& status)
{
    OfficeKitSlides::Setup setup;
    setup.worker = worker;
    setup.arguments = arguments;
    setup.jobFolder = m_kitJob->Path();
    setup.writable = writable;
    setup.sandbox = m_sandbox;
    setup.limits = m_limits;
    m_kit = std::make_unique<OfficeKitSlides>();
    const OfficeStatus opened = m_kit->Open(input, setup, status);
    if (opened != OfficeStatus::Ok) {
        CloseKit();
        return opened;
    }
    KeepPages(m_kit->PageCount());
    return OfficeStatus::Ok;
}

void LibreOfficeEngine::KeepPages(int pages)
{
    const QList<int> leftOut = m_exportHidden ? QList<int>() : m_hidden;
    m_kitPages.clear();
    for (int page = 1; page <= pages; ++page) {
        if (!leftOut.contains(page))
            m_kitPages.append(page);
    }
}

OfficeKitSlides* LibreOfficeEngine::Kit() const
{
    if (m_lease)
        return &m_lease->Slides();
    return m_kit.get();
}

void LibreOfficeEngine::CloseKit()
{
    m_lease.reset();
    m_kit.reset();
    m_kitPages.clear();
    m_kitProfile.reset();
    m_kitJob.reset();
}

void LibreOfficeEngine::LeaveOutHidden(const QList<int>& hidden, bool known)
{
    m_exportHidden = false;
    m_hidden = hidden;
    m_hiddenKnown = known;
}

OfficeStatus LibreOfficeEngine::OpenSplit(const QString& deckPath, const QList<SlideRange>& ranges, int expectedPages,
                                         const WorkerStatusFlag& status)
{
    if (!IsInstalled())
        return OfficeStatus::NotInstalled;
    m_split = std::make_unique<SplitExport>(ranges, expectedPages, m_exportHidden ? QList<int>() : m_hidden,
                                            kPresentationCreator);
    // The ranges read the caller's status: it outlives them, as Close ends them.
    m_split->Start([this, deckPath, &status](const SlideRange& range, const WorkerStatusFlag& stop, QByteArray* pdf) {
        return ConvertToPdf(deckPath, range, status, &stop, pdf);
    });
    const OfficeStatus first = m_split->WaitFor(1);
    if (first != OfficeStatus::Ok)
        Close();
    return first;
}

OfficeProcess::Limits LibreOfficeEngine::ExportLimits(const SlideRange& range) const
{
    // An office busy far longer than its slides can take is held by the deck, not working
    // through it; it is ended as an idle one is.
    const int slides = range.ToTheEnd() ? (m_expectedSlides > 0 ? m_expectedSlides - range.first + 1 : -1)
                                        : range.Length();
    OfficeProcess::Limits limits = m_limits;
    if (slides > 0)
        limits.ceilingMs = std::min(limits.ceilingMs, limits.idleMs + qint64(slides) * limits.msPerSlide);
    return limits;
}

OfficeStatus LibreOfficeEngine::ConvertToPdf(const QString& deckPath, const SlideRange& range,
                                            const WorkerStatusFlag& status, const WorkerStatusFlag* stop,
                                            QByteArray* pdf)
{
    if (!IsInstalled())
        return OfficeStatus::NotInstalled;

    // Everything of one conversion lives in a private folder that is removed on every outcome;
    // what a run killed outright left behind goes now.
    const OfficeJobFolder job(QDir::tempPath());
    if (!job.IsValid()) {
        // Making a folder there failed: whatever the reason, it lies with the temporary folder.
        const OfficeStatus temporary = TemporaryFolderStatus(job.Error());
        return temporary == OfficeStatus::CannotStart ? OfficeStatus::TempUnwritable : temporary;
    }
    // A copy under our own name: a deck named "-something" would be read as an option. Links
    // inside its SVG pictures are made inert on the way: the office would follow them.
    const QString input = job.FilePath(QStringLiteral("in/input.") + InputSuffix(deckPath));
    int copyError = 0;
    if (!CopyDeckWithoutSvgLinks(deckPath, input, &copyError)) {
        const OfficeStatus temporary = TemporaryFolderStatus(copyError);
        return temporary == OfficeStatus::CannotStart ? OfficeStatus::Refused : temporary;
    }

    // One office at a time per profile: a free one of the pool, or, when every one is taken, a
    // throwaway profile in the job folder (slower to start, but it does not wait).
    const PooledProfile pooled(m_profileFolder);
    QString profile = pooled.Folder();
    if (!pooled.IsValid()) {
        profile = job.FilePath(QStringLiteral("profile"));
        if (!OfficeProfile::Prepare(profile))
            return TemporaryFolderStatus(ENOSPC);
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), job.FilePath(QStringLiteral("tmp")));
    PrepareOfficeEnvironment(&environment);
    const QStringList arguments = {
        QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nologo"),
        OfficeProfile::InstallationArgument(profile),
        QStringLiteral("--convert-to"), PdfFilter(range, m_exportHidden),
        QStringLiteral("--outdir"), job.FilePath(QStringLiteral("out")),
        input,
    };
    // The profile is prepared out here and only used inside, so a sandbox costs little.
    const QString executable = OfficeExecutable(m_program);
    QString program = executable;
    QStringList command = arguments;
    if (m_sandbox.Usable()) {
        command = m_sandbox.Command(executable, arguments, {job.Path(), profile}, job.Path());
        program = command.takeFirst();
    }
    const OfficeProcess::Limits limits = ExportLimits(range);
    OfficeProcess::Result run
        = OfficeProcess::Run(program, command, environment, job.Path(), limits, status, false, stop);
    if (run.outcome == OfficeProcess::Outcome::Finished && AsksForRestart(run.exitCode))
        run = OfficeProcess::Run(program, command, environment, job.Path(), limits, status, false, stop);
    switch (run.outcome) {
    case OfficeProcess::Outcome::FailedToStart:
        return OfficeStatus::CannotStart;
    case OfficeProcess::Outcome::Cancelled:
        return OfficeStatus::Cancelled;
    case OfficeProcess::Outcome::TimedOut:
        return OfficeStatus::TimedOut;
    case OfficeProcess::Outcome::Finished:
        break;
    }
    // A PDF written to a full folder may be cut short, and an office that could not write it
    // makes none.
    if (RoomIn(job.Path()) < kRoomToConvert)
        return OfficeStatus::TempFull;
    // The exit code says little: a deck the office cannot read still ends with 0.
    // The office wrote it from an untrusted deck: a link there is not followed.
    const QString output = job.FilePath(QStringLiteral("out/input.pdf"));
    if (QFileInfo(output).size() > 0
        && ReadInputFile(output, kMaxPdfDeckBytes, pdf, InputLinks::Refuse) == InputRead::Ok)
        return OfficeStatus::Ok;
    // Nothing made. The office gives up on a deck that takes it to its memory bound; a signal
    // (or a status above 128 from the shell and the sandbox that pass one on) means it crashed.
    if (OfficeProcess::NearMemoryLimit(run, m_limits))
        return OfficeStatus::OutOfMemory;
    if (run.crashed || run.exitCode >= 128)
        return OfficeStatus::Crashed;
    return run.exitCode != 0 ? OfficeStatus::CannotStart : OfficeStatus::Refused;
}

OfficeStatus LibreOfficeEngine::WaitForSlide(int number) const
{
    if (OfficeKitSlides* kit = Kit()) {
        const OfficeStatus failure = kit->Failure();
        return failure == OfficeStatus::Ok || number > int(m_kitPages.size()) ? OfficeStatus::Ok : failure;
    }
    return m_split ? m_split->WaitFor(number) : OfficeStatus::Ok;
}

bool LibreOfficeEngine::IsSlideMade(int number) const
{
    if (OfficeKitSlides* kit = Kit())
        return number < 1 || number > int(m_kitPages.size()) || kit->IsPainted(m_kitPages.at(number - 1));
    return m_split ? m_split->IsMade(number) : true;
}

void LibreOfficeEngine::WarmUp(const WorkerStatusFlag& status)
{
    if (!IsInstalled())
        return;
    // One slide with text: the presentation module, its PDF export and the fonts all get used.
    QTemporaryDir folder(QDir(QDir::tempPath()).filePath(QStringLiteral("kvpx-warm-XXXXXX")));
    const QString deck = folder.filePath(QStringLiteral("warm.fodp"));
    const QByteArray flat = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:body><office:presentation><draw:page draw:name="1"><draw:frame svg:x="2cm" svg:y="2cm"
 svg:width="20cm" svg:height="4cm"><draw:text-box><text:p>Aa 0123 日本語</text:p></draw:text-box>
 </draw:frame></draw:page></office:presentation></office:body>
</office:document>
)";
    if (!folder.isValid() || !WriteFileSafely(deck, flat))
        return;
    // A render worker (the session's, which stays loaded for its conversions) opens and draws a
    // deck once: the office's presentation module is loaded only with a first deck.
    if (OpenWithKit(deck, status) == OfficeStatus::Ok) {
        (void)ExportSlide(1, QSize(160, 120));
        Close();
        return;
    }
    Close();
    const int offices = m_officeCount > 0 ? m_officeCount : OfficesForThisMachine(MaxSlidesForOneOffice + 1000);
    std::vector<std::thread> runs;
    for (int i = 0; i < offices; ++i) {
        runs.emplace_back([this, &deck, &status] {
            QByteArray pdf;
            (void)ConvertToPdf(deck, SlideRange{}, status, nullptr, &pdf);
        });
    }
    for (std::thread& run : runs)
        run.join();
}

int LibreOfficeEngine::SlideCount() const
{
    if (Kit())
        return int(m_kitPages.size());
    return m_split ? m_split->SlideCount() : m_slides.PageCount();
}

QSizeF LibreOfficeEngine::SlideSize(int number) const
{
    if (OfficeKitSlides* kit = Kit())
        return number < 1 || number > int(m_kitPages.size()) ? QSizeF() : kit->PageSize(m_kitPages.at(number - 1));
    return m_split ? m_split->SlideSize(number) : m_slides.PageSize(number);
}

QImage LibreOfficeEngine::ExportSlide(int number, const QSize& size) const
{
    if (OfficeKitSlides* kit = Kit())
        return number < 1 || number > int(m_kitPages.size()) ? QImage() : kit->Render(m_kitPages.at(number - 1), size);
    return m_split ? m_split->Render(number, size) : m_slides.Render(number, size);
}

void LibreOfficeEngine::StopMaking()
{
    if (m_split)
        m_split->Stop();
}

void LibreOfficeEngine::Close()
{
    CloseKit();
    if (m_split) {
        m_split->Stop();
        m_split.reset();
    }
    m_slides.Clear();
}
