#include "TestEnvironment.h"
#include "app/FolderLock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cerrno>
#include <csignal>

// A folder locked by another process: waited for, refused once the wait is over, taken once the
// other process is gone however it ended.
class FolderLockTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void heldByAnotherProcess();
    void missingFolder();
};

void FolderLockTest::heldByAnotherProcess()
{
    const QString flock = QStandardPaths::findExecutable(QStringLiteral("flock"));
    if (flock.isEmpty())
        QSKIP("needs flock(1) to hold a lock from a second process");
    QTemporaryDir folder;
    QProcess other;
    // --close: the lock is flock's own, not also its command's, so it ends with flock.
    other.start(flock, {QStringLiteral("--exclusive"), QStringLiteral("--close"), folder.path(), QStringLiteral("sleep"),
                        QStringLiteral("20")});
    QVERIFY(other.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    while (FolderLock(folder.path()).Held() && clock.elapsed() < 10000)
        QThread::msleep(10);

    clock.restart();
    const FolderLock waited(folder.path(), 300);
    QCOMPARE(waited.Outcome(), FolderLock::Result::Busy);
    QVERIFY(clock.elapsed() >= 300);

    // The holder is killed while we wait: the lock is ours as soon as it is gone.
    QThread* killer = QThread::create([&other] {
        QThread::msleep(200);
        ::kill(pid_t(other.processId()), SIGKILL);
    });
    killer->start();
    clock.restart();
    const FolderLock taken(folder.path(), 10000);
    killer->wait();
    delete killer;
    QVERIFY(taken.Held());
    QVERIFY(clock.elapsed() < 5000);
    QVERIFY(other.waitForFinished());
}

void FolderLockTest::missingFolder()
{
    QTemporaryDir dir;
    const FolderLock lock(dir.filePath(QStringLiteral("gone")), 1000);
    QCOMPARE(lock.Outcome(), FolderLock::Result::Failed);
    QCOMPARE(lock.Error(), ENOENT);
}

KV_TEST_MAIN(FolderLockTest, QCoreApplication)
#include "FolderLockTest.moc"
