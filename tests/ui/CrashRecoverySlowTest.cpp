#include "ImageFixtures.h"
#include "TestEnvironment.h"
#include "app/FolderLock.h"
#include "app/Messages.h"
#include "app/MessageNumbers.h"
#include "app/WorkingFolder.h"
#include "document/Presentation.h"
#include "session/PresentationController.h"
#include "session/PresentationJournal.h"
#include "session/Session.h"
#include "session/SlideShowChoice.h"
#include "ui/CIkThumb.h"
#include "ui/CommandIds.h"
#include "ui/ConverterApp.h"
#include "ui/MainDialog.h"
#include "ui/ThumbnailModel.h"
#include "ui/ThumbnailOperations.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

// The real window, killed at a random moment of a random run of edits, and started again: the
// presentation it offers back is what the window showed when it was killed. A copy of the
// program (this test program in "--edit" or "--restore" mode) logs, before each edit, what the
// strip will show after it ("expect") and, after it, what the strip shows ("shown"): an image by
// the hash of its working file, so that the images brought back under other working names can
// be compared, and the slide-show interval.
class CrashRecoverySlowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void killedAtARandomMoment();

private:
    QProcess* Start(const QString& mode, const QString& log, const QString& temp, const QStringList& more = {});

    QTemporaryDir m_dir;
    QStringList m_photos;
};

namespace {

constexpr int Rounds = 20;
constexpr int Photos = 6;

// One line of a copy's log, written at once so that a kill loses none of it.
void Append(const QString& log, const QByteArray& line)
{
    const int fd = ::open(QFile::encodeName(log).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const QByteArray bytes = line + '\n';
    [[maybe_unused]] const ssize_t written = ::write(fd, bytes.constData(), size_t(bytes.size()));
    ::close(fd);
}

QByteArray Hash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "missing";
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex().left(10);
}

// What a presentation shows: its images' hashes in order and its interval.
QByteArray Shown(const QList<ImageEntry>& entries, int interval, const QString& folder)
{
    QByteArrayList hashes;
    for (const ImageEntry& entry : entries)
        hashes.append(Hash(folder + u'/' + entry.FileName));
    return hashes.join(',') + " | " + QByteArray::number(interval);
}

// What the window's strip shows.
QByteArray StripShown(MainDialog& window, const Session& session)
{
    QList<ImageEntry> entries;
    const QAbstractItemModel* model = window.ThumbnailList()->model();
    for (int i = 0; i < model->rowCount(); ++i)
        entries.append(ImageEntry{model->index(i, 0).data(ThumbnailModel::FileNameRole).toString(), 0, 0});
    return Shown(entries, session.Document().Settings().Interval, session.WorkingFolder());
}

// Answers the offer of the presentation left behind with Yes, every other question with No.
class OfferAccepted final : public MessageSink {
public:
    int Show(const QString&, const QString& text, MessageStyle style, int) override
    {
        m_offered = m_offered || style.buttons == MessageButtons::YesNo;
        Q_UNUSED(text);
        return style.buttons == MessageButtons::YesNo ? (m_answeredYes++ == 0 ? IDYES : IDNO)
             : style.buttons == MessageButtons::Ok || style.buttons == MessageButtons::OkCancel ? IDOK
                                                                                             : IDNO;
    }
    bool Offered() const { return m_offered; }

private:
    bool m_offered = false;
    int m_answeredYes = 0;
};

// One random edit through the window, as its commands, its strip and its settings dialog make
// them; expected is what the presentation holds afterwards.
void RandomEdit(MainDialog& window, Session& session, QRandomGenerator& random, const QString& log, int step)
{
    Presentation expected = session.Document();
    const int count = expected.Count();
    const int p = int(random.bounded(count));
    const int kind = int(random.bounded(6));
    std::function<void()> edit;
    switch (kind) {
    case 0:   // delete, keeping a few to offer
        if (count <= 2)
            return;
        expected.RemoveRange(p, p);
        edit = [&window, p] {
            window.Controller().SelectImage(p);
            window.RunCommand(CommandId::Delete);
        };
        break;
    case 1:
        expected.Move(p, p - 1);
        edit = [&window, p] {
            window.Controller().SelectImage(p);
            window.RunCommand(CommandId::MoveEarlier);
        };
        break;
    case 2:
        expected.Move(p, p + 1);
        edit = [&window, p] {
            window.Controller().SelectImage(p);
            window.RunCommand(CommandId::MoveLater);
        };
        break;
    case 3: {   // a drag in the strip
        const int to = int(random.bounded(count));
        expected.Move(p, to);
        edit = [&window, p, to] { Q_EMIT window.ThumbnailList()->ItemDragged(p, to); };
        break;
    }
    case 4:
        expected.Restore(session.WorkingFolder(), Messenger());
        edit = [&window] { window.RunCommand(CommandId::Undo); };
        break;
    default: {   // the settings dialog's interval
        const int interval = QList<int>{0, 5, 10, 30, 60, 300}.at(int(random.bounded(6)));
        expected.SetInterval(interval);
        edit = [&session, &window, interval] {
            SlideShowChoice choice = ChoiceFor(session.Document().Settings());
            choice.automatic = interval != 0;
            if (interval != 0)
                choice.intervalIndex = IntervalTable::IndexOf(interval);
            window.Controller().ChangeSlideShow(choice);
        };
        break;
    }
    }
    Append(log, "expect " + QByteArray::number(step) + ": "
                    + Shown(expected.Entries(), expected.Settings().Interval, session.WorkingFolder()));
    edit();
    const QByteArray shown = StripShown(window, session);
    Append(log, "shown " + QByteArray::number(step) + ": " + shown);
}

// The copy: "--edit LOG SEED PHOTO..." takes the photos, then edits until it is killed;
// "--restore LOG" accepts the offer, logs what it shows and ends.
int RunEditingCopy(int argc, char* argv[])
{
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString log = QString::fromLocal8Bit(argv[2]);
    const quint32 seed = quint32(QByteArray(argv[3]).toUInt());
    QStringList photos;
    for (int i = 4; i < argc; ++i)
        photos.append(QString::fromLocal8Bit(argv[i]));
    ConverterApp app(argc, argv);
    OfferAccepted sink;
    Session& session = app.CurrentSession();
    session.SetMessages(session.Messages().To(sink));
    StartupSteps steps;
    std::unique_ptr<FolderLock> lock;
    QStringList left;
    steps.createWorkingFolder = [&] {
        QString folder;
        const bool created = CreateWorkingFolder(Messenger(), &folder, &lock, &left);
        session.SetWorkingFolder(folder);
        return created;
    };
    steps.offerLeftWork = [&](MainDialog& window) { window.Controller().OfferLeftPresentations(left); };
    steps.removeWorkingFolder = [&] {
        ForgetJournal(session);
        RemoveWorkingFolder(session.WorkingFolder());
    };
    QRandomGenerator random(seed);
    int step = 0;
    bool ready = false;
    QTimer editor;
    editor.setSingleShot(true);
    editor.callOnTimeout([&] {
        MainDialog* window = app.Window();
        if (!window) {
            editor.start(20);
            return;
        }
        if (mode == QLatin1String("--restore")) {
            // The offer came before this first turn of the timer.
            Append(log, QByteArray(sink.Offered() ? "restored: " : "not offered: ") + StripShown(*window, session));
            window->RequestClose();
            return;
        }
        if (!ready) {
            ready = session.State() == AppState::Unsaved && session.Document().Count() == photos.size();
            if (ready)
                Append(log, "ready: " + StripShown(*window, session));
        } else {
            RandomEdit(*window, session, random, log, ++step);
        }
        editor.start(int(random.bounded(15)));
    });
    QTimer::singleShot(0, &app.Application(), [&] { editor.start(50); });
    return app.Run(steps, QFileInfo(log).path(), photos);
}

} // namespace

void CrashRecoverySlowTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    for (int i = 0; i < Photos; ++i) {
        const QString path = m_dir.filePath(QStringLiteral("photo-%1.jpg").arg(i));
        QVERIFY(ImageFixtures::WriteFile(path, ImageFixtures::JpegBytes(QSize(160, 120), QColor::fromHsv(i * 55, 200, 200),
                                                                        QString::number(i))));
        m_photos.append(path);
    }
}

QProcess* CrashRecoverySlowTest::Start(const QString& mode, const QString& log, const QString& temp, const QStringList& more)
{
    auto* process = new QProcess(this);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temp);
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(QCoreApplication::applicationFilePath(),
                   TestProgramArguments() + QStringList{mode, log} + more);
    process->waitForStarted();
    return process;
}

void CrashRecoverySlowTest::killedAtARandomMoment()
{
    QRandomGenerator random(QRandomGenerator::global()->generate());
    int midEdit = 0;
    for (int round = 0; round < Rounds; ++round) {
        const QString folder = m_dir.filePath(QStringLiteral("round-%1").arg(round));
        const QString temp = folder + QStringLiteral("/tmp");
        QVERIFY(QDir().mkpath(temp));
        const QString editLog = folder + QStringLiteral("/edit.log");
        const quint32 seed = random.generate();
        QProcess* editing = Start(QStringLiteral("--edit"), editLog, temp, QStringList{QString::number(seed)} + m_photos);
        QTRY_VERIFY_WITH_TIMEOUT(QFile(editLog).size() > 0, 20000);
        // Killed anywhere in the edits that follow, between them or inside one.
        QThread::msleep(random.bounded(20, 600));
        QCOMPARE(::kill(pid_t(editing->processId()), SIGKILL), 0);
        QVERIFY(editing->waitForFinished(10000));
        QFile logFile(editLog);
        QVERIFY(logFile.open(QIODevice::ReadOnly));
        QByteArrayList lines = logFile.readAll().split('\n');
        lines.removeAll(QByteArray());
        // What the window may have shown at the kill: what it showed after the last edit, or,
        // killed inside an edit, what that edit was to show (its journal written or not yet).
        QByteArray lastShown;
        QByteArray pending;
        for (const QByteArray& line : lines) {
            const QByteArray value = line.mid(line.indexOf(": ") + 2);
            if (line.startsWith("expect")) {
                pending = value;
                continue;
            }
            if (line.startsWith("shown"))
                QVERIFY2(value == pending, qPrintable(QStringLiteral("round %1 (seed %2): the edit showed %3, not %4")
                                                          .arg(round).arg(seed).arg(QString::fromLatin1(value), QString::fromLatin1(pending))));
            lastShown = value;
            pending.clear();
        }
        QByteArrayList candidates{lastShown};
        if (!pending.isEmpty()) {
            candidates.append(pending);
            ++midEdit;
        }

        const QString restoreLog = folder + QStringLiteral("/restore.log");
        QProcess* restoring = Start(QStringLiteral("--restore"), restoreLog, temp, {QStringLiteral("0")});
        QVERIFY(restoring->waitForFinished(20000));
        QFile restored(restoreLog);
        QVERIFY(restored.open(QIODevice::ReadOnly));
        const QByteArray line = restored.readAll().trimmed();
        QVERIFY2(line.startsWith("restored: "), qPrintable(QStringLiteral("round %1 (seed %2): %3").arg(round).arg(seed).arg(QString::fromLatin1(line))));
        const QByteArray shown = line.mid(10);
        QVERIFY2(candidates.contains(shown),
                 qPrintable(QStringLiteral("round %1 (seed %2) after %3 lines: brought back %4, shown was %5")
                                .arg(round).arg(seed).arg(lines.size()).arg(QString::fromLatin1(shown),
                                                                        QString::fromLatin1(candidates.join(" or ")))));
        // The left folder went with the offer; the second copy removed its own at its end.
        QCOMPARE(QDir(temp).entryList({QStringLiteral("TavroKvpxTemp-*")}, QDir::Dirs), QStringList());
        delete editing;
        delete restoring;
    }
    qInfo("%d of %d rounds were killed inside an edit", midEdit, Rounds);
}

KV_TEST_ENTRY(CrashRecoverySlowTest)
{
    if (argc >= 4 && (QByteArray(argv[1]) == "--edit" || QByteArray(argv[1]) == "--restore"))
        return RunEditingCopy(argc, argv);
    TestEnvironment environment;
    QApplication app(argc, argv);
    CrashRecoverySlowTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "CrashRecoverySlowTest.moc"
