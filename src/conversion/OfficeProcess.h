#pragma once

#include "app/Job.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Runs the office as a child in a process group of its own, so that cancelling or a time limit
// ends all of it: the start script, the splash helper and the real office process.
class OfficeProcess {
public:
    enum class Outcome { Finished, FailedToStart, Cancelled, TimedOut };

    struct Result {
        Outcome outcome = Outcome::FailedToStart;
        int exitCode = -1;
        bool crashed = false;
    };

    // Waits for the program; polls status and the time limit meanwhile. On every outcome the
    // whole group is gone when this returns (SIGTERM, then SIGKILL after killGraceMs).
    static Result Run(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment, const QString& workingDirectory,
                      qint64 timeLimitMs, const WorkerStatusFlag& status, int killGraceMs = 5000);

    // Ends every process of the group: SIGTERM, then SIGKILL once the grace time is over.
    static void EndGroup(qint64 groupId, int killGraceMs);
    static bool GroupAlive(qint64 groupId);
};
