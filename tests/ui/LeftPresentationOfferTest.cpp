#include "ImageFixtures.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestMessageSink.h"
#include "session/Session.h"
#include "document/Presentation.h"
#include "document/PresentationFile.h"
#include "session/PresentationController.h"
#include "ui/MainDialog.h"
#include "app/MessageFormat.h"
#include "app/TextTable.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

// What a copy of the program killed during a save left in its working folder is offered back at
// the next start, saying what it brings back: Yes opens it unsaved, No deletes it.
class LeftPresentationOfferTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void offered_data();
    void offered();
};

void LeftPresentationOfferTest::offered_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("imagesThere");
    QTest::addColumn<int>("reopened");   // images in the window afterwards
    QTest::newRow("yes opens it unsaved") << int(IDYES) << true << 3;
    QTest::newRow("no deletes it") << int(IDNO) << true << 0;
    // Nothing to bring back: not offered at all.
    QTest::newRow("its images are gone") << int(IDYES) << false << 0;
}

void LeftPresentationOfferTest::offered()
{
    QFETCH(int, answer);
    QFETCH(bool, imagesThere);
    QFETCH(int, reopened);
    // A save was killed after moving the working .plf and two images aside into WORK; the third
    // image had not been moved yet.
    QTemporaryDir dir;
    const QString left = dir.filePath(QStringLiteral("TavroKvpxTemp-0"));
    const QString working = dir.filePath(QStringLiteral("TavroKvpxTemp-0-2"));
    QVERIFY(QDir().mkpath(left + QStringLiteral("/WORK")));
    QVERIFY(QDir().mkpath(working));
    Presentation editing;
    QList<QByteArray> bytes;
    for (int i = 1; i <= 3; ++i) {
        const QString name = QStringLiteral("PPTConvD-%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        bytes.append(ImageFixtures::JpegBytes(QSize(64, 48), QColor::fromHsv(i * 90, 200, 200), QString::number(i)));
        const QString folder = i < 3 ? left + QStringLiteral("/WORK") : left;
        if (imagesThere)
            QVERIFY(ImageFixtures::WriteFile(folder + QLatin1Char('/') + name, bytes.last()));
        QVERIFY(editing.AppendPlain(name, 0, 0));
    }
    QVERIFY(WritePresentationFile(editing, left + QStringLiteral("/WORK"), QStringLiteral("Talk"), Messenger()));

    const QString changed = QLocale().toString(QFileInfo(left + QStringLiteral("/WORK/Talk.plf")).lastModified(),
                                               QStringLiteral("yyyy-MM-dd HH:mm"));
    Session session;
    session.SetWorkingFolder(working);
    MainDialog window(session);
    QCOMPARE(session.State(), AppState::Empty);
    TestMessageSink sink(session);
    sink.ScriptAnswers({answer});
    window.Controller().OfferLeftPresentations({left});

    QCOMPARE(sink.shown().size(), imagesThere ? 1 : 0);
    if (imagesThere) {
        // What it brings back: the name, the number of images, when it last changed.
        QCOMPARE(sink.shown().first().text,
                 FormatMessageText(TextTable::BuiltIn()->Text(1161), {QStringLiteral("Talk.plf"), QStringLiteral("3"), changed}));
    }
    QVERIFY(!QFileInfo::exists(left));
    QCOMPARE(session.Document().Count(), reopened);
    if (reopened == 0) {
        QCOMPARE(session.State(), AppState::Empty);
        QCOMPARE(Files(working), QStringList());
        return;
    }
    QCOMPARE(session.State(), AppState::Unsaved);
    QCOMPARE(session.PresentationPath, working + QStringLiteral("/Talk.plf"));
    QVERIFY(window.windowTitle().contains(QStringLiteral("Talk.plf")));
    for (int i = 0; i < reopened; ++i) {
        QFile image(working + QLatin1Char('/') + session.Document().Entry(i).FileName);
        QVERIFY(image.open(QIODevice::ReadOnly));
        QCOMPARE(image.readAll(), bytes.at(i));
    }
    QVERIFY(Files(working).contains(QStringLiteral("Talk.plf")));
}

KV_TEST_MAIN(LeftPresentationOfferTest, QApplication)
#include "LeftPresentationOfferTest.moc"
