// Benchmark, not a test: what the journal costs an edit. A presentation of N images (500 by
// default, the most there may be) in a working folder on the temporary folder's disk; each round
// is one move through the controller, as the window's drag makes it, which rewrites the working
// .plf and the journal's note. Prints the median, the 95th percentile and the worst of the
// rounds, the same without the journal (the move and what a view is told alone), and what
// flushing the working .plf to the disk at every edit would cost (which the journal does not do).
//   cmake --build build --target journal-bench
//   taskset -c 0,1 build/journal-bench [N] [ROUNDS]
#include "app/SafeFileWriter.h"
#include "document/Presentation.h"
#include "document/PresentationFile.h"
#include "session/PresentationController.h"
#include "session/PresentationJournal.h"
#include "session/Session.h"
#include "session/UnattendedUser.h"
#include "TestSessionState.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void Print(const char* what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-28s median %.3f ms, p95 %.3f ms, worst %.3f ms\n", what, ms[ms.size() / 2],
                ms[ms.size() * 95 / 100], ms.back());
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(2, std::atoi(argv[1])) : 500;
    const int rounds = argc > 2 ? std::max(10, std::atoi(argv[2])) : 400;
    QTemporaryDir working(QDir::tempPath() + QStringLiteral("/journal-bench-XXXXXX"));
    if (!working.isValid())
        return 1;
    Session session;
    session.SetWorkingFolder(working.path());
    for (int i = 0; i < count; ++i) {
        // Names as long as the converted slides' and opened images' working names.
        if (!session.Document().AppendPlain(QStringLiteral("C43%1.jpg").arg(i * 7919 + 40961, 6, 16, QLatin1Char('0')), 0, 0))
            return 1;
    }
    TestSessionState::Put(session, AppState::Modified);
    session.PresentationPath = QStringLiteral("/media/stick/Talk/Talk.plf");
    UnseenPresentation unseen;
    const WorkerStatusFlag status{WorkerStatus::Running};
    UnattendedUser user(status);
    PresentationController controller(session, unseen, user);
    std::vector<double> edits;
    std::vector<double> bare;
    QElapsedTimer timer;
    for (int r = 0; r < rounds; ++r) {
        const int from = (r * 37) % count;
        const int to = (r * 101 + 13) % count;
        timer.start();
        controller.MoveTo(from, to == from ? (to + 1) % count : to);
        edits.push_back(timer.nsecsElapsed() / 1e6);
        timer.start();
        session.Document().Move(to == from ? (to + 1) % count : to, from);
        bare.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::vector<double> synced;
    for (int r = 0; r < std::min(rounds, 100); ++r) {
        timer.start();
        WriteFileSafely(working.filePath(QStringLiteral("Talk.plf")), PresentationFileBytes(session.Document()), nullptr, true);
        synced.push_back(timer.nsecsElapsed() / 1e6);
    }
    const qint64 size = QFileInfo(working.filePath(QStringLiteral("Talk.plf"))).size();
    std::printf("%d images, a working .plf of %lld bytes, %d rounds\n", count, static_cast<long long>(size), rounds);
    Print("an edit with its journal:", edits);
    Print("the edit alone:", bare);
    Print("the .plf flushed to the disk:", synced);
    return 0;
}
