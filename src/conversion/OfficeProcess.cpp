#include "OfficeProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

struct ProcessStat {
    char state = 0;
    qint64 group = 0;
    qint64 cpuTicks = 0;   // user + system, own and of waited-for children
    qint64 virtualBytes = 0;
};

// Stat line of /proc/PID: "pid (comm) state ppid pgrp ..."; comm may hold spaces and ')'.
bool ReadStat(const QString& pid, ProcessStat* stat)
{
    QFile file(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = file.read(1024);
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return false;
    // From the state on: state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt
    // utime stime cutime cstime priority nice num_threads itrealvalue starttime vsize ...
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 21 || fields.at(0).isEmpty())
        return false;
    bool ok = false;
    stat->state = fields.at(0).at(0);
    stat->group = fields.at(2).toLongLong(&ok);
    if (!ok)
        return false;
    stat->cpuTicks = 0;
    for (int i = 11; i <= 14; ++i)
        stat->cpuTicks += std::max<qint64>(0, fields.at(i).toLongLong());
    stat->virtualBytes = std::max<qint64>(0, fields.at(20).toLongLong());
    return true;
}

struct GroupState {
    int running = 0;   // processes that are not zombies
    qint64 cpuTicks = 0;
    qint64 largestVirtualBytes = 0;
};

qint64 TicksToMs(qint64 ticks)
{
    static const long ticksPerSecond = std::max(1L, ::sysconf(_SC_CLK_TCK));
    return ticks * 1000 / ticksPerSecond;
}

GroupState ScanGroup(qint64 groupId)
{
    GroupState state;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry.isEmpty() || !entry.at(0).isDigit())
            continue;
        ProcessStat stat;
        if (!ReadStat(entry, &stat) || stat.group != groupId)
            continue;
        state.cpuTicks += stat.cpuTicks;
        state.largestVirtualBytes = std::max(state.largestVirtualBytes, stat.virtualBytes);
        if (stat.state != 'Z' && stat.state != 'X')
            ++state.running;
    }
    return state;
}

} // namespace

void OfficeProcess::PrepareChild(pid_t parent, qint64 memoryBytes)
{
    ::setsid();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        ::_exit(127);
    if (memoryBytes > 0) {
        const struct rlimit bound = {rlim_t(memoryBytes), rlim_t(memoryBytes)};
        ::setrlimit(RLIMIT_AS, &bound);
    }
}

bool OfficeProcess::GroupAlive(qint64 groupId)
{
    if (groupId <= 0)
        return false;
    if (::kill(pid_t(-groupId), 0) != 0 && errno == ESRCH)
        return false;
    // A group of zombies only is gone for our purpose; they wait for their parent to reap them.
    return ScanGroup(groupId).running > 0;
}

qint64 OfficeProcess::GroupCpuMs(qint64 groupId)
{
    return groupId > 0 ? TicksToMs(ScanGroup(groupId).cpuTicks) : 0;
}

qint64 OfficeProcess::GroupLargestBytes(qint64 groupId)
{
    return groupId > 0 ? ScanGroup(groupId).largestVirtualBytes : 0;
}

bool OfficeProcess::NearMemoryLimit(const Result& result, const Limits& limits)
{
    // An allocation that fails asks for more than is left, often as much as is already taken,
    // and the last look may have come before the final growth: three quarters is close.
    return limits.memoryBytes > 0 && result.peakMemoryBytes >= limits.memoryBytes / 4 * 3;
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
                                         const QString& workingDirectory, const Limits& limits,
                                         const WorkerStatusFlag& status, bool keepOutput,
                                         const WorkerStatusFlag* stop)
{
    Result result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingDirectory);
    process.setStandardInputFile(QProcess::nullDevice());
    if (!keepOutput)
        process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // A session of its own makes the child the leader of a new process group whose id is its pid.
    // It dies with the thread that starts it (a program killed outright leaves no office behind),
    // and the bound on its address space holds for everything it starts.
    const pid_t parent = ::getpid();
    const qint64 memoryBytes = limits.memoryBytes;
    process.setChildProcessModifier([parent, memoryBytes] { PrepareChild(parent, memoryBytes); });
    process.start();
    if (!process.waitForStarted(30000)) {
        process.kill();
        process.waitForFinished(1000);
        return result;
    }
    const qint64 group = process.processId();

    // Reading the group's processor time and memory scans /proc: a few times within the idle
    // limit is enough for the time; memory grows faster, so it is looked at four times a second.
    const qint64 samplePeriodMs = std::clamp<qint64>(limits.idleMs / 4, 10, 250);
    const QDeadlineTimer ceiling(limits.ceilingMs);
    QDeadlineTimer idle(limits.idleMs);
    QDeadlineTimer nextSample(samplePeriodMs);
    qint64 cpuAtProgress = 0;
    result.outcome = Outcome::Finished;
    while (process.state() != QProcess::NotRunning) {
        if (process.waitForFinished(std::min<qint64>(50, samplePeriodMs)))
            break;
        if (CancelRequested(status) || (stop && CancelRequested(*stop))) {
            result.outcome = Outcome::Cancelled;
            break;
        }
        // Idle time is up only if a fresh look at the group agrees.
        if (nextSample.hasExpired() || idle.hasExpired()) {
            nextSample.setRemainingTime(samplePeriodMs);
            const GroupState now = ScanGroup(group);
            const qint64 cpu = TicksToMs(now.cpuTicks);
            result.peakMemoryBytes = std::max(result.peakMemoryBytes, now.largestVirtualBytes);
            // A process that ends unwaited-for takes its time along: count from the lower sum.
            cpuAtProgress = std::min(cpuAtProgress, cpu);
            if (cpu - cpuAtProgress >= limits.progressCpuMs) {
                cpuAtProgress = cpu;
                idle.setRemainingTime(limits.idleMs);
            }
        }
        if (idle.hasExpired() || ceiling.hasExpired()) {
            result.outcome = Outcome::TimedOut;
            break;
        }
    }
    // The start script may have ended while the office it started still runs, and a cancelled
    // run is still running: either way nothing of the group may outlive this call.
    EndGroup(group, limits.killGraceMs);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(2000);
    }
    if (result.outcome == Outcome::Finished) {
        result.crashed = process.exitStatus() == QProcess::CrashExit;
        result.exitCode = process.exitCode();
        if (keepOutput)
            result.standardOutput = process.readAllStandardOutput();
    }
    return result;
}
