#include "SaveFixtures.h"
#include "ScopedFuseMedium.h"
#include "TestEnvironment.h"
#include "TestMessageSink.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QTest>

#include <sys/statvfs.h>

using namespace SaveFixtures;

// Storing onto the file systems of real sticks, FAT32 and exFAT, mounted through FUSE: what tmpfs
// does not show (names that differ only in case, coarse file times, allocation in clusters, a
// medium that fills up).
namespace {

using Kind = ScopedFuseMedium::Kind;

void AddKinds()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("FAT32") << int(Kind::Fat32);
    QTest::newRow("exFAT") << int(Kind::ExFat);
}

// 8 MiB sticks with 4 KiB clusters, unless a test asks for others.
std::unique_ptr<ScopedFuseMedium> Stick(int kind, qint64 bytes = 8 * 1024 * 1024, int cluster = 4096)
{
    return std::make_unique<ScopedFuseMedium>(Kind(kind), bytes, cluster);
}

} // namespace

class StickFileSystemTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void storeAndOverwrite_data() { AddKinds(); }
    void storeAndOverwrite();
    void nameDifferingOnlyInCase_data() { AddKinds(); }
    void nameDifferingOnlyInCase();
    void fullMedium_data() { AddKinds(); }
    void fullMedium();
    void roomCountedInClusters();
};

void StickFileSystemTest::storeAndOverwrite()
{
    QFETCH(int, kind);
    const auto stick = Stick(kind);
    if (!stick->Mounted())
        QSKIP(qPrintable(stick->Missing()));
    Editing editing;
    editing.AddMany(4, 20000);
    const QString folder = stick->Path() + QStringLiteral("/Talk");
    QVERIFY(QDir().mkdir(folder));
    TestMessageSink sink;
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    QCOMPARE(SaveToFolder(editing.presentation, editing.working, folder + QStringLiteral("/Talk"), sink.Messages()), SaveResult::Success);
    QCOMPARE(Files(folder), NumberedNames(QStringLiteral("Talk"), 4) << QStringLiteral("Talk.plf"));
    QVERIFY(editing.StoredIn(folder, QStringLiteral("Talk")));

    // One last-write time for every image, as the medium keeps it (FAT: to 2 seconds).
    const QDateTime first = QFileInfo(folder + QStringLiteral("/Talk-001.jpg")).lastModified();
    for (const QString& name : NumberedNames(QStringLiteral("Talk"), 4))
        QCOMPARE(QFileInfo(folder + QLatin1Char('/') + name).lastModified(), first);
    QVERIFY(first.toSecsSinceEpoch() >= before - 2 && first.toSecsSinceEpoch() <= QDateTime::currentSecsSinceEpoch());

    // Saved over itself with an image fewer: nothing else is left.
    QVERIFY(editing.presentation.RemoveRange(1, 1));
    QCOMPARE(SaveToFolder(editing.presentation, editing.working, folder + QStringLiteral("/Talk"), sink.Messages()), SaveResult::Success);
    QCOMPARE(sink.numbers(), QList<int>());
    QCOMPARE(Files(folder), NumberedNames(QStringLiteral("Talk"), 3) << QStringLiteral("Talk.plf"));
    QVERIFY(editing.StoredIn(folder, QStringLiteral("Talk")));
}

void StickFileSystemTest::nameDifferingOnlyInCase()
{
    // TALK/TALK.plf is on the stick; Talk is saved as into the same place and replaces it.
    QFETCH(int, kind);
    const auto stick = Stick(kind);
    if (!stick->Mounted())
        QSKIP(qPrintable(stick->Missing()));
    TestMessageSink sink;
    Editing older;
    older.AddMany(3);
    QVERIFY(QDir().mkdir(stick->Path() + QStringLiteral("/TALK")));
    QCOMPARE(SaveToFolder(older.presentation, older.working, stick->Path() + QStringLiteral("/TALK/TALK"), sink.Messages()),
             SaveResult::Success);

    Editing newer;
    for (int i = 1; i <= 2; ++i)
        newer.Add(QStringLiteral("New-%1.jpg").arg(i));
    const QString folder = stick->Path() + QStringLiteral("/Talk");
    QVERIFY(QFileInfo(folder).isDir());   // the same folder, by a name in another case
    QCOMPARE(SaveToFolder(newer.presentation, newer.working, folder + QStringLiteral("/Talk"), sink.Messages(), JobRunner(),
                          Replacing::EveryPresentation),
             SaveResult::Success);
    QCOMPARE(sink.numbers(), QList<int>());
    QCOMPARE(Files(folder), NumberedNames(QStringLiteral("Talk"), 2) << QStringLiteral("Talk.plf"));
    QVERIFY(newer.StoredIn(folder, QStringLiteral("Talk")));
}

void StickFileSystemTest::fullMedium()
{
    // A stick with the old presentation and hardly any room left: the new one does not fit, and
    // the old one stays whole with nothing of the new beside it; once there is room, it is stored.
    QFETCH(int, kind);
    const auto stick = Stick(kind);
    if (!stick->Mounted())
        QSKIP(qPrintable(stick->Missing()));
    TestMessageSink sink;
    const QString base = stick->Path() + QStringLiteral("/Talk");
    Editing older;
    older.AddMany(2, 100 * 1024);
    QCOMPARE(SaveToFolder(older.presentation, older.working, base, sink.Messages()), SaveResult::Success);
    const QStringList oldFiles = Files(stick->Path());
    const QByteArray oldPlf = ReadBytes(base + QStringLiteral(".plf"));
    // Filler up to the last 300 KiB or so.
    struct statvfs room;
    QCOMPARE(::statvfs(QFile::encodeName(stick->Path()).constData(), &room), 0);
    qint64 free = qint64(room.f_bavail) * qint64(room.f_frsize);
    if (room.f_blocks == 0)   // fusefat does not tell its room: fill by what the image holds
        free = 8 * 1024 * 1024 - 2 * 100 * 1024 - 1024 * 1024;
    const QString filler = stick->Path() + QStringLiteral("/filler.bin");
    QFile fill(filler);
    QVERIFY(fill.open(QIODevice::WriteOnly));
    fill.write(QByteArray(std::max<qint64>(0, free - 300 * 1024), 'f'));
    fill.close();

    Editing newer;
    for (int i = 1; i <= 6; ++i)
        newer.Add(QStringLiteral("New-%1.jpg").arg(i), 100 * 1024);
    QCOMPARE(SaveToFolder(newer.presentation, newer.working, base, sink.Messages()), SaveResult::FailureIntact);
    QCOMPARE(sink.numbers().size(), 1);
    QVERIFY(newer.Intact());
    QCOMPARE(Files(stick->Path()), QStringList(oldFiles) << QStringLiteral("filler.bin"));
    QCOMPARE(ReadBytes(base + QStringLiteral(".plf")), oldPlf);
    QVERIFY(older.StoredIn(stick->Path(), QStringLiteral("Talk")));

    QVERIFY(QFile::remove(filler));
    sink.clear();
    QCOMPARE(SaveToFolder(newer.presentation, newer.working, base, sink.Messages()), SaveResult::Success);
    QCOMPARE(Files(stick->Path()), NumberedNames(QStringLiteral("Talk"), 6) << QStringLiteral("Talk.plf"));
    QVERIFY(newer.StoredIn(stick->Path(), QStringLiteral("Talk")));
}

void StickFileSystemTest::roomCountedInClusters()
{
    // exFAT with 32 KiB clusters: every small image takes a whole cluster. More small images than
    // free clusters fit by their bytes but never on the stick; that is known before anything is
    // written, and the old presentation is left as it was. (fusefat tells no room, so FAT32 shows
    // this only by failing, as fullMedium does.)
    const auto stick = Stick(int(Kind::ExFat), 4 * 1024 * 1024, 32 * 1024);
    if (!stick->Mounted())
        QSKIP(qPrintable(stick->Missing()));
    TestMessageSink sink;
    const QString base = stick->Path() + QStringLiteral("/Talk");
    Editing older;
    older.AddMany(2, 1000);
    QCOMPARE(SaveToFolder(older.presentation, older.working, base, sink.Messages()), SaveResult::Success);
    const QStringList oldFiles = Files(stick->Path());
    struct statvfs room;
    QCOMPARE(::statvfs(QFile::encodeName(stick->Path()).constData(), &room), 0);
    QCOMPARE(room.f_frsize, 32ul * 1024);

    Editing newer;
    const int count = int(room.f_bavail) + 3;   // the old presentation frees three clusters
    for (int i = 1; i <= count; ++i)
        newer.Add(QStringLiteral("New-%1.jpg").arg(i), 1000);
    int steps = 0;
    QCOMPARE(SaveToFolder(newer.presentation, newer.working, base, sink.Messages(), StepHook([&](int) { ++steps; })),
             SaveResult::FailureIntact);
    QCOMPARE(sink.numbers(), QList<int>{185});
    QCOMPARE(steps, 0);
    QCOMPARE(Files(stick->Path()), oldFiles);
    QVERIFY(older.StoredIn(stick->Path(), QStringLiteral("Talk")));
}

KV_TEST_MAIN(StickFileSystemTest, QCoreApplication)
#include "StickFileSystemTest.moc"
