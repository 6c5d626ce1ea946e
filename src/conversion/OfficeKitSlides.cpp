/*
 * Drives a render worker process that opens a deck and paints its pages on request. One thread
 * runs Serve, which starts the worker, reads its frames and applies limits and cancelling. Callers
 * send command lines, then wait on m_changed until Handle or End has moved m_stage on. The stage,
 * page sizes, pages asked for and pages painted are shared under m_mutex. Start must reach Idle
 * before OpenDocument, and Render works only while a deck is open. CloseDocument returns a live
 * worker to Idle for another deck, while Close ends the worker and joins the thread.
 */
#include "OfficeKitSlides.h"

#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <vector>
#include <unistd.h>

using namespace RenderProtocol;

namespace {

// Several reasons collapse into Refused: a password, a bad command and a failed page look alike to
// the caller. Memory trouble is told apart later, by measuring, since no frame names it.
OfficeStatus StatusOf(Failure failure)
{
    switch (failure) {
    case Failure::CannotStart:
        return OfficeStatus::CannotStart;
    case Failure::NotSlides:
        return OfficeStatus::NotAPresentation;
    case Failure::Refused:
    case Failure::Password:
    case Failure::BadCommand:
    case Failure::PageFailed:
        break;
    }
    return OfficeStatus::Refused;
}

} // namespace

// Takes four bytes a pixel in the order blue, green, red, alpha, rows packed without padding, so
// pixels must hold width * height * 4 bytes. A null image comes back when Qt cannot allocate it.
QImage FlattenOnWhite(const uchar* pixels, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    for (int y = 0; y < height; ++y) {
        const uchar* from = pixels + std::size_t(y) * std::size_t(width) * 4;
        QRgb* to = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x, from += 4) {
            // Premultiplied: what the slide leaves uncovered is white showing through.
            const int uncovered = 255 - from[3];
            // With alpha 128 and blue 0, uncovered is 127 and the result 127; with alpha 0 it is
            // 255, plain white. The bound catches a colour larger than its alpha: 120 at alpha 100
            // would give 275, which would spill into the next channel.
            const int blue = std::min(255, from[0] + uncovered);
            const int green = std::min(255, from[1] + uncovered);
            const int red = std::min(255, from[2] + uncovered);
            to[x] = qRgb(red, green, blue);
        }
    }
    return image;
}

// Close joins the thread; destroying a std::thread that is still joinable would end the program.
OfficeKitSlides::~OfficeKitSlides()
{
    Close();
}

OfficeStatus OfficeKitSlides::Open(const QString& deck, const Setup& setup, const WorkerStatusFlag& status)
{
    const OfficeStatus started = Start(setup, &status);
    if (started != OfficeStatus::Ok)
        return started;
    // The result is kept before Close, because ending the thread there may record Cancelled as the
    // failure.
    const OfficeStatus opened = OpenDocument(deck, status);
    if (opened != OfficeStatus::Ok)
        Close();
    return opened;
}

// Blocks until the worker reports Ready or has ended. The status passed in is watched during that
// time, so a cancel also ends a slow start.
OfficeStatus OfficeKitSlides::Start(const Setup& setup, const WorkerStatusFlag* status)
{
    // An earlier run must be joined first: assigning to m_thread while it is joinable would end
    // the program.
    Close();
    if (setup.worker.isEmpty())
        return OfficeStatus::CannotStart;
    QStringList command = QStringList{setup.worker} + setup.arguments;
    if (setup.sandbox.Usable())
        command = setup.sandbox.Command(setup.worker, setup.arguments, QStringList{setup.jobFolder} + setup.writable,
                                        setup.jobFolder);
    // The office reads little of the environment: its temporary folder, and where the user's fonts
    // are (the sandbox shows those read-only).
    QStringList environment = {
        QStringLiteral("PATH=/usr/bin:/bin"),
        QStringLiteral("TMPDIR=") + setup.jobFolder + QStringLiteral("/tmp"),
        QStringLiteral("SAL_USE_VCLPLUGIN=svp"),
        QStringLiteral("LANG=C.UTF-8"),
    };
    for (const char* name : {"HOME", "FONTCONFIG_FILE", "FONTCONFIG_PATH", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        const QByteArray value = qgetenv(name);
        if (!value.isEmpty())
            environment << QString::fromLatin1(name) + QLatin1Char('=') + QString::fromLocal8Bit(value);
    }
    // Non-blocking at both ends: draining stops when the pipe is empty, and a write to a full pipe
    // fails at once, which does no harm as a wake-up is already waiting there.
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        m_wake[0] = m_wake[1] = -1;
        return OfficeStatus::CannotStart;
    }
    {
        // All of this is set before the thread exists, since Serve reads it from its first round.
        // m_closing in particular was set by the Close above and would make the new thread give up
        // at once.
        std::lock_guard lock(m_mutex);
        m_stage = Stage::Starting;
        m_failure = OfficeStatus::Ok;
        m_status = status;
        m_limits = setup.limits;
#ifdef KV_SANITIZED_BUILD
        // The sanitizers' shadow memory takes more address space than any bound allows.
        m_limits.memoryBytes = 0;
#endif
        m_closing = false;
        m_lastProgress = std::chrono::steady_clock::now();
        m_peakBytes = 0;
    }
    m_thread = std::thread(&OfficeKitSlides::Serve, this, command, environment, setup.jobFolder,
                           m_limits.memoryBytes);
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_stage == Stage::Idle || m_stage == Stage::Ended; });
    if (m_stage == Stage::Idle)
        return OfficeStatus::Ok;
    const OfficeStatus failure = m_failure == OfficeStatus::Ok ? OfficeStatus::CannotStart : m_failure;
    // Close takes m_mutex itself and joins a thread that may need it, so the lock has to be
    // released first.
    lock.unlock();
    Close();
    return failure;
}

bool OfficeKitSlides::IsIdle() const
{
    std::lock_guard lock(m_mutex);
    return m_stage == Stage::Idle;
}

// Needs an idle worker. After a deck fails to open, the worker may be Idle again and can take the
// next one; once it has Ended, only a new Start helps. On success m_status stays set, so
// cancelling still works while slides are painted.
OfficeStatus OfficeKitSlides::OpenDocument(const QString& deck, const WorkerStatusFlag& status)
{
    std::unique_lock lock(m_mutex);
    if (m_stage != Stage::Idle)
        return m_stage == Stage::Ended ? OfficeStatus::Crashed : OfficeStatus::CannotStart;
    m_status = &status;
    m_openFailure = OfficeStatus::Ok;
    m_stage = Stage::Opening;
    m_lastProgress = std::chrono::steady_clock::now();
    // The peak starts again for each deck, so memory used on an earlier one does not turn this
    // deck's failure into OutOfMemory.
    m_peakBytes = 0;
    // The fully encoded URL keeps the command on one line of plain ASCII: a space in the path
    // becomes %20.
    if (!m_process.SendLine("open " + QUrl::fromLocalFile(deck).toString(QUrl::FullyEncoded).toUtf8())) {
        End(OfficeStatus::Crashed);
        return OfficeStatus::Crashed;
    }
    // Serve may be in a poll without a timeout, entered while Idle. Waking it makes it see the new
    // stage and apply the limits and the cancel flag.
    Wake();
    m_changed.wait(lock, [this] { return m_stage != Stage::Opening; });
    if (m_stage == Stage::Open)
        return OfficeStatus::Ok;
    m_status = nullptr;
    if (m_stage == Stage::Idle)
        return m_openFailure;
    return m_failure == OfficeStatus::Ok ? OfficeStatus::Crashed : m_failure;
}

// Also clears up when the worker has already ended: the wait is then skipped and only the deck's
// data goes. The caller's status may be destroyed after this returns, as m_status no longer points
// to it.
void OfficeKitSlides::CloseDocument()
{
    std::unique_lock lock(m_mutex);
    if (m_stage == Stage::Open) {
        m_stage = Stage::Closing;
        m_lastProgress = std::chrono::steady_clock::now();
        if (m_process.SendLine("close"))
            Wake();
        else
            End(OfficeStatus::Crashed);
        m_changed.wait(lock, [this] { return m_stage != Stage::Closing; });
    }
    m_status = nullptr;
    m_sizes.clear();
    m_asked.clear();
    m_painted.clear();
}

void OfficeKitSlides::Wake() const
{
    if (m_wake[1] >= 0) {
        const char one = 1;
        (void)!::write(m_wake[1], &one, 1);
    }
}

// Call with m_mutex held. The first failure is kept and later calls do nothing, so a worker that
// reports a reason and then drops its socket is still told by that reason.
void OfficeKitSlides::End(OfficeStatus failure)
{
    if (m_stage == Stage::Ended)
        return;
    // A deck that takes the office to its memory bound fails to load or kills it.
    if (failure == OfficeStatus::Refused || failure == OfficeStatus::Crashed || failure == OfficeStatus::CannotStart) {
        OfficeProcess::Result seen;
        // Measured before the Kill below, while the processes can still be looked at. If they are
        // gone already, the samples Serve took earlier still count.
        seen.peakMemoryBytes = std::max(m_peakBytes, OfficeProcess::GroupLargestBytes(m_process.Pid()));
        // While Starting no deck is loaded, so high memory use then is not blamed on one.
        if (m_stage != Stage::Starting && OfficeProcess::NearMemoryLimit(seen, m_limits))
            failure = OfficeStatus::OutOfMemory;
    }
    if (m_failure == OfficeStatus::Ok)
        m_failure = failure;
    m_stage = Stage::Ended;
    m_process.Kill();
    m_changed.notify_all();
}

// Call with m_mutex held. False means the frame does not fit the current stage or was not asked
// for, and Serve then ends the worker as Crashed. A reported failure that is handled returns true.
bool OfficeKitSlides::Handle(const RenderFrameReader::Frame& frame)
{
    const FrameHeader& header = frame.header;
    switch (header.kind) {
    case FrameKind::Ready:
        if (m_stage != Stage::Starting || header.a != kVersion)
            return false;
        m_stage = Stage::Idle;
        m_changed.notify_all();
        return true;
    case FrameKind::Opened: {
        if (m_stage != Stage::Opening)
            return false;
        QList<QSizeF> sizes;
        // A double, so the divisions below keep fractions: at 20 units a point, a width of 14410
        // gives 720.5 points.
        const double unitsPerPoint = header.b;
        for (quint32 i = 0; i < header.a; ++i) {
            PageEntry entry;
            // Copied out rather than cast, because the payload's bytes need not be aligned for a
            // PageEntry.
            std::memcpy(&entry, frame.payload.constData() + qsizetype(i) * qsizetype(sizeof entry), sizeof entry);
            // A page without a size stays in the count; it cannot be drawn.
            const bool sized = entry.width > 0 && entry.height > 0;
            sizes.append(sized ? QSizeF(entry.width / unitsPerPoint, entry.height / unitsPerPoint) : QSizeF());
        }
        m_sizes = sizes;
        m_stage = Stage::Open;
        m_changed.notify_all();
        return true;
    }
    case FrameKind::Page: {
        // Counts from 0, as Render's index does: slide 1 is index 0.
        const int index = int(header.a);
        if (m_stage != Stage::Open || !m_asked.count(index))
            return false;
        m_asked.erase(index);
        m_painted[index] = Painted{frame.payload, QSize(int(header.b), int(header.c))};
        m_changed.notify_all();
        return true;
    }
    case FrameKind::Failed:
        if (RenderProtocol::Failure(header.a) == RenderProtocol::Failure::PageFailed && m_stage == Stage::Open) {
            const int index = int(header.b);
            if (!m_asked.count(index))
                return false;
            m_asked.erase(index);
            // An empty entry still answers the request: the waiting Render wakes, finds no size
            // and returns a null image, while the other slides go on.
            m_painted[index] = Painted{};
            m_changed.notify_all();
            return true;
        }
        if (m_stage == Stage::Opening) {
            // The deck could not be opened; the worker waits for the next one.
            m_openFailure = StatusOf(RenderProtocol::Failure(header.a));
            if (m_openFailure == OfficeStatus::Refused) {
                OfficeProcess::Result seen;
                seen.peakMemoryBytes = std::max(m_peakBytes, OfficeProcess::GroupLargestBytes(m_process.Pid()));
                if (OfficeProcess::NearMemoryLimit(seen, m_limits))
                    m_openFailure = OfficeStatus::OutOfMemory;
            }
            m_stage = Stage::Idle;
            m_changed.notify_all();
            return true;
        }
        End(StatusOf(RenderProtocol::Failure(header.a)));
        return true;
    case FrameKind::Closed:
        if (m_stage != Stage::Closing)
            return false;
        m_stage = Stage::Idle;
        m_changed.notify_all();
        return true;
    }
    return false;
}

// The body of m_thread. It holds m_mutex while it reads or changes the stage, and releases it to
// wait, receive and take frames apart. It leaves the loop only once the stage is Ended.
void OfficeKitSlides::Serve(QStringList command, QStringList environment, QString workingFolder, qint64 memoryBytes)
{
    // Started from this thread, the worker dies with it.
    const bool started = m_process.Start(command, environment, workingFolder, memoryBytes);
    std::unique_lock lock(m_mutex);
    if (!started) {
        End(OfficeStatus::CannotStart);
        return;
    }
    RenderFrameReader reader;
    const int socket = m_process.Socket();
    auto nextSample = std::chrono::steady_clock::now();
    // 4 MiB a read. A 1920 x 1080 page takes 8294400 bytes, so it needs at least two reads; the
    // reader keeps the unfinished part between rounds.
    std::vector<char> chunk(4 << 20);
    while (m_stage != Stage::Ended) {
        if (m_closing) {
            End(OfficeStatus::Cancelled);
            break;
        }
        if (m_status && CancelRequested(*m_status)) {
            End(OfficeStatus::Cancelled);
            break;
        }
        // The limits hold while the worker owes us something: starting, opening, closing, or a
        // page. Idle between decks it waits without a limit, and so does this thread.
        const bool owing = m_stage == Stage::Starting || m_stage == Stage::Opening || m_stage == Stage::Closing
            || (m_stage == Stage::Open && !m_asked.empty());
        const auto now = std::chrono::steady_clock::now();
        // Keeps the clock at now while nothing is owed, so time spent waiting for work does not
        // count against the next request.
        if (!owing)
            m_lastProgress = now;
        // The memory bound is told apart by how close the worker came to it: looked at four
        // times a second while it works.
        if (owing && now >= nextSample && m_limits.memoryBytes > 0) {
            nextSample = now + std::chrono::milliseconds(250);
            m_peakBytes = std::max(m_peakBytes, OfficeProcess::GroupLargestBytes(m_process.Pid()));
        }
        const qint64 silentMs
            = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_lastProgress).count();
        // A page is painted in well under a second; one that takes far longer is a deck made
        // to hold its renderer, told as such.
        const bool painting = m_stage == Stage::Open && !m_asked.empty();
        // With idleMs 60000 and pageMs 20000, a page gets 20 seconds of silence and opening a deck
        // gets 60.
        const qint64 limitMs = painting ? std::min(m_limits.idleMs, m_limits.pageMs) : m_limits.idleMs;
        if (owing && silentMs >= limitMs) {
            End(painting ? OfficeStatus::PageTooSlow : OfficeStatus::TimedOut);
            break;
        }
        lock.unlock();
        // Cancelling is looked at a few times a second; the wake pipe ends the wait at once.
        struct pollfd fds[2] = {{socket, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        // Idle waits until the socket or the pipe stirs. Otherwise, with 40 ms of the limit left
        // it waits 40 ms, and with 5000 ms left it waits 100, so cancelling is noticed soon.
        const int timeout = m_stage == Stage::Idle ? -1 : int(std::clamp<qint64>(limitMs - silentMs, 1, 100));
        const int ready = ::poll(fds, 2, timeout);
        if (ready > 0 && (fds[1].revents & POLLIN)) {
            char drained[64];
            // Emptied completely, since a byte left behind would make each later poll return at
            // once.
            while (::read(m_wake[0], drained, sizeof drained) > 0) {
            }
        }
        ssize_t got = 0;
        bool gone = false;
        if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            got = ::recv(socket, chunk.data(), chunk.size(), MSG_DONTWAIT);
            // Zero bytes mean the worker closed its end. EAGAIN and EINTR only mean there is
            // nothing to read now, so the next round tries again.
            gone = got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR);
        }
        // The frames are taken apart before the lock is taken: callers that take painted slides
        // or ask for more never wait for a page's bytes to be copied.
        std::vector<RenderFrameReader::Frame> frames;
        bool broken = false;
        if (got > 0) {
            reader.Append(chunk.data(), got);
            RenderFrameReader::Frame frame;
            RenderFrameReader::Result result;
            while ((result = reader.Next(&frame)) == RenderFrameReader::Result::Frame)
                frames.push_back(std::move(frame));
            broken = result == RenderFrameReader::Result::Broken;
        }
        lock.lock();
        // A cancel that came while the worker was answering wins over the answer: the deck the
        // user gave up on is not reported open.
        if (m_status && CancelRequested(*m_status)) {
            End(OfficeStatus::Cancelled);
            break;
        }
        // Any bytes count as progress, not just whole frames, so a large page that arrives slowly
        // is not taken for a hang.
        if (got > 0)
            m_lastProgress = std::chrono::steady_clock::now();
        for (const RenderFrameReader::Frame& frame : frames) {
            if (!Handle(frame)) {
                End(OfficeStatus::Crashed);
                break;
            }
            if (m_stage == Stage::Ended)
                break;
        }
        if (broken)
            End(OfficeStatus::Crashed);
        if (gone) {
            // Ended before the office was loaded: it cannot be started here; later: it crashed.
            End(m_stage == Stage::Starting ? OfficeStatus::CannotStart : OfficeStatus::Crashed);
        }
    }
    m_process.Kill();
}

int OfficeKitSlides::PageCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_sizes.size());
}

QSizeF OfficeKitSlides::PageSize(int number) const
{
    std::lock_guard lock(m_mutex);
    if (number < 1 || number > m_sizes.size())
        return QSizeF();
    return m_sizes.at(number - 1);
}

// Asks the worker for the slide and waits for it. Taking a painted page removes it from m_painted,
// so drawing the same slide again asks anew. The wait also ends, with a null image, when the deck
// is closed or the worker ends.
QImage OfficeKitSlides::Render(int number, const QSize& size) const
{
    if (size.isEmpty() || size.width() > int(kMaxSide) || size.height() > int(kMaxSide))
        return QImage();
    std::unique_lock lock(m_mutex);
    if (number < 1 || number > m_sizes.size() || m_stage != Stage::Open)
        return QImage();
    const int index = number - 1;
    for (;;) {
        const auto painted = m_painted.find(index);
        if (painted != m_painted.end()) {
            const Painted page = std::move(painted->second);
            m_painted.erase(painted);
            if (page.size.isEmpty())
                return QImage();
            // A page painted at another size has just been dropped; the loop goes on and asks for
            // this size.
            if (page.size == size) {
                // Flattening works on this call's own page, so other callers need not wait for it.
                lock.unlock();
                return FlattenOnWhite(reinterpret_cast<const uchar*>(page.pixels.constData()), size.width(),
                                      size.height());
            }
        }
        if (m_stage != Stage::Open)
            return QImage();
        if (!m_asked.count(index)) {
            // The page limit starts with the first page owed. With others pending the clock is
            // left alone, so further requests cannot keep extending the time of a worker that is
            // stuck.
            if (m_asked.empty())
                m_lastProgress = std::chrono::steady_clock::now();
            m_asked.insert(index);
            const QByteArray paint = QByteArrayLiteral("paint ") + QByteArray::number(index) + ' '
                + QByteArray::number(size.width()) + ' ' + QByteArray::number(size.height());
            if (!m_process.SendLine(paint)) {
                m_asked.erase(index);
                return QImage();
            }
            Wake();
        }
        m_changed.wait(lock, [this, index] { return m_painted.count(index) || m_stage != Stage::Open; });
    }
}

// Also true for a page that failed, as its empty entry means Render will not have to wait.
bool OfficeKitSlides::IsPainted(int number) const
{
    std::lock_guard lock(m_mutex);
    return m_painted.count(number - 1) > 0;
}

// Why the worker ended, still readable after Close until the next Start. Closing a running worker
// that had no failure leaves Cancelled here.
OfficeStatus OfficeKitSlides::Failure() const
{
    std::lock_guard lock(m_mutex);
    return m_failure;
}

// The order matters: the flag is set, the thread woken and then joined without the lock, which it
// needs to finish. Can be called again, or before any Start.
void OfficeKitSlides::Close()
{
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    Wake();
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard lock(m_mutex);
    m_process.Kill();
    m_stage = Stage::Ended;
    m_sizes.clear();
    m_asked.clear();
    m_painted.clear();
    m_status = nullptr;
    // Closed only after the join, as Serve polls the read end. Setting -1 turns a later Wake into
    // nothing and keeps a second Close from closing a number that has been reused.
    for (int& fd : m_wake) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}
