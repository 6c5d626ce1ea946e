#include "OfficeProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Stat line of /proc/PID: "pid (comm) state ppid pgrp ..."; comm may hold spaces and ')'.
bool ReadStat(const QString& pid, char* state, qint64* group)
{
    QFile file(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = file.read(1024);
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return false;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 3 || fields.at(0).isEmpty())
        return false;
    *state = fields.at(0).at(0);
    bool ok = false;
    *group = fields.at(2).toLongLong(&ok);
    return ok;
}

} // namespace

bool OfficeProcess::GroupAlive(qint64 groupId)
{
    if (groupId <= 0)
        return false;
    if (::kill(pid_t(-groupId), 0) != 0 && errno == ESRCH)
        return false;
    // A group of zombies only is gone for our purpose; they wait for their parent to reap them.
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry.isEmpty() || !entry.at(0).isDigit())
            continue;
        char state = 0;
        qint64 group = 0;
        if (ReadStat(entry, &state, &group) && group == groupId && state != 'Z' && state != 'X')
            return true;
    }
    return false;
}

void OfficeProcess::EndGroup(qint64 groupId, int killGraceMs)
{
    if (!GroupAlive(groupId))
        return;
    ::kill(pid_t(-groupId), SIGTERM);
    QDeadlineTimer grace(killGraceMs);
    while (!grace.hasExpired()) {
        if (!GroupAlive(groupId))
            return;
        QThread::msleep(20);
    }
    ::kill(pid_t(-groupId), SIGKILL);
    QDeadlineTimer last(2000);
    while (GroupAlive(groupId) && !last.hasExpired())
        QThread::msleep(10);
}

OfficeProcess::Result OfficeProcess::Run(const QString& program, const QStringList& arguments,
                                         const QProcessEnvironment& environment,
                                         const QString& workingDirectory, qint64 timeLimitMs,
                                         const WorkerStatusFlag& status, int killGraceMs)
{
    Result result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingDirectory);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // A session of its own makes the child the leader of a new process group whose id is its pid.
    process.setChildProcessModifier([] { ::setsid(); });
    process.start();
    if (!process.waitForStarted(30000)) {
        process.kill();
        process.waitForFinished(1000);
        return result;
    }
    const qint64 group = process.processId();

    QDeadlineTimer deadline(timeLimitMs);
    result.outcome = Outcome::Finished;
    while (process.state() != QProcess::NotRunning) {
        if (process.waitForFinished(50))
            break;
        if (CancelRequested(status)) {
            result.outcome = Outcome::Cancelled;
            break;
        }
        if (deadline.hasExpired()) {
            result.outcome = Outcome::TimedOut;
            break;
        }
    }
    // The start script may have ended while the office it started still runs, and a cancelled
    // run is still running: either way nothing of the group may outlive this call.
    EndGroup(group, killGraceMs);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(2000);
    }
    if (result.outcome == Outcome::Finished) {
        result.crashed = process.exitStatus() == QProcess::CrashExit;
        result.exitCode = process.exitCode();
    }
    return result;
}
