// Benchmark, not a test: how long the window's event loop goes without turning while the
// progress dialog runs each long job: converting a deck, adding photos, saving 500 images. The
// goal is no stall over 100 ms, on a busy machine too. Runs headless or on a display.
//   cmake --build build --target window-stall-bench
//   QT_QPA_PLATFORM=offscreen build/window-stall-bench [--deck FILE] [PHOTO...]
// Without --deck the conversion runs on a scripted office of 60 slides (the drawing and
// encoding are real); without photos it makes 50 of 12 megapixels first.
#include "ImageFixtures.h"
#include "ScriptedOfficeEngine.h"
#include "document/AddImagesInput.h"
#include "app/EventLoopStallProbe.h"
#include "app/MemoryReuse.h"
#include "conversion/ConversionWorker.h"
#include "conversion/LibreOfficeEngine.h"
#include "document/AddImagesWorker.h"
#include "document/Presentation.h"
#include "document/SaveToFolder.h"
#include "ui/KVCATDlg.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

struct Figures {
    qint64 longestStallMs = 0;
    qint64 stallEndedAtMs = 0;
    qint64 wallMs = 0;
};

// Runs job in the progress dialog as the window does, with the probe on the window's thread.
Figures RunInDialog(AppState mode, const JobFunction& job)
{
    EventLoopStallProbe probe;
    QElapsedTimer wall;
    wall.start();
    probe.Start();
    KVCATDlg dialog(*TextTable::BuiltIn(), mode, job);
    dialog.exec();
    dialog.JoinWorker();
    probe.Stop();
    return {probe.LongestStallMs(), probe.LongestStallEndedAtMs(), wall.elapsed()};
}

void Print(const char* job, const Figures& figures)
{
    std::printf("%-28s longest stall %5lld ms, ended %lld ms in   (job %lld ms)%s\n", job,
                static_cast<long long>(figures.longestStallMs), static_cast<long long>(figures.stallEndedAtMs),
                static_cast<long long>(figures.wallMs), figures.longestStallMs > 100 ? "   over 100 ms" : "");
    std::fflush(stdout);
}

// A photo-sized JPEG of coarse noise: decoding and resizing cost what a camera's file costs.
QStringList MakePhotos(const QString& folder, int count)
{
    QStringList photos;
    QRandomGenerator random(7);
    for (int i = 1; i <= count; ++i) {
        QImage small(400, 300, QImage::Format_RGB32);
        for (int y = 0; y < small.height(); ++y)
            for (int x = 0; x < small.width(); ++x)
                small.setPixel(x, y, random.generate() | 0xff000000u);
        const QImage photo = small.scaled(4000, 3000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QString path = QDir(folder).filePath(QStringLiteral("photo-%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        photo.save(path, "JPEG", 90);
        photos << path;
    }
    return photos;
}

} // namespace

int main(int argc, char* argv[])
{
    // As the desktop program starts.
    KeepFreedMemoryForReuse();
    QApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    QString deck;
    if (arguments.size() >= 2 && arguments.first() == QStringLiteral("--deck")) {
        deck = arguments.at(1);
        arguments = arguments.mid(2);
    }
    QTemporaryDir temp;
    if (!temp.isValid())
        return 1;
    const QDir root(temp.path());
    for (const char* sub : {"photos", "converted", "added", "store"})
        root.mkpath(QLatin1String(sub));

    // Conversion.
    {
        std::unique_ptr<OfficeEngine> engine;
        QString source = deck;
        if (deck.isEmpty()) {
            auto scripted = std::make_unique<ScriptedOfficeEngine>();
            scripted->slideCount = 60;
            for (int number = 1; number <= 60; number += 2)
                scripted->noisySlides.insert(number);
            source = root.filePath(QStringLiteral("scripted.pptx"));
            ImageFixtures::WriteFile(source, "scripted");
            engine = std::move(scripted);
        } else {
            engine = std::make_unique<LibreOfficeEngine>();
        }
        const QString folder = root.filePath(QStringLiteral("converted"));
        const Figures figures = RunInDialog(AppState::Converting, [&](const JobReport& report, const WorkerStatusFlag& status) {
            ConversionResult result;
            return ConversionWorker(source, folder, *engine, ConversionSettings(), report, status, result);
        });
        Print(deck.isEmpty() ? "convert (scripted, 60)" : "convert (office)", figures);
    }

    // Adding photos.
    {
        QStringList photos = arguments;
        if (photos.isEmpty()) {
            std::printf("making 50 photos of 4000 x 3000 ...\n");
            std::fflush(stdout);
            photos = MakePhotos(root.filePath(QStringLiteral("photos")), 50);
        }
        AddImagesInput input;
        input.DroppedFiles = photos;
        input.NewPresentation = true;
        AddImagesSettings settings;
        settings.workingFolder = root.filePath(QStringLiteral("added"));
        Presentation presentation;
        AddImagesResult result;
        const Figures figures = RunInDialog(AppState::AddingImages, [&](const JobReport& report, const WorkerStatusFlag& status) {
            return AddImagesWorker(input, settings, report, status, &result);
        });
        PlaceAddedImages(presentation, input, result.names);
        Print(qPrintable(QStringLiteral("add %1 photos").arg(photos.size())), figures);
    }

    // Saving 500 images.
    {
        const QString working = root.filePath(QStringLiteral("working"));
        root.mkpath(QStringLiteral("working"));
        Presentation presentation;
        ImageFixtures::FillPresentation(presentation, working, 500, QSize(1024, 768));
        Figures figures;
        const SaveResult result = SaveToFolder(
            presentation, working, root.filePath(QStringLiteral("store/Talk")), Messenger(), [&](const JobFunction& job) {
                figures = RunInDialog(AppState::Saving, job);
            });
        Print("save 500 images", figures);
        if (result != SaveResult::Success)
            std::fprintf(stderr, "the save failed\n");
    }
    return 0;
}
