#pragma once

#include "OfficeEngine.h"
#include "OfficeProcess.h"
#include "OfficeSandbox.h"
#include "RenderFrameReader.h"
#include "RenderWorkerProcess.h"
#include "app/Job.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

// The slides of one deck drawn by our render worker inside the sandbox (the office through its C
// API, or poppler for a PDF): the deck is opened once, and each slide is painted at the size
// asked for, straight into pixels sent to us. Slides may be asked for from several threads at once; the
// worker paints them one after the other in the order asked, while the callers encode those
// already painted.
//
// One thread of ours starts the worker and reads what it sends (the worker dies with that
// thread). It ends the worker at once when the user cancels, when the worker makes no progress
// for the idle limit while something is asked of it (PageTooSlow when a page takes longer than
// the page limit), and on Close.
class OfficeKitSlides {
public:
    struct Setup {
        QString worker;          // our render worker program
        QStringList arguments;
        QString jobFolder;       // the deck's private folder, which the worker may change
        QStringList writable;    // what else it may change (the office's profile)
        OfficeSandbox sandbox = OfficeSandbox::None();
        OfficeProcess::Limits limits;
    };

    OfficeKitSlides() = default;
    ~OfficeKitSlides();
    OfficeKitSlides(const OfficeKitSlides&) = delete;
    OfficeKitSlides& operator=(const OfficeKitSlides&) = delete;

    // Opens deck (a file inside the job folder). CannotStart when the worker or what it loads
    // cannot be started; NotAPresentation for a document of another kind. status must outlive
    // the slides (until Close): cancelling ends the worker at once.
    OfficeStatus Open(const QString& deck, const Setup& setup, const WorkerStatusFlag& status);

    // A worker kept for many decks, one after the other: Start loads it (Ok once it is ready;
    // cancelling through status, when given, ends the start), then OpenDocument and
    // CloseDocument for each deck. Between decks it waits, using no processor. A deck cancelled,
    // stuck or crashing ends the worker (IsIdle false): start it again for the next one.
    OfficeStatus Start(const Setup& setup, const WorkerStatusFlag* status = nullptr);
    OfficeStatus OpenDocument(const QString& deck, const WorkerStatusFlag& status);
    void CloseDocument();
    bool IsIdle() const;
    int PageCount() const;
    QSizeF PageSize(int number) const;   // points, 1-based
    // The slide painted at exactly size pixels, flattened on white; null when it cannot be.
    QImage Render(int number, const QSize& size) const;
    // Whether the page (1-based) is painted and waits to be taken.
    bool IsPainted(int number) const;
    // Why slides could no longer be had (Ok while the worker serves).
    OfficeStatus Failure() const;
    void Close();

private:
    enum class Stage { Starting, Idle, Opening, Open, Closing, Ended };

    void Serve(QStringList command, QStringList environment, QString workingFolder, qint64 memoryBytes);
    bool Handle(const RenderFrameReader::Frame& frame);   // under m_mutex; false: the stream is wrong
    void End(OfficeStatus failure);                 // under m_mutex
    void Wake() const;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    Stage m_stage = Stage::Ended;
    OfficeStatus m_failure = OfficeStatus::Ok;       // why the worker ended
    OfficeStatus m_openFailure = OfficeStatus::Ok;   // why the last deck could not be opened
    QList<QSizeF> m_sizes;                        // points
    mutable std::set<int> m_asked;                // page indexes asked and not yet painted
    struct Painted {
        QByteArray pixels;   // the worker's own, flattened by the caller that takes them
        QSize size;
    };
    mutable std::map<int, Painted> m_painted;     // painted and not yet taken (empty: it failed)
    mutable std::chrono::steady_clock::time_point m_lastProgress;
    qint64 m_peakBytes = 0;   // the worker's largest address space seen
    const WorkerStatusFlag* m_status = nullptr;
    OfficeProcess::Limits m_limits;
    bool m_closing = false;
    mutable RenderWorkerProcess m_process;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
};

// The worker's BGRA premultiplied pixels as an opaque image on white.
QImage FlattenOnWhite(const uchar* pixels, int width, int height);
