#pragma once

#include "ImageNormaliser.h"
#include "app/Job.h"

#include <QStringList>

#include <functional>

struct NormaliseBatchSettings {
    QString workingFolder;
    int quality = 92;
    int threads = 0;   // 0: one per core
    qint64 decodeMemory = 0;   // what the workers' decoders may hold at once; 0: by the thread count
};

// Called on the batch's caller thread for each file, strictly in input order, with its result;
// the result's messages have not been shown yet and the finished file (when Done) is the
// callee's from then on. Returning false stops the batch after this file.
using NormaliseCommit = std::function<bool(int index, NormaliseResult& result)>;

struct NormaliseBatchSummary {
    enum class End { Finished, Stopped, Cancelled };
    End end = End::Finished;
    int committed = 0;   // files handed to the commit: 0 .. committed-1
};

// Normalises files on worker threads, each with image components of its own, and hands the
// results to commit on the calling thread in input order: the same messages, files and order
// as one file after another, in a fraction of the time. Reports the file count once and a step
// after each commit.
//
// The batch stops after a Stopped result or a commit that returns false, and is cancelled when
// status asks for it after a commit (it is read once per file, as a job's loop does). Either
// way the files after that one are never committed: those not begun are not begun, and the
// finished files of those in flight are deleted.
NormaliseBatchSummary RunNormaliseBatch(const QStringList& files, const NormaliseBatchSettings& settings,
                                        const NormaliseCommit& commit, const JobReport& report = {},
                                        const WorkerStatusFlag* status = nullptr);
