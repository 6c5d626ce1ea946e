#include "ThreadPriority.h"

#include <algorithm>
#include <cerrno>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Ten nice steps make the window's thread about ten times as weighty as a worker, so a busy
// batch still uses every idle core but yields at once when the window has something to do.
constexpr int BackgroundStep = 10;
constexpr int LowestNice = 19;

id_t ThreadId()
{
    return id_t(::syscall(SYS_gettid));
}

} // namespace

int CurrentThreadNice()
{
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, ThreadId());
    return errno == 0 ? nice : 0;
}

void LowerCurrentThreadPriority()
{
    // On Linux the "process" of setpriority is the thread id: only this thread changes. The
    // step is taken from the main thread's value, so calling this again changes nothing. A
    // failure leaves the thread as it was, which is slower to yield but otherwise harmless.
    errno = 0;
    const int mainNice = ::getpriority(PRIO_PROCESS, id_t(::getpid()));
    const int target = std::min(LowestNice, (errno == 0 ? mainNice : 0) + BackgroundStep);
    if (target <= CurrentThreadNice())
        return;
    (void)::setpriority(PRIO_PROCESS, ThreadId(), target);
}
