// Benchmark, not a test: how long the thumbnail strip keeps the GUI thread when it is given 500
// photo-sized images, and how long the thumbnails take to appear. Runs headless.
//   cmake --build build --target thumbnail-strip-bench
//   QT_QPA_PLATFORM=offscreen build/thumbnail-strip-bench [COUNT]
#include "ImageFixtures.h"
#include "document/Presentation.h"
#include "ui/CIkThumb.h"
#include "ui/ThumbnailOperations.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

struct Measured {
    qint64 blockedMs = 0;     // the list calls themselves: reload, scroll to the end, select
    qint64 readyMs = 0;       // until every thumbnail is there
    int longestGapMs = 0;     // the longest the event loop went unserved meanwhile
};

Measured Measure(const QString& folder, Presentation& presentation, int count)
{
    CIkThumb list;
    list.resize(610, 225);
    list.show();
    ThumbnailOperations ops(list, presentation, [&folder] { return folder; });
    bool ready = false;
    QObject::connect(&list, &CIkThumb::ThumbnailsReady, &list, [&ready] { ready = true; });
    Measured m;
    QElapsedTimer timer;
    timer.start();
    ops.ReloadThumbnails(0);
    ops.ScrollTo(std::max(0, count - 3));   // the last three in view, as the controller shows the end
    ops.SelectThumbnail(count - 1);
    m.blockedMs = timer.elapsed();
    QElapsedTimer gap;
    gap.start();
    while (!ready && timer.elapsed() < 120000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        m.longestGapMs = std::max<int>(m.longestGapMs, int(gap.restart()));
    }
    m.readyMs = timer.elapsed();
    return m;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 500;
    QTemporaryDir folder;
    Presentation presentation;
    ImageFixtures::FillPresentation(presentation, folder.path(), count, QSize(1024, 768));

    // The first build makes every thumbnail; the second finds them in the cache file.
    const Measured fresh = Measure(folder.path(), presentation, count);
    const Measured cached = Measure(folder.path(), presentation, count);
    std::printf("%d images of 1024 x 768      first build   from the cache file\n", count);
    std::printf("GUI thread held by the calls  %6lld ms     %6lld ms\n", fresh.blockedMs, cached.blockedMs);
    std::printf("longest pause of the GUI      %6d ms     %6d ms\n", fresh.longestGapMs, cached.longestGapMs);
    std::printf("all thumbnails shown after    %6lld ms     %6lld ms\n", fresh.readyMs, cached.readyMs);
    return 0;
}
