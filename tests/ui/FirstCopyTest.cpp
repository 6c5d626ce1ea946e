#include "TestEnvironment.h"
#include "ui/FirstCopy.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QtConcurrent>

#include <cerrno>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// The first copy's socket under misuse: idle connections by the hundred, a socket that goes
// away, a first copy that never answers. Later copies must still get through, or say why not.
class FirstCopyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void idleConnectionsAreBoundedAndTimedOut();
    void listensAgainWhenItsSocketIsGone();
    void laterCopyTellsWhenNoOneAnswers();
};

namespace {

sockaddr_un Address(const QString& path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    std::memcpy(address.sun_path, encoded.constData(), std::min<size_t>(encoded.size(), sizeof address.sun_path - 1));
    return address;
}

// A connection that sends nothing and stays open, as a misbehaving process would hold it. While
// the server's queue is full the connection is tried again once the server has had its turn.
int IdleConnection(const QString& path)
{
    const sockaddr_un address = Address(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return -1;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return fd;
        const int failure = errno;
        ::close(fd);
        if (failure != EAGAIN)
            return -1;
        QTest::qWait(10);
    }
    return -1;
}

bool ClosedByServer(int fd)
{
    char byte;
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

int CountClosed(const QList<int>& fds)
{
    return int(std::count_if(fds.begin(), fds.end(), ClosedByServer));
}

// A later copy started with a file, on a thread of its own (it blocks while it asks).
QFuture<bool> LaterCopy(const QString& folder, const QString& file)
{
    return QtConcurrent::run([folder, file] { return FirstCopy(folder).Acquire({file}); });
}

} // namespace

void FirstCopyTest::idleConnectionsAreBoundedAndTimedOut()
{
    QTemporaryDir folder;
    FirstCopy first(folder.path());
    QVERIFY(first.Acquire());
    QWidget window;
    first.PublishWindow(&window);
    QSignalSpy handed(&first, &FirstCopy::FilesHandedOver);

    QList<int> idle;
    for (int i = 0; i < 200; ++i) {
        const int fd = IdleConnection(first.ServerName());
        QVERIFY(fd >= 0);
        idle.append(fd);
    }
    // Beyond the few it serves at once, connections are closed right away ...
    QTRY_VERIFY_WITH_TIMEOUT(CountClosed(idle) >= 190, 2000);
    // ... and the others once their deadline has passed, without a byte having come.
    QTRY_COMPARE_WITH_TIMEOUT(CountClosed(idle), 200, 6000);
    for (const int fd : std::as_const(idle))
        ::close(fd);

    const QFuture<bool> later = LaterCopy(folder.path(), QStringLiteral("/photos/a.jpg"));
    QTRY_VERIFY(later.isFinished());
    QVERIFY(!later.result());
    QCOMPARE(handed.size(), 1);
    QCOMPARE(handed.at(0).at(0).toStringList(), QStringList{QStringLiteral("/photos/a.jpg")});
}

void FirstCopyTest::listensAgainWhenItsSocketIsGone()
{
    QTemporaryDir folder;
    FirstCopy first(folder.path());
    QVERIFY(first.Acquire());
    QWidget window;
    first.PublishWindow(&window);
    QSignalSpy handed(&first, &FirstCopy::FilesHandedOver);
    QVERIFY(QFile::remove(first.ServerName()));

    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(first.ServerName()), 3000);
    const QFuture<bool> later = LaterCopy(folder.path(), QStringLiteral("/photos/b.jpg"));
    QTRY_VERIFY(later.isFinished());
    QVERIFY(!later.result());
    QCOMPARE(handed.size(), 1);
}

void FirstCopyTest::laterCopyTellsWhenNoOneAnswers()
{
    QTemporaryDir folder;
    FirstCopy first(folder.path());
    QVERIFY(first.Acquire());
    // A socket that takes connections and never answers: a first copy that hangs.
    const int silent = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = Address(first.ServerName());
    QCOMPARE(::bind(silent, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    QCOMPARE(::listen(silent, 8), 0);

    FirstCopy later(folder.path());
    QVERIFY(!later.Acquire({QStringLiteral("/photos/c.jpg")}));
    QVERIFY(later.HandOverFailed());
    ::close(silent);
}

KV_TEST_MAIN(FirstCopyTest, QApplication)
#include "FirstCopyTest.moc"
