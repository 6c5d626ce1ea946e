/*
 * Runs SaveToFolder against real folders, small mounted file systems and a loop device, then looks
 * at what is left on both sides. A test fills an Editing, which couples a presentation with its
 * working folder, and passes it on with a base path such as folder/Talk, from which the .plf and
 * the numbered images get their names. StepHook or a runner of the test's own lets it step in
 * while the save job runs, to remove a folder or damage a medium. Afterwards the result, the
 * message numbers, the destination and the working folder are compared, since a failed save must
 * account for both folders.
 */
#include "ImageTestTools.h"
#include "ScopedLoopMedium.h"
#include "SaveFixtures.h"
#include "ScopedTmpfs.h"
#include "TestEnvironment.h"
#include "TestMessageSink.h"
#include "app/FolderLock.h"
#include "document/Presentation.h"
#include "document/PresentationFile.h"
#include "document/SaveToFolder.h"
#include "document/StoredLayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace ImageTestTools;
using namespace SaveFixtures;

namespace {

// Hidden folders are listed too, so a work folder left behind shows up whatever its name. A folder
// that does not exist also gives an empty list, so an empty result does not prove that the folder
// is there.
QStringList Folders(const QString& folder)
{
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace

// Each slot makes its own folders and Editing, so the tests share no state and one can be run
// alone. Qt Test calls a slot ending in _data first and then runs its partner once per row. Tests
// that mount something skip themselves where mounting fails.
class SaveToFolderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void storesLayoutAndTidiesWorkingFolder();
    void storedNames_data();
    void storedNames();
    void overwriteOfOpenedPresentation();
    void overwriteAfterDeletingImages();
    void imagesOfAnyKindComeBack();
    void missingImageStopsBeforeDestination();
    void fullMediumHalfWay();
    void readOnlyMedium();
    void folderRemovedMidSave();
    void workingFolderLostMidSave();
    void mediumThatLosesBytes();
    void roomOnTheMedium_data();
    void roomOnTheMedium();
    void plfComesLast();
    void leftoversOfAnInterruptedStore();
    void leftoversOfOtherNamesOnTheMedium();
};

void SaveToFolderTest::storesLayoutAndTidiesWorkingFolder()
{
    Editing editing;
    editing.AddMany(3);
    // Leftovers of the editing session that the save tidies away.
    QVERIFY(WriteBytes(editing.JoinIn(QStringLiteral("thumbnail.dat")), "cache"));
    QVERIFY(WriteBytes(editing.JoinIn(QStringLiteral("C43AB.tmp")), ""));
    // This has the same name pattern as the working images but is not in the presentation, so the
    // tidy-up has to go by the presentation's list and not by the pattern.
    QVERIFY(WriteBytes(editing.JoinIn(QStringLiteral("PPTConvD-009.jpg")), "deleted image"));
    // A .plf under a name other than the one being saved must go as well; only Talk.plf may remain
    // in the working folder.
    QVERIFY(WriteBytes(editing.JoinIn(QStringLiteral("Old.plf")), "old working copy"));

    QTemporaryDir destination;
    const QString folder = destination.filePath(QStringLiteral("Talk"));
    QVERIFY(QDir().mkdir(folder));
    TestMessageSink sink;
    QList<int> totals;
    int steps = 0;
    QCOMPARE(SaveToFolder(editing.presentation, editing.working, folder + QStringLiteral("/Talk"), sink.Messages(),
                          StepHook([&](int n) { steps = n; }, &totals)),
             SaveResult::Success);
    QCOMPARE(sink.numbers(), QList<int>());
    // The list has one entry, so a single total is recorded for the whole save: 3 written + 3 read
    // back = 6.
    QCOMPARE(totals, QList<int>{6});   // each image written, then each read back
    QCOMPARE(steps, 6);

    // The comparison heeds order, so the list is built in name order: '-' sorts before '.', which
    // puts Talk-001.jpg to Talk-003.jpg ahead of Talk.plf.
    QStringList expected = NumberedNames(QStringLiteral("Talk"), 3) << QStringLiteral("Talk.plf");
    QCOMPARE(Files(folder), expected);
    QVERIFY(editing.StoredIn(folder, QStringLiteral("Talk")));

    // The stored .plf is the one the writer makes for the stored names.
    QTemporaryDir reference;
    // The reference goes to a folder of its own, so the two files called Talk.plf can be compared
    // byte for byte.
    QVERIFY(WritePresentationFile(StoredRecord(editing.presentation, QStringLiteral("Talk")), reference.path(),
                                  QStringLiteral("Talk"), sink.Messages()));
    QCOMPARE(ReadBytes(folder + QStringLiteral("/Talk.plf")), ReadBytes(reference.filePath(QStringLiteral("Talk.plf"))));
    // The comparison above sets the writer against itself and would miss a mistake made both
    // times. These 24 fixed bytes do not come from the writer.
    QCOMPARE(ReadBytes(folder + QStringLiteral("/Talk.plf")).left(24),
             QByteArray::fromHex("5B00530065007400740069006E00670073005D000D000A00"));

    // One last-write time for every image.
    const QDateTime first = QFileInfo(folder + QStringLiteral("/Talk-001.jpg")).lastModified();
    for (const QString& name : NumberedNames(QStringLiteral("Talk"), 3))
        QCOMPARE(QFileInfo(folder + QLatin1Char('/') + name).lastModified(), first);

    // The working folder holds the working .plf and the images, no WORK, nothing else.
    QCOMPARE(Files(editing.working), (QStringList{QStringLiteral("PPTConvD-001.jpg"), QStringLiteral("PPTConvD-002.jpg"),
                                                  QStringLiteral("PPTConvD-003.jpg"), QStringLiteral("Talk.plf")}));
    QCOMPARE(Folders(editing.working), QStringList());
    QVERIFY(editing.Intact());
    // Both folders now hold a Talk.plf, but they differ: the working one lists the working names
    // (PPTConvD-001.jpg), the stored one the stored names (Talk-001.jpg).
    QCOMPARE(ReadBytes(editing.JoinIn(QStringLiteral("Talk.plf"))), PresentationFileBytes(editing.presentation));
}

// Positions count from 0 and stored numbers from 1, padded to at least three digits. The working
// name gives only what starts at its last dot: a.b.jpeg at position 3 becomes Talk- + 004 + .jpeg.
// Position 999 gives 1000, so the number grows to four digits and is not cut.
void SaveToFolderTest::storedNames_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("workingName");
    QTest::addColumn<QString>("storedName");
    QTest::newRow("first") << 0 << QStringLiteral("PPTConvD-001.jpg") << QStringLiteral("Talk-001.jpg");
    QTest::newRow("bitmap keeps its extension") << 1 << QStringLiteral("PRead_D-002.bmp") << QStringLiteral("Talk-002.bmp");
    // Without a dot there is no extension to cut out, so the whole name follows the number with
    // nothing between them.
    QTest::newRow("no dot: the whole name") << 2 << QStringLiteral("photo") << QStringLiteral("Talk-003photo");
    QTest::newRow("last dot") << 3 << QStringLiteral("a.b.jpeg") << QStringLiteral("Talk-004.jpeg");
    QTest::newRow("1000th image") << 999 << QStringLiteral("x.jpg") << QStringLiteral("Talk-1000.jpg");
}

void SaveToFolderTest::storedNames()
{
    QFETCH(int, position);
    QFETCH(QString, workingName);
    QFETCH(QString, storedName);
    Presentation p;
    // Fillers push the entry under test to its position; the last row needs 999 of them. No image
    // file is written, as StoredRecord is asked only for names.
    for (int i = 0; i < position; ++i)
        QVERIFY(p.AppendPlain(QStringLiteral("filler.jpg"), 0, 0));
    // The values 3 and 1 are expected again in the stored entry, so a renaming that dropped or
    // reset them would fail here.
    QVERIFY(p.Append(ImageEntry{workingName, 3, 1}, true));
    const Presentation stored = StoredRecord(p, QStringLiteral("Talk"));
    QCOMPARE(stored.Count(), position + 1);
    QCOMPARE(stored.Entry(position), (ImageEntry{storedName, 3, 1}));
}

void SaveToFolderTest::overwriteOfOpenedPresentation()
{
    // D/x/Show.plf lists a.jpg and b.jpg; c.jpg and notes.txt lie beside it unlisted.
    QTemporaryDir d;
    const QString x = d.filePath(QStringLiteral("x"));
    QVERIFY(QDir().mkdir(x));
    Presentation listed;
    QVERIFY(listed.AppendPlain(QStringLiteral("a.jpg"), 0, 0));
    QVERIFY(listed.AppendPlain(QStringLiteral("b.jpg"), 0, 0));
    QVERIFY(WritePresentationFile(listed, x, QStringLiteral("Show"), Messenger()));
    // Each file's bytes carry its own name, so after the renaming they still tell which source an
    // image came from.
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "notes.txt"})
        QVERIFY(WriteBytes(x + QLatin1Char('/') + QLatin1String(name), QByteArray("bytes of ") + name));

    Editing editing;
    QVERIFY(ReadPresentationFile(x + QStringLiteral("/Show.plf"), editing.presentation, editing.working, Messenger()));
    TestMessageSink sink;
    QCOMPARE(SaveToFolder(editing.presentation, editing.working, x + QStringLiteral("/Show"), sink.Messages()), SaveResult::Success);

    // a.jpg and b.jpg are gone because the replaced Show.plf listed them; their content lives on
    // under the new names. c.jpg was not listed, so it stays although it is an image in the same
    // folder.
    QCOMPARE(Files(x), (QStringList{QStringLiteral("Show-001.jpg"), QStringLiteral("Show-002.jpg"),
                                    QStringLiteral("Show.plf"), QStringLiteral("c.jpg"), QStringLiteral("notes.txt")}));
    QCOMPARE(ReadBytes(x + QStringLiteral("/Show-001.jpg")), QByteArray("bytes of a.jpg"));
    QCOMPARE(ReadBytes(x + QStringLiteral("/Show-002.jpg")), QByteArray("bytes of b.jpg"));
    QCOMPARE(ReadBytes(x + QStringLiteral("/c.jpg")), QByteArray("bytes of c.jpg"));
}

void SaveToFolderTest::overwriteAfterDeletingImages()
{
    Editing editing;
    editing.AddMany(4);
    QTemporaryDir destination;
    const QString base = destination.filePath(QStringLiteral("Talk"));
    TestMessageSink sink;
    QCOMPARE(SaveToFolder(editing.presentation, editing.working, base, sink.Messages()), SaveResult::Success);
    // Takes out the second and third of four images. The fourth then becomes Talk-002.jpg, a name
    // that the first save gave to another image, so the second save must replace that file's
    // content and also remove Talk-003.jpg and Talk-004.jpg.
    QVERIFY(editing.presentation.RemoveRange(1, 2));
    QCOMPARE(SaveToFolder(editing.presentation, editing.working, base, sink.Messages()), SaveResult::Success);
    QCOMPARE(Files(destination.path()), NumberedNames(QStringLiteral("Talk"), 2) << QStringLiteral("Talk.plf"));
    QVERIFY(editing.StoredIn(destination.path(), QStringLiteral("Talk")));
    // The deleted images' working files went with the tidy-up.
    QVERIFY(!QFile::exists(editing.JoinIn(QStringLiteral("PPTConvD-002.jpg"))));
    QVERIFY(editing.Intact());
}

void SaveToFolderTest::imagesOfAnyKindComeBack()
{
    // An opened presentation may list a bitmap or a file that is no image at all: each comes
    // back into the working folder and is stored as it is.
    Editing editing;
    editing.Add(QStringLiteral("PRead_D-001.jpg"));
    editing.Add(QStringLiteral("PRead_D-002.bmp"));
    // This name has no dot, so all of it goes behind the number: Show-003 + PRead_D-003photo, as
    // the list at the end expects.
    editing.Add(QStringLiteral("PRead_D-003photo"), 10);
    QTemporaryDir destination;
    TestMessageSink sink;
    QCOMPARE(SaveToFolder(editing.presentation, editing.working, destination.filePath(QStringLiteral("Show")), sink.Messages()),
             SaveResult::Success);
    QVERIFY(editing.Intact());
    QVERIFY(editing.StoredIn(destination.path(), QStringLiteral("Show")));
    QCOMPARE(Files(destination.path()), (QStringList{QStringLiteral("Show-001.jpg"), QStringLiteral("Show-002.bmp"),
                                                     QStringLiteral("Show-003PRead_D-003photo"), QStringLiteral("Show.plf")}));
}

void SaveToFolderTest::missingImageStopsBeforeDestination()
{
    Editing editing;
    editing.AddMany(3);
    // The missing image is the last of the three, so the two before it are in order and must still
    // be found in their places after the failure.
    QVERIFY(QFile::remove(editing.JoinIn(QStringLiteral("PPTConvD-003.jpg"))));
    QVERIFY(WriteBytes(editing.JoinIn(QStringLiteral("thumbnail.dat")), "cache"));
    // A presentation stored there before stays as it was.
    QTemporaryDir destination;
    QVERIFY(WriteBytes(destination.filePath(QStringLiteral("Talk.plf")), "older"));
    // This is the very name that the first new image would get, so a save that began writing too
    // early would overwrite it.
    QVERIFY(WriteBytes(destination.filePath(QStringLiteral("Talk-001.jpg")), "older image"));

    TestMessageSink sink;
    QCOMPARE(SaveToFolder(editing.presentation, editing.working, destination.filePath(QStringLiteral("Talk")), sink.Messages()),
             SaveResult::FailureIntact);
    QCOMPARE(sink.numbers(), QList<int>{171});
    QCOMPARE(Files(destination.path()), (QStringList{QStringLiteral("Talk-001.jpg"), QStringLiteral("Talk.plf")}));
    QCOMPARE(ReadBytes(destination.filePath(QStringLiteral("Talk.plf"))), QByteArray("older"));
    // The other images are where they were; nothing was tidied.
    QVERIFY(ReadBytes(editing.JoinIn(QStringLiteral("PPTConvD-001.jpg"))) == editing.bytes.value(QStringLiteral("PPTConvD-001.jpg")));
    QVERIFY(ReadBytes(editing.JoinIn(QStringLiteral("PPTConvD-002.jpg"))) == editing.bytes.value(QStringLiteral("PPTConvD-002.jpg")));
    // A successful save removes thumbnail.dat, as the first test shows. Finding it here means that
    // a failed save leaves the tidy-up undone.
    QVERIFY(QFile::exists(editing.JoinIn(QStringLiteral("thumbnail.dat"))));
    QCOMPARE(Folders(editing.working), QStringList());
}

void SaveToFolderTest::fullMediumHalfWay()
{
    // Room for the .plf and three of ten images of 40 KiB.
    ScopedTmpfs medium("size=136k");
    if (!medium.Mounted())
        QSKIP("needs root to mount a file system");
    Editing editing;
    editing.AddMany(10, 40 * 1024);
    const QString folder = medium.Path() + QStringLiteral("/Talk");
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(WriteBytes(folder + QStringLiteral("/notes.txt"), "mine"));

    TestMessageSink sink;
    QCOMPARE(SaveToFolder(editing.presentation, editing.working, folder + QStringLiteral("/Talk"), sink.Messages()),
             SaveResult::FailureIntact);
    QCOMPARE(sink.numbers(), QList<int>{185});
    QVERIFY(editing.Intact());
    QCOMPARE(Folders(editing.working), QStringList());

    // Nothing of the new presentation is left on the medium: no .plf naming images that are
    // not there, no image, no temporary file; its room is free again. Other files stay.
    QCOMPARE(Files(folder), QStringList{QStringLiteral("notes.txt")});
    // The file needs 25 pages and notes.txt holds 1, which leaves 8 of the 34. Even one image of
    // 10 pages still taking up room would make this write fail, also if its name were already gone
    // from the folder.
    QVERIFY(WriteBytes(folder + QStringLiteral("/room.bin"), QByteArray(100 * 1024, 'r')));

    // Saving again onto a medium with room works.
    QTemporaryDir other;
    // The sink keeps collecting across saves; without this the 185 from the failed save would
    // still be in the list compared below.
    sink.clear();
    // The same Editing is used again on purpose: this can only succeed if the failed save put
    // every image back into the working folder.
    QCOMPARE(SaveToFolder(editing.presentation, editing.working, other.filePath(QStringLiteral("Talk")), sink.Messages()),
             SaveResult::Success);
    QCOMPARE(sink.numbers(), QList<int>());
    QVERIFY(editing.StoredIn(other.path(), QStringLiteral("Talk")));
}

void SaveToFolderTest::readOnlyMedium()
{
    ScopedTmpfs medium("size=256k");
    if (!medium.Mounted())
        QSKIP("needs root to mount a file system");
    // The presentation was stored there before the card's switch was set.
    Editing editing;
    editing.AddMany(2);
    TestMessageSink sink;
    const QString base = medium.Path() + QStringLiteral("/Talk");
    QCOMPARE(SaveToFolder(editing.presentation, editing.working, base, sink.Messages()), SaveResult::Success);
    const QByteArray storedPlf = ReadBytes(base + QStringLiteral(".plf"));
    QVERIFY(medium.RemountReadOnly());

    // Changes the presentation, so that a second store would write a different .plf. With an
    // unchanged one, equal bytes afterwards would not show that the stored file was left alone.
    QVERIFY(editing.presentation.RemoveRange(0, 0));
    QCOMPARE(SaveToFolder(editing.presentation, editing.working, base, sink.Messages()), SaveResult::FailureIntact);
    QCOMPARE(sink.numbers(), QList<int>{166});
    QCOMPARE(ReadBytes(base + QStringLiteral(".plf")), storedPlf);
    // Two images are still expected although the presentation now has one: the medium keeps the
    // state of the first save.
    QCOMPARE(Files(medium.Path()), NumberedNames(QStringLiteral("Talk"), 2) << QStringLiteral("Talk.plf"));
    QVERIFY(editing.Intact());
}

void SaveToFolderTest::folderRemovedMidSave()
{
    // The medium is pulled out after the first image: its folder is gone.
    Editing editing;
    editing.AddMany(5);
    QTemporaryDir destination;
    // A folder inside the temporary one is used, so the hook can remove it whole while the
    // QTemporaryDir around it stays valid.
    const QString folder = destination.filePath(QStringLiteral("Talk"));
    QVERIFY(QDir().mkdir(folder));
    TestMessageSink sink;
    const SaveResult result = SaveToFolder(editing.presentation, editing.working, folder + QStringLiteral("/Talk"), sink.Messages(),
                                           StepHook([&](int step) {
                                               // Five images make ten steps, so at step 1 four
                                               // images are still to be written and none has been
                                               // read back.
                                               if (step == 1)
                                                   QDir(folder).removeRecursively();
                                           }));
    QCOMPARE(result, SaveResult::FailureIntact);
    QCOMPARE(sink.numbers(), QList<int>{171});
    // Taking first() is allowed because the comparison above leaves the test unless exactly one
    // message came. Only the start of the text is compared; the reason that follows is left open.
    QVERIFY2(sink.shown().first().text.startsWith(QStringLiteral("プレゼンテーションファイルを作成できません。\n理由: ")),
             qPrintable(sink.shown().first().text));
    QVERIFY(editing.Intact());
    QCOMPARE(Folders(editing.working), QStringList());
}

void SaveToFolderTest::workingFolderLostMidSave()
{
    // The working folder's file system fails while the images are aside: they cannot come back,
    // so the destination is not touched and nothing is deleted from the work folder.
    ScopedTmpfs workingMedium("size=1m");
    if (!workingMedium.Mounted())
        QSKIP("needs root to mount a file system");
    // The Editing works on the mounted medium and is declared after it, so it is destroyed before
    // the medium is.
    Editing editing(workingMedium.Path());
    editing.AddMany(3);
    QTemporaryDir destination;
    QVERIFY(WriteBytes(destination.filePath(QStringLiteral("Talk.plf")), "older"));

    TestMessageSink sink;
    // Stands in for the usual runner and calls the job directly, so the save goes on only after
    // the job has returned. The medium turns read-only just before the job starts, when the images
    // already lie in the work folder. A failing QVERIFY in here leaves only the lambda, and the
    // job is then not run.
    const JobRunner runner = [&](const JobFunction& job) {
        QVERIFY(workingMedium.RemountReadOnly());
        WorkerStatusFlag status{WorkerStatus::Running};
        job(JobReport(), status);
    };
    QCOMPARE(SaveToFolder(editing.presentation, editing.working, destination.filePath(QStringLiteral("Talk")), sink.Messages(), runner),
             SaveResult::Fatal);
    // Fatal, not FailureIntact: the images could not go back to where the presentation expects
    // them, so the caller must not carry on as if the working folder were whole.
    QCOMPARE(sink.numbers(), QList<int>{166});
    QCOMPARE(Files(destination.path()), QStringList{QStringLiteral("Talk.plf")});
    QCOMPARE(ReadBytes(destination.filePath(QStringLiteral("Talk.plf"))), QByteArray("older"));
    const QString work = WorkFolderPath(editing.working);
    // The images keep their working names inside the work folder, so each entry's FileName finds
    // its file there.
    for (const ImageEntry& e : editing.presentation.Entries())
        QCOMPARE(ReadBytes(work + QLatin1Char('/') + e.FileName), editing.bytes.value(e.FileName));
}

void SaveToFolderTest::mediumThatLosesBytes()
{
    ScopedLoopMedium medium(8 * 1024 * 1024);
    if (!medium.Mounted())
        QSKIP("needs root, mkfs.ext4 and a loop device");
    Editing editing;
    editing.AddMany(4, 20000);
    TestMessageSink sink;
    const QString base = medium.Path() + QStringLiteral("/Talk");
    // Once every image is written (step 4) and on the medium, the medium loses part of the second
    // one; only reading it back from the medium, not from memory, shows that.
    const SaveResult result = SaveToFolder(editing.presentation, editing.working, base, sink.Messages(), StepHook([&](int step) {
        // Four images make eight steps: 1 to 4 write, 5 to 8 read back. Damage at step 4 therefore
        // comes after the last write and before the first read.
        if (step == 4)
            QVERIFY(medium.Corrupt("PPTConvD-002.jpg:"));
    }));
    QCOMPARE(result, SaveResult::FailureIntact);
    QCOMPARE(sink.numbers(), QList<int>{171});
    QVERIFY(editing.Intact());
    // One damaged image fails the whole save, so the three good ones are taken away again too.
    QCOMPARE(Files(medium.Path()), QStringList());
}

void SaveToFolderTest::roomOnTheMedium_data()
{
    // A 256 KiB medium (64 pages) and images of 40 KiB (10 pages each).
    QTest::addColumn<int>("oldCount");
    QTest::addColumn<int>("newCount");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("oldKeptWhileWriting");
    // 2 old images take 20 pages and 3 new ones 30. Together that is 50 of 64, so old and new can
    // lie side by side.
    QTest::newRow("both fit: the old stays until the new is complete") << 2 << 3 << true << true;
    // 30 old pages and 40 new ones make 70, more than 64, but the 40 fit by themselves once the
    // old images are deleted.
    QTest::newRow("fits once the old is gone") << 3 << 4 << true << false;
    // 7 images need 70 pages and do not fit even on an empty medium, so deleting the old
    // presentation would gain nothing. The last column is false only because the step that looks
    // for the old files is not reached.
    QTest::newRow("never fits: the old is left whole") << 3 << 7 << false << false;
}

void SaveToFolderTest::roomOnTheMedium()
{
    QFETCH(int, oldCount);
    QFETCH(int, newCount);
    QFETCH(bool, stored);
    QFETCH(bool, oldKeptWhileWriting);
    ScopedTmpfs medium("size=256k");
    if (!medium.Mounted())
        QSKIP("needs root to mount a file system");
    const QString base = medium.Path() + QStringLiteral("/Talk");
    TestMessageSink sink;
    Editing older;
    older.AddMany(oldCount, 40 * 1024);
    QCOMPARE(SaveToFolder(older.presentation, older.working, base, sink.Messages()), SaveResult::Success);
    // Taken before the second save, as the failing row must find exactly this list again.
    const QStringList oldFiles = Files(medium.Path());
    const QByteArray oldPlf = ReadBytes(base + QStringLiteral(".plf"));

    Editing newer;
    for (int i = 1; i <= newCount; ++i)
        newer.Add(QStringLiteral("New-%1.jpg").arg(i), 40 * 1024);
    bool oldThere = false;
    const SaveResult result = SaveToFolder(newer.presentation, newer.working, base, sink.Messages(), StepHook([&](int step) {
        // Step newCount is the last write; reading back has not begun. If the save stops earlier,
        // oldThere keeps its initial false, which says nothing about the old files; the failing
        // row checks those separately below.
        if (step == newCount)
            oldThere = ReadBytes(base + QStringLiteral(".plf")) == oldPlf && older.StoredIn(medium.Path(), QStringLiteral("Talk"));
    }));
    QCOMPARE(oldThere, oldKeptWhileWriting);
    QVERIFY(newer.Intact());
    if (stored) {
        QCOMPARE(result, SaveResult::Success);
        QCOMPARE(sink.numbers(), QList<int>());
        QCOMPARE(Files(medium.Path()), NumberedNames(QStringLiteral("Talk"), newCount) << QStringLiteral("Talk.plf"));
        QVERIFY(newer.StoredIn(medium.Path(), QStringLiteral("Talk")));
    } else {
        QCOMPARE(result, SaveResult::FailureIntact);
        QCOMPARE(sink.numbers(), QList<int>{185});
        QCOMPARE(Files(medium.Path()), oldFiles);
        QCOMPARE(ReadBytes(base + QStringLiteral(".plf")), oldPlf);
        QVERIFY(older.StoredIn(medium.Path(), QStringLiteral("Talk")));
    }
}

void SaveToFolderTest::plfComesLast()
{
    // However far a store gets, the folder never holds a .plf naming images that are not there:
    // while the images are written and read back, no .plf is there yet.
    Editing editing;
    editing.AddMany(5);
    // The folder has to start empty: an older Talk.plf may stay in place while the new images are
    // written, as roomOnTheMedium shows, and would be counted here.
    QTemporaryDir destination;
    const QString base = destination.filePath(QStringLiteral("Talk"));
    TestMessageSink sink;
    QList<int> stepsWithPlf;
    QCOMPARE(SaveToFolder(editing.presentation, editing.working, base, sink.Messages(), StepHook([&](int step) {
                 if (QFile::exists(base + QStringLiteral(".plf")))
                     stepsWithPlf.append(step);
             })),
             SaveResult::Success);
    QCOMPARE(stepsWithPlf, QList<int>());
    // The .plf must be there in the end, so the empty list above means that it came late, not that
    // it was left out.
    QVERIFY(editing.StoredIn(destination.path(), QStringLiteral("Talk")));
}

void SaveToFolderTest::leftoversOfAnInterruptedStore()
{
    // The temporary files of a store that was killed are taken away by the next store of that
    // name; those of another name and the user's files stay.
    QTemporaryDir destination;
    // A leftover is a stored name followed by a dot and six characters, in upper or lower case.
    // Numbers 003 and 010 are not used by this save of two images, so leftovers are found by their
    // form and not by the names being written.
    const QStringList leftovers{QStringLiteral("Talk-003.jpg.Ab12Cd"), QStringLiteral("Talk.plf.x9Y8z7"),
                                QStringLiteral("TALK-010.JPG.q1w2e3")};
    // Each of these misses one condition: another presentation's name, no stored name at all, or
    // an ending of three characters instead of six.
    const QStringList kept{QStringLiteral("Other-001.jpg.Ab12Cd"), QStringLiteral("Talk notes.txt"),
                           QStringLiteral("Talk-001.jpg.bak")};
    for (const QString& name : leftovers + kept)
        QVERIFY(WriteBytes(destination.filePath(name), "left"));
    Editing editing;
    editing.AddMany(2);
    TestMessageSink sink;
    QCOMPARE(SaveToFolder(editing.presentation, editing.working, destination.filePath(QStringLiteral("Talk")), sink.Messages()),
             SaveResult::Success);
    // The + binds before the <<, so Talk.plf is added to the joined list. Sorting then brings it
    // into the name order in which Files returns its list.
    QStringList expected = kept + NumberedNames(QStringLiteral("Talk"), 2) << QStringLiteral("Talk.plf");
    expected.sort();
    QCOMPARE(Files(destination.path()), expected);
}

// A store killed on the stick left its temporaries in its own folder; a later store of any name
// onto that stick takes them away, but never a file that is not one, nor those of a store that
// runs now.
void SaveToFolderTest::leftoversOfOtherNamesOnTheMedium()
{
    QTemporaryDir stick;
    for (const char* folder : {"Old", "Busy", "Mine", "Talk"})
        QVERIFY(QDir().mkpath(stick.filePath(QString::fromLatin1(folder))));
    const QStringList left{QStringLiteral("Old/Old-002.jpg.Ab12Cd"), QStringLiteral("Old/Old.plf.x9Y8z7"),
                           QStringLiteral("Mine/Mine-001.jpg.Zx81Qw")};
    // holiday-2023.jpg.backup has a number, an extension and six characters at the end, just like
    // a temporary, but it does not carry the name of its folder. The file in Busy has the full
    // form of one and stays only because of the lock taken below.
    const QStringList kept{QStringLiteral("Old/Old-001.jpg"), QStringLiteral("Old/Old.plf"),
                           QStringLiteral("Old/holiday-2023.jpg.backup"), QStringLiteral("Busy/Busy-001.jpg.Ab12Cd"),
                           QStringLiteral("Mine/notes.txt")};
    for (const QString& name : left + kept)
        QVERIFY(WriteBytes(stick.filePath(name), "left"));
    // The link's name has the form of a temporary, yet it must stay: a store leaves plain files
    // behind, not links.
    QVERIFY(QFile::link(stick.filePath(QStringLiteral("Old/Old-001.jpg")), stick.filePath(QStringLiteral("Old/Old-003.jpg.Lk00Lk"))));
    // Plays the part of a store running in Busy. The lock needs a named object, since a temporary
    // would give it up before the save starts.
    const FolderLock storing(stick.filePath(QStringLiteral("Busy")));
    QVERIFY(storing.Held());
    Editing editing;
    editing.AddMany(1);
    TestMessageSink sink;
    // The save goes to Talk, so Old, Busy and Mine are neighbours of the destination folder and
    // the cleaning has to look beyond the folder it writes to.
    QCOMPARE(SaveToFolder(editing.presentation, editing.working, stick.filePath(QStringLiteral("Talk/Talk")), sink.Messages()),
             SaveResult::Success);
    for (const QString& name : left)
        QVERIFY2(!QFileInfo::exists(stick.filePath(name)), qPrintable(name));
    for (const QString& name : kept)
        QVERIFY2(QFileInfo::exists(stick.filePath(name)), qPrintable(name));
    // exists() follows a link and would answer for Old-001.jpg, so the link itself is asked for
    // with isSymLink().
    QVERIFY(QFileInfo(stick.filePath(QStringLiteral("Old/Old-003.jpg.Lk00Lk"))).isSymLink());
}

// No window is needed, so a QCoreApplication is enough. The .moc file has to be included after the
// class because a Q_OBJECT class defined in a .cpp file gets its meta-object code that way.
KV_TEST_MAIN(SaveToFolderTest, QCoreApplication)
#include "SaveToFolderTest.moc"
