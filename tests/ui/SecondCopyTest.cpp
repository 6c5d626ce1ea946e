#include "ImageTestTools.h"
#include "TestEnvironment.h"
#include "app/FolderLock.h"
#include "app/WorkingFolder.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

// Two copies of the desktop program at once, each with a runtime folder of its own (another login
// session, sudo -u, a sandboxed launcher), so that neither hands its files to the other: the
// second takes a working folder of its own and leaves the first copy's working images alone.
class SecondCopyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void leavesTheFirstCopysWorkAlone();

private:
    std::unique_ptr<QProcess> Start(const QString& runtimeFolder);
    // Waits until a copy has made folder; true when it holds it.
    static bool HeldByACopy(const QString& folder);

    QTemporaryDir m_dir;
};

std::unique_ptr<QProcess> SecondCopyTest::Start(const QString& runtimeFolder)
{
    QDir().mkpath(runtimeFolder);
    QFile::setPermissions(runtimeFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), m_dir.filePath(QStringLiteral("tmp")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    auto copy = std::make_unique<QProcess>();
    copy->setProcessEnvironment(environment);
    copy->setStandardOutputFile(QProcess::nullDevice());
    copy->setStandardErrorFile(QProcess::nullDevice());
    copy->start(DesktopExecutable(), {});
    return copy;
}

bool SecondCopyTest::HeldByACopy(const QString& folder)
{
    QDeadlineTimer limit(30000);
    while (!QFileInfo(folder).isDir() && !limit.hasExpired())
        QThread::msleep(20);
    // A copy locks its folder right after making it; a probe of ours at that moment would take
    // the lock for an instant and send the copy to another folder, so it comes well after.
    QThread::msleep(300);
    return FolderLock(folder).Outcome() == FolderLock::Result::Busy;
}

void SecondCopyTest::leavesTheFirstCopysWorkAlone()
{
    if (DesktopExecutable().isEmpty())
        QSKIP("the desktop program is not built");
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("tmp"))));
    const QString firstFolder = m_dir.filePath(QStringLiteral("tmp/")) + WorkingFolderName();
    const auto first = Start(m_dir.filePath(QStringLiteral("run-a")));
    QVERIFY(first->waitForStarted());
    QVERIFY(HeldByACopy(firstFolder));
    const QByteArray image = "the first copy's converted slide";
    QVERIFY(ImageTestTools::WriteBytes(firstFolder + QStringLiteral("/PPTConvD-001.jpg"), image));

    const auto second = Start(m_dir.filePath(QStringLiteral("run-b")));
    QVERIFY(second->waitForStarted());
    QVERIFY(HeldByACopy(firstFolder + QStringLiteral("-2")));
    QCOMPARE(ImageTestTools::ReadBytes(firstFolder + QStringLiteral("/PPTConvD-001.jpg")), image);
    QVERIFY(FolderLock(firstFolder).Outcome() == FolderLock::Result::Busy);

    first->kill();
    second->kill();
    QVERIFY(first->waitForFinished());
    QVERIFY(second->waitForFinished());
}

KV_TEST_MAIN(SecondCopyTest, QApplication)
#include "SecondCopyTest.moc"
