#include "NormaliseBatch.h"

#include "ImageNormaliser.h"
#include "app/MemoryBudget.h"
#include "app/MessageNumbers.h"
#include "app/OrderedWorkers.h"

#include <QFile>
#include <QThread>

#include <algorithm>

namespace {

// What the decoders of a batch may hold at once, for each worker and at most: a 12 MP camera JPEG
// takes about 50 MB (progressive) or 10 MB, a 48 MP PNG 200 MB, a HEIF grid of 100 MP 800 MB. A
// picture larger than the whole goes alone.
constexpr qint64 DecodeMemoryPerWorker = 100LL * 1024 * 1024;
constexpr qint64 MostDecodeMemory = 1024LL * 1024 * 1024;

NormaliseResult NormaliseOne(const QString& file, const NormaliseBatchSettings& settings,
                             const WorkerStatusFlag* status, MemoryBudget& budget)
{
    try {
        // A cancel stops a long decode too, not only the next file.
        return NormaliseImage(file, settings.workingFolder, settings.quality, {status, &budget});
    } catch (...) {
        // Whatever a library threw fails this file only.
        NormaliseResult r;
        r.messages.append(JobMessage{Msg::ConversionFailed, {}});
        return r;
    }
}

} // namespace

NormaliseBatchSummary RunNormaliseBatch(const QStringList& files, const NormaliseBatchSettings& settings,
                                        const NormaliseCommit& commit, const JobReport& report,
                                        const WorkerStatusFlag* status)
{
    NormaliseBatchSummary summary;
    const int count = int(files.size());
    report.Total(count);
    if (count == 0)
        return summary;

    const int threads = std::min(count, settings.threads > 0 ? settings.threads
                                                            : std::max(1, QThread::idealThreadCount()));
    // Every worker decodes in one thread of its own; together they share one memory budget, so
    // that a batch of large pictures takes turns instead of taking gigabytes.
    MemoryBudget budget(settings.decodeMemory > 0 ? settings.decodeMemory
                                                  : std::min(MostDecodeMemory, threads * DecodeMemoryPerWorker));
    // Nothing after a stopped file is committed, so nothing after it is begun.
    OrderedWorkers<NormaliseResult> workers(
        count, [&](int index) { return NormaliseOne(files[index], settings, status, budget); },
        [](const NormaliseResult& r) { return r.outcome == NormaliseOutcome::Stopped; });
    // Workers take files in input order, but at most two per worker beyond the last commit:
    // while the caller shows a message box the workers wait, and a cancel throws away little.
    workers.Start(threads, 2 * threads);
    for (int i = 0; i < count; ++i) {
        NormaliseResult r = workers.Take(i);
        // An image whose decode the cancel stopped was never taken: it is not committed.
        if (r.cancelled) {
            summary.end = NormaliseBatchSummary::End::Cancelled;
            break;
        }
        const bool goOn = commit(i, r) && r.outcome != NormaliseOutcome::Stopped;
        summary.committed = i + 1;
        if (!goOn) {
            summary.end = NormaliseBatchSummary::End::Stopped;
            break;
        }
        report.Step();
        if (status && CancelRequested(*status)) {
            summary.end = NormaliseBatchSummary::End::Cancelled;
            break;
        }
    }
    // The finished files of results never committed are deleted.
    workers.Finish([](NormaliseResult& r) {
        if (r.outcome == NormaliseOutcome::Done)
            QFile::remove(r.path);
    });
    return summary;
}
