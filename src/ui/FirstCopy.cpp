#include "FirstCopy.h"

#include "app/HandOverRequest.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray Answer = QByteArrayLiteral("ok\n");

// A later copy with files waits this long for the first copy's window (its start-up may ask the
// user something first), looking again every LookAgainMs.
constexpr int HandOverWaitMs = 60000;
constexpr int LookAgainMs = 100;
constexpr int SocketWaitMs = 5000;
// The first copy serves this many requests at once; each must arrive whole within the deadline.
// A request is a few bytes from a copy starting on the same machine: neither limit is ever
// near for a real one.
constexpr int MaxConnections = 8;
constexpr int RequestDeadlineMs = 3000;
// How often the first copy makes sure that it is still listening (an accept that fails, say for
// want of descriptors, closes the server and removes its socket).
constexpr int ListenCheckMs = 1000;

bool IsPrivateFolder(const QString& folder)
{
    struct stat info;
    return ::lstat(QFile::encodeName(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_uid == ::geteuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// The first of this user's private "<name>-XXXXXX" folders in the temporary folder, by name, so
// that every copy of the user finds the same one.
QString FirstFreshFolder(const QString& name)
{
    const QDir temp(QDir::tempPath());
    for (const QString& entry : temp.entryList({name + QStringLiteral("-??????")}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks, QDir::Name)) {
        if (IsPrivateFolder(temp.filePath(entry)))
            return temp.filePath(entry);
    }
    return QString();
}

// The user's own folder in the shared temporary folder, for when there is no runtime folder:
// made private, and used only when it is a real folder of this user's that no one else can enter.
// When another user holds the name, a fresh private name beside it is taken (the first such
// folder of this user, so that later copies find it too). Empty when nothing works; *refused
// then names the folder in the way.
QString PrivateFolderInTemp(QString* refused)
{
    const QString name = QStringLiteral("korvantaplex-%1").arg(::geteuid());
    const QString folder = QDir(QDir::tempPath()).filePath(name);
    ::mkdir(QFile::encodeName(folder).constData(), S_IRWXU);
    if (IsPrivateFolder(folder))
        return folder;
    QString fresh = FirstFreshFolder(name);
    if (fresh.isEmpty()) {
        QByteArray made = QFile::encodeName(folder + QStringLiteral("-XXXXXX"));
        if (::mkdtemp(made.data()))
            fresh = FirstFreshFolder(name);
    }
    if (fresh.isEmpty())
        *refused = folder;
    return fresh;
}

// Whether the process at the other end of the socket runs as this user.
bool PeerIsThisUser(const QLocalSocket* socket)
{
    struct ucred peer = {};
    socklen_t size = sizeof peer;
    return ::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0
        && peer.uid == ::geteuid();
}

} // namespace

QString FirstCopy::InstanceMarker()
{
    return QStringLiteral("File Converter Program Made By TAVRO");
}

FirstCopy::FirstCopy(const QString& folder, QObject* parent)
    : QObject(parent)
    , m_folder(folder)
{
    // Qt hands out the runtime folder only when it is the user's own with no access for others.
    if (m_folder.isEmpty())
        m_folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (m_folder.isEmpty())
        m_folder = PrivateFolderInTemp(&m_refusedFolder);
}

FirstCopy::~FirstCopy()
{
    WithdrawWindow();
}

QString FirstCopy::LockPath() const
{
    return QDir(m_folder).filePath(InstanceMarker() + QStringLiteral(".lock"));
}

QString FirstCopy::ServerName() const
{
    // A full path: the socket lives in the user's own folder, out of other users' reach.
    return QDir(m_folder).filePath(InstanceMarker());
}

bool FirstCopy::TryLock()
{
    m_lock = std::make_unique<QLockFile>(LockPath());
    // A lock left by a copy that has died is taken over; a living copy's lock never goes stale.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return true;
    m_lock.reset();
    return false;
}

FirstCopy::Sent FirstCopy::SendRequest(const QByteArray& request) const
{
    QLocalSocket socket;
    socket.connectToServer(ServerName());
    if (!socket.waitForConnected(2000))
        return Sent::NoServer;   // the first copy has no window yet
    socket.write(request);
    socket.waitForBytesWritten(SocketWaitMs);
    QByteArray answer;
    QDeadlineTimer deadline(SocketWaitMs);
    while (answer.size() < Answer.size() && !deadline.hasExpired()
           && (socket.bytesAvailable() > 0 || socket.waitForReadyRead(int(deadline.remainingTime()))))
        answer += socket.read(Answer.size() - answer.size());
    socket.disconnectFromServer();
    return answer == Answer ? Sent::Answered : Sent::NoAnswer;
}

bool FirstCopy::Acquire(const QStringList& files)
{
    m_handOverFailed = false;
    // Without a private folder no copy can be told apart from another: this one stays out.
    if (m_folder.isEmpty())
        return false;
    QDir().mkpath(m_folder);
    if (TryLock())
        return true;
    const QByteArray request = EncodeHandOver(files);
    const QDeadlineTimer limit(files.isEmpty() ? 0 : HandOverWaitMs);
    for (;;) {
        const Sent sent = SendRequest(request);
        if (sent == Sent::Answered)
            return false;
        // A first copy that takes the connection but never answers, or whose window never comes
        // while files wait, has not got them: that is said, not passed over.
        if (sent == Sent::NoAnswer || limit.hasExpired()) {
            m_handOverFailed = sent == Sent::NoAnswer || !files.isEmpty();
            return false;
        }
        QThread::msleep(LookAgainMs);
        if (TryLock())
            return true;
    }
}

void FirstCopy::PublishWindow(QWidget* window)
{
    m_window = window;
    if (m_server)
        return;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->setMaxPendingConnections(MaxConnections);
    connect(m_server, &QLocalServer::newConnection, this, &FirstCopy::OnConnection);
    Listen();
    m_watch = new QTimer(this);
    connect(m_watch, &QTimer::timeout, this, &FirstCopy::KeepListening);
    m_watch->start(ListenCheckMs);
}

void FirstCopy::Listen()
{
    m_server->close();
    // We hold the lock, so a socket file left behind belongs to a copy that has died (or to
    // this one's server that failed).
    QLocalServer::removeServer(ServerName());
    m_server->listen(ServerName());
}

void FirstCopy::KeepListening()
{
    struct stat info;
    if (m_server && (!m_server->isListening() || ::lstat(QFile::encodeName(ServerName()).constData(), &info) != 0
                     || !S_ISSOCK(info.st_mode)))
        Listen();
}

void FirstCopy::WithdrawWindow()
{
    m_window = nullptr;
    delete m_watch;
    m_watch = nullptr;
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
}

void FirstCopy::OnConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!PeerIsThisUser(socket) || m_connections >= MaxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_connections;
        connect(socket, &QObject::destroyed, this, [this] { --m_connections; });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A request that has not arrived whole by then never will: its place goes to another.
        QTimer::singleShot(RequestDeadlineMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        // What the socket has delivered so far; a request may come in pieces.
        auto received = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, received] { OnRequest(socket, *received); });
    }
    KeepListening();
}

void FirstCopy::OnRequest(QLocalSocket* socket, QByteArray& received)
{
    received += socket->read(MaxHandOverBytes + 1 - received.size());
    const HandOver request = ParseHandOver(received);
    if (request.status == HandOver::Status::Incomplete)
        return;
    if (request.status != HandOver::Status::Invalid) {
        if (m_window)
            BringToFront(m_window);
        if (request.status == HandOver::Status::Open)
            Q_EMIT FilesHandedOver(request.files);
    }
    socket->write(Answer);
    socket->flush();
    socket->disconnectFromServer();
}

void FirstCopy::BringToFront(QWidget* window)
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
