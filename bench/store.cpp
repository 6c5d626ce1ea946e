// Benchmark helper, not part of the program: stores a presentation of the images in a folder
// the way a save does (moved aside, brought back, written, flushed, read back from the medium)
// and prints the wall time in milliseconds of each round.
//   store IMAGES_FOLDER WORKING_ROOT DESTINATION_FOLDER ROUNDS
#include "app/Messages.h"
#include "document/Presentation.h"
#include "document/SaveToFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: store IMAGES_FOLDER WORKING_ROOT DESTINATION_FOLDER ROUNDS\n");
        return 2;
    }
    const QString images = QString::fromLocal8Bit(argv[1]);
    const QString workingRoot = QString::fromLocal8Bit(argv[2]);
    const QString destination = QString::fromLocal8Bit(argv[3]);
    const int rounds = QString::fromLocal8Bit(argv[4]).toInt();
    const QStringList names = QDir(images).entryList(QDir::Files, QDir::Name);

    for (int round = 1; round <= rounds; ++round) {
        // A fresh working folder with the images, outside the timing.
        const QString working = workingRoot + QStringLiteral("/working-%1").arg(round);
        QDir().mkpath(working);
        Presentation presentation;
        for (const QString& name : names) {
            QFile::copy(images + QLatin1Char('/') + name, working + QLatin1Char('/') + name);
            presentation.AppendPlain(name, 0, 0);
        }
        const QString folder = destination + QStringLiteral("/store-%1").arg(round);
        QDir().mkpath(folder);

        QElapsedTimer timer;
        timer.start();
        const SaveResult result = SaveToFolder(presentation, working, folder + QStringLiteral("/Talk"));
        const qint64 ms = timer.elapsed();
        if (result != SaveResult::Success) {
            std::fprintf(stderr, "save failed\n");
            return 1;
        }
        std::printf("%lld\n", static_cast<long long>(ms));
        QDir(working).removeRecursively();
        QDir(folder).removeRecursively();
    }
    return 0;
}
