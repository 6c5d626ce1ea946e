// Benchmark, not a test: the window's time from the convert command to the last thumbnail in
// the strip, for the first conversion of a session and for the one after it, with the office
// warmed up in the background after the window is shown (as the desktop program does) or not.
//   cmake --build build --target convert-window-bench
//   QT_QPA_PLATFORM=offscreen build/convert-window-bench [--cold] DECK
// Prints one line per conversion: "first 1234 ms", "second 1100 ms", and the warm-up's time.
#include "session/Session.h"
#include "app/WorkingFolder.h"
#include "conversion/LibreOfficeEngine.h"
#include "ui/CIkThumb.h"
#include "ui/CommandIds.h"
#include "ui/FileChooser.h"
#include "ui/MainDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {

class DeckChooser final : public FileChooser {
public:
    QString deck;
    bool Choose(QWidget*, const FileChooserRequest&, QStringList* files) override
    {
        *files = {deck};
        return true;
    }
};

// From the convert command until every thumbnail of the new presentation is drawn.
qint64 ConvertInWindow(Session& session, DeckChooser& chooser)
{
    session.Document().Reset();
    MainDialog window(session, MainDialog::Services{&chooser, [] { return false; }});
    window.show();
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    window.RunCommand(CommandId::Convert);
    while (window.ThumbnailList()->IsLoading() || window.ThumbnailList()->Count() < session.Document().Count())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    const qint64 ms = timer.elapsed();
    window.hide();
    return ms;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    const bool cold = arguments.removeAll(QStringLiteral("--cold")) > 0;
    if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: convert-window-bench [--cold] DECK\n");
        return 2;
    }
    QTemporaryDir temp;
    QString workingFolder;
    if (!temp.isValid() || !CreateWorkingFolderIn(Messenger(), temp.path(), temp.filePath(QStringLiteral("fallback")), &workingFolder))
        return 1;
    Session session;
    session.SetWorkingFolder(workingFolder);
    session.PowerPointAvailable = !LibreOfficeEngine::FindProgram().isEmpty();
    DeckChooser chooser;
    chooser.deck = arguments.first();

    if (!cold) {
        // As the program does once its window is shown; a user takes longer than this to choose.
        QElapsedTimer warm;
        warm.start();
        session.WarmUp().Start(session.MakeOfficeEngine());
        while (session.WarmUp().Running())
            QThread::msleep(20);
        std::printf("warm-up          %6lld ms (in the background)\n", static_cast<long long>(warm.elapsed()));
    }
    const qint64 first = ConvertInWindow(session, chooser);
    std::printf("first conversion %6lld ms, %d slides\n", static_cast<long long>(first), int(session.Document().Count()));
    RemoveWorkingFolder(workingFolder);
    CreateWorkingFolderIn(Messenger(), temp.path(), temp.filePath(QStringLiteral("fallback")), &workingFolder);
    session.SetWorkingFolder(workingFolder);
    const qint64 second = ConvertInWindow(session, chooser);
    std::printf("second           %6lld ms\n", static_cast<long long>(second));
    std::printf("first / second   %6.2f\n", second > 0 ? double(first) / double(second) : 0.0);
    std::fflush(stdout);
    RemoveWorkingFolder(workingFolder);
    return 0;
}
