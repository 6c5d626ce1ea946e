/*
 * Turns image files into JPEGs in one folder and reports on each. Run checks the quality, makes
 * the folder and settles the output names up front, then gives the files to RunNormaliseBatch. The
 * batch calls back into commit, which moves a finished working file to its final name and passes
 * the outcome to report. Both lambdas share the streams, and report also gathers the JSON array
 * and the allDone flag that decides the exit code. Inputs the batch did not get to are reported as
 * stopped afterwards.
 */
#include "NormaliseCommand.h"

#include "CliTexts.h"
#include "app/MessageNumbers.h"
#include "InterruptAsCancel.h"
#include "app/JobMessage.h"
#include "app/SafeFileWriter.h"
#include "session/Session.h"
#include "imaging/NormaliseBatch.h"
#include "imaging/NormaliseMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cerrno>

namespace {

// More files than this get a progress line per file on stderr.
constexpr int QuietBatch = 3;

// "<base name>.jpg" for each input; a later input with the same base name gets "-2", "-3"...
// A name that is one of the inputs themselves is passed over, so no source is overwritten; so
// is a file the folder held before the run, unless replacing it was asked for.
QStringList OutputPaths(const QStringList& files, const QDir& folder, bool replaceExisting)
{
    // Held as absolute paths, so an input given relative to the current folder still matches the
    // same file reached through the output folder.
    QSet<QString> sources;
    for (const QString& f : files)
        sources.insert(QFileInfo(f).absoluteFilePath());
    // Names given out in this run have to be remembered here, because none of those files exists
    // yet when the names are chosen: a/x.png and b/x.bmp get x.jpg and x-2.jpg.
    QSet<QString> taken;
    QStringList paths;
    for (const QString& f : files) {
        // Only the last suffix is cut: "scan.v2.png" becomes "scan.v2.jpg".
        const QString base = QFileInfo(f).completeBaseName();
        for (int n = 1;; ++n) {
            const QString name = n == 1 ? base + QStringLiteral(".jpg")
                                        : QStringLiteral("%1-%2.jpg").arg(base).arg(n);
            const QString path = folder.filePath(name);
            // This test holds even when replacing was asked for: photo.jpg normalised into its own
            // folder becomes photo-2.jpg.
            if (taken.contains(name) || sources.contains(QFileInfo(path).absoluteFilePath()))
                continue;
            if (!replaceExisting && QFileInfo::exists(path))
                continue;
            taken.insert(name);
            // One path is added per input, so a path has the same index as its file; commit relies
            // on that.
            paths << path;
            break;
        }
    }
    return paths;
}

// True for errors that lie in the name itself: too long, or with characters the file system does
// not take. commit uses it to choose between dropping one file and stopping the batch.
bool IsNameFault(int error)
{
    return error == ENAMETOOLONG || error == EINVAL || error == EILSEQ;
}

// These words are part of the JSON format promised in the help text, so they stay the same in
// every language and scripts can compare them.
QString OutcomeName(NormaliseOutcome outcome)
{
    switch (outcome) {
    case NormaliseOutcome::Done: return QStringLiteral("done");
    case NormaliseOutcome::Dropped: return QStringLiteral("dropped");
    case NormaliseOutcome::Stopped: return QStringLiteral("stopped");
    }
    return {};
}

// The outcome as a reader of the terminal is told it; the JSON keeps the names above.
QString OutcomeText(const TextTable& texts, NormaliseOutcome outcome)
{
    switch (outcome) {
    case NormaliseOutcome::Done: return CliText(texts, Msg::KvpxDone);
    case NormaliseOutcome::Dropped: return CliText(texts, Msg::KvpxDropped);
    case NormaliseOutcome::Stopped: return CliText(texts, Msg::KvpxStopped);
    }
    return {};
}

} // namespace

// The help texts spell out rules that OutputPaths, commit and report carry out, so a change to the
// naming, the outcomes or the JSON fields has to be made here too.
NormaliseCommand::NormaliseCommand(const Session& session)
    : CliCommand(QStringLiteral("normalise"),
                 QStringLiteral("bring JPEG, BMP, PNG, TIFF, WebP, HEIF and AVIF files to the projector's form, as adding them does"),
                 QStringLiteral("Brings each JPEG, BMP, PNG, TIFF, WebP, HEIF (HEIC) or AVIF file to what the projector\n"
                                "plays, exactly as adding it to a presentation does: 24-bit colour in sRGB, fitted to\n"
                                "1024 x 768 (768 x 1024 when taller than wide), turned upright by its stored orientation\n"
                                "(Exif, TIFF, or the HEIF file's own rotation and mirroring), JPEG at quality Q, with the\n"
                                "program's Exif header and a 160-pixel thumbnail. Each result is DIR/<base name>.jpg; a\n"
                                "second file with the same base name gets \"-2\", the next \"-3\"; so does a name DIR holds\n"
                                "already, unless --force. The input files are only read. All cores work on the files at\n"
                                "once; the results come in input order."),
                 QStringLiteral("every file was done"), QStringLiteral("some were dropped or stopped"))
    , m_session(session)
{
    AddArgument(QStringLiteral("FILE"), QStringLiteral("a JPEG, BMP, PNG, TIFF, WebP, HEIF or AVIF file"), true);
    AddOutputOption(QStringLiteral("the folder for the results (made if missing)"));
    AddQualityOption(QStringLiteral("Q"), QStringLiteral("JPEG quality 1..100 (default: QUALITY_L of the settings)"));
    // Run looks this option up by the same literal name, so the two must change together.
    AddOption(QCommandLineOption(QStringLiteral("force"),
                                 QStringLiteral("replace a file DIR/<base name>.jpg that is there already")));
    AddJsonOption(QStringLiteral("print one JSON array, one object per input in input order:\n"
                                 "{\"source\", \"output\" (null unless done), \"width\", \"height\",\n"
                                 " \"outcome\": \"done\" | \"dropped\" | \"stopped\"}"));
    SetNotes(QStringLiteral("A file that cannot be read as an image (missing, unreadable, too large, not a regular\n"
                            "file, cut short, an arithmetic-coded JPEG, not an image format that is taken, ...) or whose\n"
                            "result's name the folder cannot hold is dropped, named with the reason where it is known,\n"
                            "and the others go on; a failure of the output folder (full, removed, read-only) stops the\n"
                            "rest. Ctrl-C, SIGTERM or a closed terminal stop the rest too; the files done so far stay,\n"
                            "and nothing half-written."));
}

int NormaliseCommand::Run(const QCommandLineParser& parser, QTextStream& out, QTextStream& err)
{
    const bool json = Json(parser);
    const QString outputFolder = Output(parser);
    const QStringList files = parser.positionalArguments();
    // The settings file gives the quality; the command line overrides it.
    int quality = m_session.Settings().QUALITY_L;
    if (HasQuality(parser)) {
        bool ok = false;
        quality = Quality(parser).toInt(&ok);
        // "abc" fails the conversion, 0 and 101 fail the range. The check comes before the folder
        // is made, so a usage error leaves no new folder behind.
        if (!ok || quality < 1 || quality > 100)
            return UsageError(err, QStringLiteral("the quality is a number from 1 to 100"));
    }
    const QDir folder(outputFolder);
    // mkpath also succeeds when the folder is there already.
    if (!QDir().mkpath(outputFolder) || !QFileInfo(outputFolder).isDir()) {
        err << "kvpx normalise: " << CliText(m_session.Texts(), Msg::KvpxCannotCreateFolder, {outputFolder}) << '\n';
        return ExitRefused;
    }
    // Fixed once before any work starts, so the names follow from the input order and not from
    // which file is finished first.
    const QStringList outputs = OutputPaths(files, folder, parser.isSet(QStringLiteral("force")));
    const int total = int(files.size());

    QJsonArray results;
    bool allDone = true;
    // Runs on this thread, in input order: the messages, progress lines and results of all
    // files go out one after another on the same streams.
    const auto report = [&](int i, const NormaliseResult& r, const QString& output) {
        // Once false it stays false. commit settles the outcome before it calls report, so a
        // failed rename counts here as well.
        allDone = allDone && r.outcome == NormaliseOutcome::Done;
        if (total > QuietBatch) {
            err << "kvpx normalise: " << (i + 1) << '/' << total << ' ' << files[i] << ": "
                << OutcomeText(m_session.Texts(), r.outcome) << '\n';
            // Flushed at once so the line is seen while the batch is still working.
            err.flush();
        }
        if (json) {
            QJsonObject entry;
            entry.insert(QStringLiteral("source"), files[i]);
            entry.insert(QStringLiteral("output"), output.isEmpty() ? QJsonValue() : QJsonValue(output));
            // Tested by the output and not by r, whose size may be set although the rename failed.
            entry.insert(QStringLiteral("width"), output.isEmpty() ? 0 : r.width);
            entry.insert(QStringLiteral("height"), output.isEmpty() ? 0 : r.height);
            entry.insert(QStringLiteral("outcome"), OutcomeName(r.outcome));
            results.append(entry);
        } else if (!output.isEmpty()) {
            out << files[i] << " -> " << output << " (" << r.width << 'x' << r.height << ")\n";
        } else {
            out << files[i] << ": " << OutcomeText(m_session.Texts(), r.outcome) << '\n';
        }
    };
    // Returns whether the batch may go on. A result whose name is too long turns into Dropped and
    // the next file follows; a full disk turns it into Stopped and ends the batch.
    const auto commit = [&](int i, NormaliseResult& r) {
        m_session.Messages().ShowAll(MessagesNamingSource(r, files[i]));
        QString output;
        if (r.outcome == NormaliseOutcome::Done) {
            // The working name becomes the user's name only once the file is complete.
            int error = 0;
            if (RenameFileSafely(r.path, outputs[i], &error)) {
                output = outputs[i];
            } else {
                // Without this the finished image would stay in the user's folder under its
                // working name.
                QFile::remove(r.path);
                err << "kvpx normalise: " << CliText(m_session.Texts(), Msg::KvpxCannotWrite, {outputs[i]}) << '\n';
                // A name the folder cannot hold is this file's fault; anything else is the folder's.
                r.outcome = IsNameFault(error) ? NormaliseOutcome::Dropped : NormaliseOutcome::Stopped;
            }
        }
        report(i, r, output);
        return r.outcome != NormaliseOutcome::Stopped;
    };
    NormaliseBatchSettings settings;
    // Working files go into the output folder itself, so giving them their final name is a rename
    // within one folder.
    settings.workingFolder = outputFolder;
    settings.quality = quality;
    // Ctrl-C, SIGTERM or a closed terminal stop the batch as a cancel does: the files in flight
    // are taken away and those done stay, each whole.
    WorkerStatusFlag status(WorkerStatus::Running);
    NormaliseBatchSummary summary;
    bool interrupted = false;
    {
        // Lives only as long as the batch. Interrupted() has to be read before the block ends, and
        // status is declared outside so that it outlives this object.
        InterruptAsCancel interrupt(status);
        summary = RunNormaliseBatch(files, settings, commit, {}, &status);
        interrupted = interrupt.Interrupted();
    }
    if (interrupted)
        err << "kvpx normalise: " << CliText(m_session.Texts(), Msg::KvpxFilesInterrupted, {summary.committed, total}) << '\n';
    NormaliseResult notBegun;
    notBegun.outcome = NormaliseOutcome::Stopped;
    // With 10 inputs and 4 committed, indexes 4 to 9 are reported as stopped, with a null output
    // and size 0 in the JSON. They go straight to report, as there is no working file to rename.
    for (int i = summary.committed; i < total; ++i)
        report(i, notBegun, QString());
    // Printed after a stop or an interrupt too, so a script still gets one whole array; the early
    // returns above print none.
    if (json)
        out << QJsonDocument(results).toJson(QJsonDocument::Indented);
    return allDone ? ExitOk : ExitRefused;
}
