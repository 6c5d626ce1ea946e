#include "NormaliseCommand.h"

#include "app/AppSettings.h"
#include "imaging/ImageComponents.h"
#include "imaging/ImageNormaliser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

// More files than this get a progress line per file on stderr.
constexpr int QuietBatch = 3;
constexpr int Workers = 2;

struct Options {
    int quality = 0;
    bool json = false;
    QString outputFolder;
    QStringList files;
};

bool ParseOptions(const QStringList& args, Options* o, QString* problem)
{
    o->quality = TheAppSettings().QUALITY_L;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--json")) {
            o->json = true;
        } else if (a == QLatin1String("--quality") || a == QLatin1String("-o")) {
            if (i + 1 >= args.size()) {
                *problem = a + QStringLiteral(" needs a value");
                return false;
            }
            const QString value = args[++i];
            if (a == QLatin1String("-o")) {
                o->outputFolder = value;
            } else {
                bool ok = false;
                o->quality = value.toInt(&ok);
                if (!ok || o->quality < 1 || o->quality > 100) {
                    *problem = QStringLiteral("the quality is a number from 1 to 100");
                    return false;
                }
            }
        } else if (a == QLatin1String("--")) {
            o->files += args.mid(i + 1);
            break;
        } else if (a.startsWith(u'-') && a.size() > 1) {
            *problem = QStringLiteral("unknown option ") + a;
            return false;
        } else {
            o->files << a;
        }
    }
    if (o->outputFolder.isEmpty()) {
        *problem = QStringLiteral("the output folder (-o DIR) is missing");
        return false;
    }
    if (o->files.isEmpty()) {
        *problem = QStringLiteral("no input file");
        return false;
    }
    return true;
}

// "<base name>.jpg" for each input; a later input with the same base name gets "-2", "-3"...
// A name that is one of the inputs themselves is passed over, so no source is overwritten.
QStringList OutputPaths(const QStringList& files, const QDir& folder)
{
    QSet<QString> sources;
    for (const QString& f : files)
        sources.insert(QFileInfo(f).absoluteFilePath());
    QSet<QString> taken;
    QStringList paths;
    for (const QString& f : files) {
        const QString base = QFileInfo(f).completeBaseName();
        for (int n = 1;; ++n) {
            const QString name = n == 1 ? base + QStringLiteral(".jpg")
                                        : QStringLiteral("%1-%2.jpg").arg(base).arg(n);
            const QString path = folder.filePath(name);
            if (taken.contains(name) || sources.contains(QFileInfo(path).absoluteFilePath()))
                continue;
            taken.insert(name);
            paths << path;
            break;
        }
    }
    return paths;
}

QString OutcomeName(NormaliseOutcome outcome)
{
    switch (outcome) {
    case NormaliseOutcome::Done: return QStringLiteral("done");
    case NormaliseOutcome::Dropped: return QStringLiteral("dropped");
    case NormaliseOutcome::Stopped: return QStringLiteral("stopped");
    }
    return {};
}

// Runs the files on two threads; results are handed back in input order as they complete.
class OrderedBatch {
public:
    OrderedBatch(const QStringList& files, const QString& workingFolder, int quality)
        : m_files(files), m_workingFolder(workingFolder), m_quality(quality), m_results(size_t(files.size()))
    {
    }

    ~OrderedBatch()
    {
        for (std::thread& t : m_threads)
            t.join();
    }

    void Start()
    {
        const int count = std::min<int>(Workers, int(m_files.size()));
        for (int i = 0; i < count; ++i)
            m_threads.emplace_back([this] { Work(); });
    }

    // Waits for the result of file index; a file never started after a stop is Stopped.
    NormaliseResult Take(int index)
    {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [&] { return m_results[size_t(index)].has_value(); });
        return *m_results[size_t(index)];
    }

private:
    void Work()
    {
        ImageComponents components;
        while (true) {
            const int index = m_next.fetch_add(1);
            if (index >= m_files.size())
                return;
            NormaliseResult r;
            if (m_stopped.load()) {
                r.outcome = NormaliseOutcome::Stopped;
            } else {
                r = NormaliseImage(components, m_files[index], m_workingFolder, m_quality);
                if (r.outcome == NormaliseOutcome::Stopped)
                    m_stopped.store(true);   // the job ends; files not yet begun are not begun
            }
            std::lock_guard lock(m_mutex);
            m_results[size_t(index)] = r;
            m_ready.notify_all();
        }
    }

    const QStringList m_files;
    const QString m_workingFolder;
    const int m_quality;
    std::vector<std::optional<NormaliseResult>> m_results;
    std::vector<std::thread> m_threads;
    std::atomic<int> m_next{0};
    std::atomic<bool> m_stopped{false};
    std::mutex m_mutex;
    std::condition_variable m_ready;
};

} // namespace

QString NormaliseCommand::Name() const
{
    return QStringLiteral("normalise");
}

QString NormaliseCommand::Summary() const
{
    return QStringLiteral("bring JPEG and BMP files to the projector's form, as adding them does");
}

QString NormaliseCommand::Usage() const
{
    return QStringLiteral(
        "Usage: kvpx normalise [--quality Q] [--json] -o DIR FILE...\n"
        "Brings each JPEG or BMP file to what the projector plays, exactly as adding it to a\n"
        "presentation does: 24-bit colour in sRGB, fitted to 1024 x 768 (768 x 1024 when taller\n"
        "than wide), turned upright by its Exif orientation, JPEG at quality Q, with the program's\n"
        "Exif header and a 160-pixel thumbnail. Each result is DIR/<base name>.jpg; a second file\n"
        "with the same base name gets \"-2\", the next \"-3\". The input files are only read.\n"
        "Two files are worked on at a time.\n\n"
        "Options:\n"
        "  -o DIR        the folder for the results (made if missing)\n"
        "  --quality Q   JPEG quality 1..100 (default: QUALITY_L of the settings, 92)\n"
        "  --json        print one JSON array, one object per input in input order:\n"
        "                {\"source\", \"output\" (null unless done), \"width\", \"height\",\n"
        "                 \"outcome\": \"done\" | \"dropped\" | \"stopped\"}\n\n"
        "A file that cannot be read as an image is dropped and the others go on; a failure of\n"
        "the output folder (full, removed, read-only) stops the rest.\n"
        "Exit status: 0 every file was done, 1 some were dropped or stopped, 2 usage error.\n");
}

int NormaliseCommand::Run(const QStringList& args, QTextStream& out, QTextStream& err)
{
    Options o;
    QString problem;
    if (!ParseOptions(args, &o, &problem)) {
        err << "kvpx normalise: " << problem << "; see \"kvpx normalise --help\".\n";
        return ExitUsage;
    }
    const QDir folder(o.outputFolder);
    if (!QDir().mkpath(o.outputFolder) || !QFileInfo(o.outputFolder).isDir()) {
        err << "kvpx normalise: cannot make the folder " << o.outputFolder << '\n';
        return ExitRefused;
    }
    const QStringList outputs = OutputPaths(o.files, folder);
    const int total = int(o.files.size());

    OrderedBatch batch(o.files, o.outputFolder, o.quality);
    batch.Start();
    QJsonArray results;
    bool allDone = true;
    for (int i = 0; i < total; ++i) {
        NormaliseResult r = batch.Take(i);
        QString output;
        if (r.outcome == NormaliseOutcome::Done) {
            // The working name becomes the user's name only once the file is complete.
            if (std::rename(QFile::encodeName(r.path).constData(),
                            QFile::encodeName(outputs[i]).constData()) == 0) {
                output = outputs[i];
            } else {
                QFile::remove(r.path);
                err << "kvpx normalise: cannot write " << outputs[i] << '\n';
                r.outcome = NormaliseOutcome::Stopped;
            }
        }
        allDone = allDone && r.outcome == NormaliseOutcome::Done;
        if (total > QuietBatch) {
            err << "kvpx normalise: " << (i + 1) << '/' << total << ' ' << o.files[i] << ": "
                << OutcomeName(r.outcome) << '\n';
            err.flush();
        }
        if (o.json) {
            QJsonObject entry;
            entry.insert(QStringLiteral("source"), o.files[i]);
            entry.insert(QStringLiteral("output"), output.isEmpty() ? QJsonValue() : QJsonValue(output));
            entry.insert(QStringLiteral("width"), output.isEmpty() ? 0 : r.width);
            entry.insert(QStringLiteral("height"), output.isEmpty() ? 0 : r.height);
            entry.insert(QStringLiteral("outcome"), OutcomeName(r.outcome));
            results.append(entry);
        } else if (!output.isEmpty()) {
            out << o.files[i] << " -> " << output << " (" << r.width << 'x' << r.height << ")\n";
        } else {
            out << o.files[i] << ": " << OutcomeName(r.outcome) << '\n';
        }
    }
    if (o.json)
        out << QJsonDocument(results).toJson(QJsonDocument::Indented);
    return allDone ? ExitOk : ExitRefused;
}
