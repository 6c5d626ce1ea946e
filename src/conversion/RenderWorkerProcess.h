#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// The render worker as a child process: a session and process group of its own (so ending the
// group ends the sandbox and all in it), killed when the thread that started it ends, its
// address space bounded. Its standard input and output are one socket to us, which is written
// without a signal when the worker is gone (commands are short: they never fill it).
class RenderWorkerProcess {
public:
    RenderWorkerProcess() = default;
    ~RenderWorkerProcess();
    RenderWorkerProcess(const RenderWorkerProcess&) = delete;
    RenderWorkerProcess& operator=(const RenderWorkerProcess&) = delete;

    // command: the program and its arguments; environment: "NAME=value" each.
    bool Start(const QStringList& command, const QStringList& environment, const QString& workingFolder,
               qint64 memoryBytes);
    bool Running() const { return m_pid > 0; }
    int Socket() const { return m_socket; }
    pid_t Pid() const { return m_pid; }
    // The whole line, or false when the worker is gone.
    bool SendLine(const QByteArray& line);
    // Ends the worker's whole group at once and reaps it. Safe to call more than once.
    void Kill();

private:
    pid_t m_pid = -1;
    int m_socket = -1;
};
