#include "ImageFixtures.h"
#include "TestEnvironment.h"
#include "document/Presentation.h"
#include "document/PresentationFile.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <memory>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A second real user of this machine for one test, removed again afterwards.
class ScopedUser {
public:
    ScopedUser()
        : m_name(QStringLiteral("kvsquat%1").arg(QCoreApplication::applicationPid() % 100000))
    {
        const QString useradd = QStandardPaths::findExecutable(QStringLiteral("useradd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        if (::geteuid() != 0 || useradd.isEmpty())
            return;
        if (QProcess::execute(useradd, {QStringLiteral("--system"), QStringLiteral("--no-create-home"),
                                        QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"), m_name}) != 0)
            return;
        if (const passwd* entry = ::getpwnam(m_name.toLocal8Bit().constData()))
            m_uid = entry->pw_uid;
    }
    ~ScopedUser()
    {
        if (m_uid != 0)
            QProcess::execute(QStandardPaths::findExecutable(QStringLiteral("userdel"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")}),
                              {m_name});
    }
    ScopedUser(const ScopedUser&) = delete;
    ScopedUser& operator=(const ScopedUser&) = delete;

    bool Made() const { return m_uid != 0; }
    uid_t Uid() const { return m_uid; }

    // Makes the folder path as this user's, private to them, as their own program would.
    bool Squat(const QString& path) const
    {
        const QByteArray encoded = QFile::encodeName(path);
        return ::mkdir(encoded.constData(), 0700) == 0 && ::chown(encoded.constData(), m_uid, m_uid) == 0;
    }

private:
    QString m_name;
    uid_t m_uid = 0;
};

} // namespace

// Another user of the machine makes, in the shared temporary folder, the folders this user's
// program would take (its working folder, Qt's runtime folder, the single-copy folder): the
// window starts all the same, in fresh private folders of its own, and leaves theirs alone.
class SharedTempFolderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void squattersDoNotKeepTheWindowFromStarting();
};

void SharedTempFolderTest::squattersDoNotKeepTheWindowFromStarting()
{
    const ScopedUser other;
    if (!other.Made())
        QSKIP("needs root to make a second user with useradd");
    QTemporaryDir dir;
    const QString shared = dir.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(shared));
    QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString uid = QString::number(::geteuid());
    const QString user = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
    const QStringList squatted{shared + QStringLiteral("/TavroKvpxTemp-") + uid, shared + QStringLiteral("/runtime-") + user,
                               shared + QStringLiteral("/korvantaplex-") + uid};
    for (const QString& path : squatted)
        QVERIFY(other.Squat(path));
    const QString photo = dir.filePath(QStringLiteral("photo.jpg"));
    QVERIFY(ImageFixtures::WriteFile(photo, ImageFixtures::JpegBytes(QSize(320, 240), Qt::darkGreen)));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.insert(QStringLiteral("TMPDIR"), shared);
    environment.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("home/.config")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess window;
    window.setProcessEnvironment(environment);
    window.setStandardOutputFile(QProcess::nullDevice());
    window.setStandardErrorFile(QProcess::nullDevice());
    window.start(DesktopExecutable(), {photo});
    QVERIFY(window.waitForStarted());

    // The photo handed to it becomes a presentation in a fresh working folder beside the
    // squatted one: the window is up and working.
    const QDir temp(shared);
    QDeadlineTimer limit(30000);
    QString journal;
    while (journal.isEmpty() && !limit.hasExpired() && window.state() == QProcess::Running) {
        for (const QString& folder : temp.entryList({QStringLiteral("TavroKvpxTemp-") + uid + QStringLiteral("-??????")}, QDir::Dirs)) {
            const QStringList plfs = QDir(temp.filePath(folder)).entryList({QStringLiteral("*.plf")}, QDir::Files);
            if (!plfs.isEmpty())
                journal = temp.filePath(folder) + u'/' + plfs.first();
        }
        QThread::msleep(50);
    }
    QVERIFY2(window.state() == QProcess::Running, qPrintable(QStringLiteral("ended with %1").arg(window.exitCode())));
    QVERIFY(!journal.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        Presentation record;
        return ReadPresentationRecord(journal, record) && record.Count() == 1;
    }(), 10000);
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(QFileInfo(journal).path()).constData(), &info), 0);
    QCOMPARE(info.st_uid, ::geteuid());
    QCOMPARE(info.st_mode & 0777, 0700u);
    // Its single-copy folder is a fresh private one too.
    QCOMPARE(temp.entryList({QStringLiteral("korvantaplex-") + uid + QStringLiteral("-??????")}, QDir::Dirs).size(), 1);

    ::kill(pid_t(window.processId()), SIGTERM);
    QVERIFY(window.waitForFinished(10000));
    QCOMPARE(window.exitCode(), 0);
    for (const QString& path : squatted) {
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QCOMPARE(info.st_uid, other.Uid());
    }
}

KV_TEST_MAIN(SharedTempFolderTest, QApplication)
#include "SharedTempFolderTest.moc"
