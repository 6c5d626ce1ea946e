#pragma once

#include "ThreadPriority.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

// Runs work(0) .. work(count - 1) on threads of its own and hands the results to one caller in
// index order, so a batch done on several cores says and leaves exactly what it would one item
// after another. Workers begin at most `window` items beyond the last one taken: while the caller
// waits on the user the workers wait too, and a stop throws away little work.
//
// Plain std::thread and std::mutex, not Qt's thread pool: the sanitizers see every hand-over,
// and work in flight never competes with Qt's own pool for threads. The workers run below the
// caller's priority: the caller (and the window, when there is one) must never wait for a core.
template <typename Result>
class OrderedWorkers {
public:
    using Work = std::function<Result(int index)>;
    // Whether nothing after this result is to be begun (a full working folder, say).
    using EndsBatch = std::function<bool(const Result&)>;
    // Called on the caller's thread for each finished result that was never taken.
    using Discard = std::function<void(Result&)>;

    OrderedWorkers(int count, Work work, EndsBatch endsBatch = {})
        : m_work(std::move(work)), m_endsBatch(std::move(endsBatch)), m_results(size_t(std::max(0, count))),
          m_limit(std::max(0, count))
    {
    }
    ~OrderedWorkers() { Finish(); }
    OrderedWorkers(const OrderedWorkers&) = delete;
    OrderedWorkers& operator=(const OrderedWorkers&) = delete;

    void Start(int threads, int window)
    {
        m_window = std::max(1, window);
        const int count = std::min(std::max(1, threads), m_limit);
        for (int i = 0; i < count; ++i)
            m_threads.emplace_back([this] { Run(); });
    }

    // Waits for the result of index, which must not have been taken yet. An exception the work
    // threw is thrown here, on the caller's thread; so is asking for an item after the end.
    Result Take(int index)
    {
        std::unique_lock lock(m_mutex);
        Slot& slot = m_results.at(size_t(index));
        m_ready.wait(lock, [&] {
            return slot.result.has_value() || slot.error || (index >= m_limit && index >= m_next);
        });
        if (!slot.result && !slot.error)
            throw std::out_of_range("OrderedWorkers: an item after the end of the batch");
        m_taken = std::max(m_taken, index + 1);
        m_room.notify_all();
        if (slot.error)
            std::rethrow_exception(std::exchange(slot.error, nullptr));
        Result result = std::move(*slot.result);
        slot.result.reset();
        return result;
    }

    // No item is begun any more; waits for those in flight and discards every result not taken.
    void Finish(const Discard& discard = {})
    {
        {
            std::lock_guard lock(m_mutex);
            m_ending = true;
        }
        m_room.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
        m_threads.clear();
        for (Slot& slot : m_results) {
            if (slot.result && discard)
                discard(*slot.result);
            slot = Slot();
        }
    }

private:
    struct Slot {
        std::optional<Result> result;
        std::exception_ptr error;
    };

    void Run()
    {
        LowerCurrentThreadPriority();
        for (;;) {
            int index = 0;
            {
                std::unique_lock lock(m_mutex);
                m_room.wait(lock, [&] { return m_ending || m_next >= m_limit || m_next < m_taken + m_window; });
                if (m_ending || m_next >= m_limit)
                    return;
                index = m_next++;
            }
            Slot slot;
            try {
                slot.result = m_work(index);
            } catch (...) {
                // Whatever a library threw goes to the caller instead of ending the process.
                slot.error = std::current_exception();
            }
            std::lock_guard lock(m_mutex);
            if (slot.result && m_endsBatch && m_endsBatch(*slot.result))
                m_limit = std::min(m_limit, index + 1);
            m_results[size_t(index)] = std::move(slot);
            m_ready.notify_all();
        }
    }

    const Work m_work;
    const EndsBatch m_endsBatch;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_ready;   // a result arrived
    std::condition_variable m_room;    // a take made room, or the batch ends
    std::vector<Slot> m_results;
    int m_next = 0;    // the next item to begin
    int m_limit;       // items from here on are not begun
    int m_taken = 0;   // items before this one were taken
    int m_window = 1;
    bool m_ending = false;
};
