#pragma once

#include "app/Job.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// Runs the office as a child in a process group of its own, so that cancelling or a time limit
// ends all of it: the start script, the splash helper and the real office process. The child
// is killed when the thread that started it ends, so an office never outlives its program.
class OfficeProcess {
public:
    enum class Outcome { Finished, FailedToStart, Cancelled, TimedOut };

    // A heavy deck on a busy machine takes long, so the time taken says little; an office that
    // hangs stops using the processor. A run is given up when the group used less than
    // progressCpuMs of processor time within idleMs, or after ceilingMs whatever it does.
    struct Limits {
        qint64 idleMs = 120000;
        qint64 ceilingMs = 30 * 60000;
        qint64 progressCpuMs = 200;
        int killGraceMs = 5000;   // from SIGTERM to SIGKILL
        qint64 memoryBytes = 0;   // address space of each process; 0: unbounded
        qint64 pageMs = 30000;    // a render worker's page (the export has no pages to time)
        // An export shows no progress until its PDF is whole: what a deck of known length may
        // take is idleMs and this much a slide (the heaviest deck we know needs under 0.5 s).
        qint64 msPerSlide = 5000;
    };

    struct Result {
        Outcome outcome = Outcome::FailedToStart;
        int exitCode = -1;
        bool crashed = false;
        qint64 peakMemoryBytes = 0;   // the largest address space seen of one of its processes
        QByteArray standardOutput;   // only when asked for
    };

    // Waits for the program; polls status and the limits meanwhile. On every outcome the whole
    // group is gone when this returns. A cancel request in stop (when given) ends it as well:
    // an office that runs beside others is ended with them.
    static Result Run(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment, const QString& workingDirectory,
                      const Limits& limits, const WorkerStatusFlag& status, bool keepOutput = false,
                      const WorkerStatusFlag* stop = nullptr);

    // In a child between fork and exec (only calls safe there): a session and process group of
    // its own, killed when the parent thread ends (ended at once when parent is gone already),
    // and the bound on its address space (none when 0), which holds for all it starts.
    static void PrepareChild(pid_t parent, qint64 memoryBytes);

    // Ends every process of the group: SIGTERM, then SIGKILL once the grace time is over.
    static void EndGroup(qint64 groupId, int killGraceMs);
    static bool GroupAlive(qint64 groupId);
    // Processor time the group's processes used so far, with their children that they waited for.
    static qint64 GroupCpuMs(qint64 groupId);
    // The largest address space of one of the group's processes.
    static qint64 GroupLargestBytes(qint64 groupId);
    // Whether a run that made nothing ended on the memory bound: its processes came close to it.
    static bool NearMemoryLimit(const Result& result, const Limits& limits);
};
