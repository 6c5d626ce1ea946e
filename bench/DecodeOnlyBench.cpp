// Benchmark, not a test: the bare decode of "kvpx normalise", as a program of its own, so that
// bench/normalise.sh times both alike (a fresh process each round, files read from the disk).
// Reads every file and decodes it as the normaliser does, shrunk in the decoder to the smallest
// size still covering the slide, on one thread per core, and throws the pictures away: no
// resampling, encoding, thumbnail, header or writing. What kvpx does before its first file
// (starting Qt, the language pack, the libraries of the other commands) is not done here.
//   decode-only-bench FILE...
#include "app/MemoryReuse.h"
#include "imaging/CIkFile.h"
#include "imaging/FileBytes.h"
#include "imaging/FitToBox.h"

#include <QString>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

int main(int argc, char* argv[])
{
    KeepFreedMemoryForReuse();   // as kvpx does: the pictures' memory is reused, not mapped anew
    std::vector<QString> files;
    for (int i = 1; i < argc; ++i)
        files.push_back(QString::fromLocal8Bit(argv[i]));
    if (files.empty()) {
        std::fprintf(stderr, "usage: decode-only-bench FILE...\n");
        return 2;
    }
    std::atomic<int> next{0};
    std::atomic<int> failed{0};
    const auto work = [&] {
        for (int i; (i = next++) < int(files.size());) {
            QByteArray data;
            CIkFile file;
            if (ReadFileBytes(files[i], &data) != FileRead::Ok) {
                ++failed;
                continue;
            }
            file.SetFileData(files[i], data);
            if (!file.ReadHeader()) {
                ++failed;
                continue;
            }
            file.SetDecodeSize(FitToBox(QSize(file.ImageWidth(), file.ImageHeight()), FitMode::Image));
            if (file.LoadImage().isNull())
                ++failed;
        }
    };
    const int threads = std::min(int(files.size()), std::max(1, QThread::idealThreadCount()));
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back(work);
    for (std::thread& t : workers)
        t.join();
    if (failed)
        std::fprintf(stderr, "%d files not decoded\n", int(failed));
    return failed ? 1 : 0;
}
