#include "RenderWorkerProcess.h"

#include "OfficeProcess.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

RenderWorkerProcess::~RenderWorkerProcess()
{
    Kill();
}

namespace {

// The texts in the file system's encoding, and the null-ended list of pointers execve takes.
std::vector<QByteArray> EncodedForExec(const QStringList& texts)
{
    std::vector<QByteArray> encoded;
    for (const QString& text : texts)
        encoded.push_back(QFile::encodeName(text));
    return encoded;
}

std::vector<char*> PointersForExec(std::vector<QByteArray>& texts)
{
    std::vector<char*> pointers;
    for (QByteArray& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

bool RenderWorkerProcess::Start(const QStringList& command, const QStringList& environment,
                                const QString& workingFolder, qint64 memoryBytes)
{
    Kill();
    if (command.isEmpty())
        return false;

    // Everything the child needs is made before the fork: after it, only calls safe there.
    std::vector<QByteArray> arguments = EncodedForExec(command);
    std::vector<char*> argv = PointersForExec(arguments);
    std::vector<QByteArray> variables = EncodedForExec(environment);
    std::vector<char*> envp = PointersForExec(variables);
    const QByteArray folder = QFile::encodeName(workingFolder);

    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        return false;
    // A slide's pixels are a few megabytes: room for one whole in the socket spares the worker
    // and us a wake-up for every few hundred kilobytes.
    const int room = 8 << 20;
    for (int socket : sockets) {
        ::setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
        ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(sockets[0]);
        ::close(sockets[1]);
        return false;
    }
    if (pid == 0) {
        OfficeProcess::PrepareChild(parent, memoryBytes);
        // The dup2 copies lose close-on-exec; everything else of ours is closed on exec.
        ::dup2(sockets[1], 0);
        ::dup2(sockets[1], 1);
        const int nothing = ::open("/dev/null", O_WRONLY);
        if (nothing >= 0)
            ::dup2(nothing, 2);
        if (!folder.isEmpty() && ::chdir(folder.constData()) != 0)
            ::_exit(127);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(sockets[1]);
    m_socket = sockets[0];
    m_pid = pid;
    return true;
}

bool RenderWorkerProcess::SendLine(const QByteArray& line)
{
    if (m_socket < 0)
        return false;
    const QByteArray whole = line + '\n';
    qsizetype sent = 0;
    while (sent < whole.size()) {
        const ssize_t n = ::send(m_socket, whole.constData() + sent, size_t(whole.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

void RenderWorkerProcess::Kill()
{
    if (m_pid > 0) {
        ::kill(-m_pid, SIGKILL);
        ::kill(m_pid, SIGKILL);
        while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        // The sandbox's own processes and the worker inside it die of the same signal a moment
        // later than the one waited for: nothing of the worker outlives this call.
        const auto last = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (OfficeProcess::GroupAlive(m_pid) && std::chrono::steady_clock::now() < last)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        m_pid = -1;
    }
    if (m_socket >= 0) {
        ::close(m_socket);
        m_socket = -1;
    }
}
