// Benchmark, not a test: the add-images job run headless on the given files, as the progress
// dialog runs it but without a window: into a new presentation in a fresh working folder, at
// quality 92, on every core. Prints the files added, the wall time and the peak memory.
//   cmake --build build --target add-images-bench
//   build/add-images-bench FILE...          (bench/add_images.sh makes the photos)
#include "document/AddImagesInput.h"
#include "document/AddImagesWorker.h"
#include "document/Presentation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList files = app.arguments().mid(1);
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: add-images-bench FILE...\n");
        return 2;
    }
    QTemporaryDir working;
    if (!working.isValid())
        return 1;
    AddImagesInput input;
    input.DroppedFiles = files;
    input.NewPresentation = true;
    AddImagesSettings settings;
    settings.workingFolder = working.path();
    settings.quality = 92;
    Presentation presentation;
    const WorkerStatusFlag status{WorkerStatus::Running};

    QElapsedTimer timer;
    timer.start();
    AddImagesResult result;
    // placed as the controller places them, so the figure is the whole job's
    const bool ok = AddImagesWorker(input, settings, {}, status, &result)
                    && PlaceAddedImages(presentation, input, result.names);
    const qint64 ms = timer.elapsed();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("added %d of %lld files in %lld ms (%lld ms a file); peak memory %ld MB\n",
                presentation.Count(), static_cast<long long>(files.size()), static_cast<long long>(ms),
                static_cast<long long>(ms / files.size()), usage.ru_maxrss / 1024);
    return ok && presentation.Count() == files.size() ? 0 : 1;
}
