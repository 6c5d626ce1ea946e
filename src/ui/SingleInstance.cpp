#include "SingleInstance.h"

#include <QApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QWidget>

namespace {

const QByteArray RaiseRequest = QByteArrayLiteral("raise\n");

} // namespace

QString SingleInstance::InstanceMarker()
{
    return QStringLiteral("File Converter Program Made By TAVRO");
}

SingleInstance::SingleInstance(const QString& folder, QObject* parent)
    : QObject(parent)
    , m_folder(folder)
{
    if (m_folder.isEmpty())
        m_folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (m_folder.isEmpty())
        m_folder = QDir::tempPath();
}

SingleInstance::~SingleInstance()
{
    WithdrawWindow();
}

QString SingleInstance::LockPath() const
{
    return QDir(m_folder).filePath(InstanceMarker() + QStringLiteral(".lock"));
}

QString SingleInstance::ServerName() const
{
    // A full path: the socket lives in the user's own folder, out of other users' reach.
    return QDir(m_folder).filePath(InstanceMarker());
}

bool SingleInstance::Acquire()
{
    QDir().mkpath(m_folder);
    m_lock = std::make_unique<QLockFile>(LockPath());
    // A lock left by a copy that has died is taken over; a living copy's lock never goes stale.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return true;
    m_lock.reset();

    QLocalSocket socket;
    socket.connectToServer(ServerName());
    if (!socket.waitForConnected(2000))
        return false;   // the first copy has no window yet
    socket.write(RaiseRequest);
    socket.waitForBytesWritten(2000);
    socket.waitForReadyRead(2000);
    socket.disconnectFromServer();
    return false;
}

void SingleInstance::PublishWindow(QWidget* window)
{
    m_window = window;
    if (m_server)
        return;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket file left behind belongs to a copy that has died.
    QLocalServer::removeServer(ServerName());
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::OnConnection);
    if (!m_server->listen(ServerName())) {
        delete m_server;
        m_server = nullptr;
    }
}

void SingleInstance::WithdrawWindow()
{
    m_window = nullptr;
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
}

void SingleInstance::OnConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            const QByteArray request = socket->readAll();
            if (request.startsWith(RaiseRequest.trimmed()) && m_window)
                BringToFront(m_window);
            socket->write("ok\n");
            socket->flush();
            socket->disconnectFromServer();
        });
    }
}

void SingleInstance::BringToFront(QWidget* window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    QWidget* front = QApplication::activeModalWidget();
    if (!front || (front != window && front->window() == nullptr))
        front = window;
    front->raise();
    front->activateWindow();
}
