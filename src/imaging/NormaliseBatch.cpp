#include "NormaliseBatch.h"

#include "ImageComponents.h"

#include <QFile>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

constexpr int MessageConversionFailed = 169;

// The workers' side of a batch. Workers take files in input order, but at most Window files
// beyond the last commit: while the caller shows a message box the workers wait, and a cancel
// throws away little work.
class Workers {
public:
    Workers(const QStringList& files, const NormaliseBatchSettings& settings)
        : m_files(files), m_settings(settings), m_results(size_t(files.size())), m_limit(int(files.size()))
    {
    }

    ~Workers() { Finish(); }

    void Start(int count)
    {
        m_window = 2 * count;
        for (int i = 0; i < count; ++i)
            m_threads.emplace_back([this] { Work(); });
    }

    NormaliseResult Take(int index)
    {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [&] { return m_results[size_t(index)].has_value(); });
        NormaliseResult r = std::move(*m_results[size_t(index)]);
        m_results[size_t(index)].reset();
        m_committed = index + 1;
        m_room.notify_all();
        return r;
    }

    // No file is begun any more; the finished files of results never taken are deleted.
    void Finish()
    {
        {
            std::lock_guard lock(m_mutex);
            m_ending = true;
        }
        m_room.notify_all();
        for (std::thread& t : m_threads)
            t.join();
        m_threads.clear();
        for (std::optional<NormaliseResult>& r : m_results) {
            if (r && r->outcome == NormaliseOutcome::Done)
                QFile::remove(r->path);
            r.reset();
        }
    }

private:
    void Work()
    {
        ImageComponents components;
        for (;;) {
            int index = 0;
            {
                std::unique_lock lock(m_mutex);
                m_room.wait(lock, [&] {
                    return m_ending || m_next >= m_limit || m_next < m_committed + m_window;
                });
                if (m_ending || m_next >= m_limit)
                    return;
                index = m_next++;
            }
            NormaliseResult r = Normalise(components, index);
            std::lock_guard lock(m_mutex);
            // Nothing after a stopped file is committed, so nothing after it is begun.
            if (r.outcome == NormaliseOutcome::Stopped)
                m_limit = std::min(m_limit, index + 1);
            m_results[size_t(index)] = std::move(r);
            m_ready.notify_all();
        }
    }

    NormaliseResult Normalise(ImageComponents& components, int index) const
    {
        try {
            return NormaliseImage(components, m_files[index], m_settings.workingFolder, m_settings.quality);
        } catch (...) {
            // Whatever a library threw must not end the process from a worker thread.
            components.ReleaseHeldImage();
            NormaliseResult r;
            r.messages.append(JobMessage{MessageConversionFailed, {}});
            return r;
        }
    }

    const QStringList m_files;
    const NormaliseBatchSettings m_settings;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_ready;   // a result arrived
    std::condition_variable m_room;    // a commit made room, or the batch ends
    std::vector<std::optional<NormaliseResult>> m_results;
    int m_next = 0;        // the next file to begin
    int m_limit;           // files from here on are not begun
    int m_committed = 0;   // files taken by the caller
    int m_window = 2;
    bool m_ending = false;
};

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

    const int threads = settings.threads > 0 ? settings.threads : std::max(1, QThread::idealThreadCount());
    Workers workers(files, settings);
    workers.Start(std::min(threads, count));
    for (int i = 0; i < count; ++i) {
        NormaliseResult r = workers.Take(i);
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
    workers.Finish();
    return summary;
}
