#include "TestDecks.h"
#include "TestEnvironment.h"
#include "TestMessageSink.h"
#include "session/Session.h"
#include "app/WorkingFolder.h"
#include "conversion/LibreOfficeEngine.h"
#include "conversion/OfficeSandbox.h"
#include "ui/CIkThumb.h"
#include "ui/CommandIds.h"
#include "ui/FileChooser.h"
#include "ui/KVCATDlg.h"
#include "ui/MainDialog.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

class DeckChooser final : public FileChooser {
public:
    QString answer;
    bool Choose(QWidget*, const FileChooserRequest&, QStringList* files) override
    {
        *files = {answer};
        return true;
    }
};

// The office's start program, but the offices of later ranges begin a few seconds late, so that
// the first range is surely made while the last one is still being exported. (Outside the
// sandbox: the sandbox's own /tmp would hide this script.)
const char kLateLaterRanges[] =
    "#!/bin/sh\n"
    "case \"$*\" in\n"
    "  *'\"PageRange\":{\"type\":\"string\",\"value\":\"1-'*) ;;\n"
    "  *) sleep 4 ;;\n"
    "esac\n"
    "exec \"$KV_REAL_OFFICE\" \"$@\"\n";

} // namespace

// The window with the real office: a deck exported by two offices shows its first slides in the
// strip while the second office is still at work.
class ConvertWindowSlowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstSlidesShowBeforeTheLastRangeIsDone();
};

void ConvertWindowSlowTest::firstSlidesShowBeforeTheLastRangeIsDone()
{
    const QString office = LibreOfficeEngine::FindProgram();
    if (office.isEmpty())
        QSKIP("the office suite is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    using TestDecks::Slide;
    QString error;
    QList<Slide> slides;
    for (int i = 1; i <= 6; ++i)
        slides.append(Slide{{QString::number(i)}});
    const QStringList decks = TestDecks::MakeDecks(
        {{QStringLiteral("six"), TestDecks::FlatPresentation(25.4, 19.05, slides)}}, QStringLiteral("pptx"), &error);
    QVERIFY2(decks.size() == 1, qPrintable(error));

    const QString wrapper = dir.filePath(QStringLiteral("office/program/soffice"));
    QVERIFY(QDir().mkpath(QFileInfo(wrapper).absolutePath()));
    QFile script(wrapper);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(kLateLaterRanges);
    script.close();
    QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    qputenv("KV_REAL_OFFICE", QFileInfo(office).canonicalFilePath().toLocal8Bit());

    QString workingFolder;
    QVERIFY(CreateWorkingFolderIn(Messenger(), dir.path(), dir.filePath(QStringLiteral("fallback")), &workingFolder));
    Session session;
    session.SetWorkingFolder(workingFolder);
    session.PowerPointAvailable = true;
    session.SetOfficeEngineMaker([wrapper] {
        auto engine = std::make_unique<LibreOfficeEngine>(wrapper, TestDecks::ProfileFolder());
        engine->SetOfficeCount(2);
        engine->SetSandbox(OfficeSandbox::None());
        return engine;
    });
    DeckChooser chooser;
    chooser.answer = decks.first();
    TestMessageSink sink;
    MainDialog window(session, MainDialog::Services{&chooser, [] { return false; }});
    window.show();

    // What the strip held while the progress dialog still ran, and how far the dialog was.
    int shownWhileRunning = 0;
    int stepsThen = -1;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* progress = qobject_cast<KVCATDlg*>(QApplication::activeModalWidget());
        if (!progress || shownWhileRunning > 0 || window.ThumbnailList()->Count() == 0)
            return;
        shownWhileRunning = window.ThumbnailList()->Count();
        stepsThen = progress->Counter();
        poll.stop();
    });
    poll.start();
    window.RunCommand(CommandId::Convert);

    QCOMPARE(sink.numbers(), QList<int>{});
    // Slides 1 and 2 are the first office's; the second one began its four slides seconds later.
    QCOMPARE(shownWhileRunning, 2);
    QVERIFY2(stepsThen <= 3, qPrintable(QString::number(stepsThen)));
    QCOMPARE(session.Document().Count(), 6);
    QCOMPARE(window.ThumbnailList()->Count(), 6);
    RemoveWorkingFolder(workingFolder);
}

KV_TEST_MAIN(ConvertWindowSlowTest, QApplication)
#include "ConvertWindowSlowTest.moc"
