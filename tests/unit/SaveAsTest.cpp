/*
 * Asks SaveAsWouldStore and then SaveAs about the same folder and name, and checks that they
 * agree, that the first creates nothing and what the second leaves on disk. Each row names a
 * situation, which the test turns into a temporary folder. The store is a lambda that writes no
 * files: it records what it was told and returns the result set in the row, so a folder found
 * afterwards comes from the setup or from SaveAs.
 */
#include "ImageTestTools.h"
#include "TestEnvironment.h"
#include "TestMessageSink.h"
#include "document/SaveAs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace ImageTestTools;

// The steps of save as once a folder and a name are chosen, as the window and kvpx make take
// them: what is decided, what is made, and what a failed store leaves.
class SaveAsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decides_data();
    void decides();
};

// The enums travel as int, so they need no metatype declaration. The replace answer matters only
// where a presentation is already there, and the store result only where the store runs.
void SaveAsTest::decides_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("replaceAnswer");
    QTest::addColumn<int>("storeResult");   // what the store returns
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("replacing");     // what the store was told; -1 when it never ran
    QTest::addColumn<QList<int>>("messages");
    QTest::addColumn<bool>("folderAfter");  // chosen/name exists afterwards
    using E = SaveAsOutcome::End;
    const int success = int(SaveResult::Success);
    const int intact = int(SaveResult::FailureIntact);
    const int same = int(Replacing::SameName);
    const int every = int(Replacing::EveryPresentation);
    QTest::newRow("new folder") << "new" << false << success << int(E::Stored) << same << QList<int>{} << true;
    QTest::newRow("empty folder already there") << "empty" << false << success << int(E::Stored) << same << QList<int>{} << true;
    QTest::newRow("a presentation there, kept") << "stored" << false << success << int(E::ChooseAgain) << -1 << QList<int>{} << true;
    QTest::newRow("a presentation there, replaced") << "stored" << true << success << int(E::Stored) << every << QList<int>{} << true;
    QTest::newRow("name too long for the medium") << "long" << false << success << int(E::ChooseAgain) << -1 << QList<int>{113} << false;
    QTest::newRow("chosen folder gone") << "gone" << false << success << int(E::Unusable) << -1 << QList<int>{160} << false;
    // This row and the next differ only in who made the folder: after a failed store SaveAs
    // removes the one it created, but not one that was there before.
    QTest::newRow("failed store takes the new folder away") << "new" << false << intact << int(E::StoreFailed) << same << QList<int>{} << false;
    QTest::newRow("failed store keeps a folder that was there") << "empty" << false << intact << int(E::StoreFailed) << same << QList<int>{} << true;
}

void SaveAsTest::decides()
{
    QFETCH(QString, situation);
    QFETCH(bool, replaceAnswer);
    QFETCH(int, storeResult);
    QFETCH(int, end);
    QFETCH(int, replacing);
    QFETCH(QList<int>, messages);
    QFETCH(bool, folderAfter);
    QTemporaryDir dir;
    QString chosen = dir.path();
    QString name = QStringLiteral("Talk");
    // The name goes into the path twice, for the folder and for the base inside it, so these 120
    // letters add over 240 characters to the chosen folder.
    if (situation == QLatin1String("long"))
        name = QString(120, u'n');
    if (situation == QLatin1String("gone"))
        chosen = dir.filePath(QStringLiteral("unplugged"));
    const QString folder = chosen + u'/' + name;
    if (situation == QLatin1String("empty") || situation == QLatin1String("stored"))
        QVERIFY(QDir().mkpath(folder));
    // The .plf file is what makes the folder count as holding a presentation; an empty folder is
    // used without asking.
    if (situation == QLatin1String("stored"))
        QVERIFY(WriteBytes(folder + QStringLiteral("/Old.plf"), "[Presentation]\r\n"));

    TestMessageSink sink;
    int asked = 0;
    const ReplaceDecision mayReplace = [&] { ++asked; return replaceAnswer; };
    // Asked first, the decision that makes nothing agrees with the one that does.
    QCOMPARE(SaveAsWouldStore(chosen, name, mayReplace, sink.Messages()), end == int(SaveAsOutcome::End::Stored)
                                                             || end == int(SaveAsOutcome::End::StoreFailed));
    QCOMPARE(QFileInfo::exists(folder), situation == QLatin1String("empty") || situation == QLatin1String("stored"));
    // The first call may have asked and reported too. Both records start afresh so that the checks
    // below count only what SaveAs does.
    sink.clear();
    asked = 0;

    // Stays -1 if the store is never called, which is how a row states that SaveAs stopped
    // earlier.
    int told = -1;
    QString storedBase;
    const SaveAsOutcome outcome = SaveAs(chosen, name, mayReplace, [&](const QString& base, Replacing r) {
        told = int(r);
        storedBase = base;
        return SaveResult(storeResult);
    }, sink.Messages());
    QCOMPARE(int(outcome.end), end);
    QCOMPARE(told, replacing);
    QCOMPARE(asked, situation == QLatin1String("stored") ? 1 : 0);
    QCOMPARE(sink.numbers(), messages);
    QCOMPARE(QFileInfo::exists(folder), folderAfter);
    if (told != -1) {
        // For the name Talk the base ends in Talk/Talk: the files go into the new folder and carry
        // its name.
        QCOMPARE(storedBase, folder + u'/' + name);
        QCOMPARE(outcome.base, storedBase);
    }
    if (situation == QLatin1String("stored"))
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/Old.plf")));   // the store alone replaces
}

KV_TEST_MAIN(SaveAsTest, QCoreApplication)
#include "SaveAsTest.moc"
