/*
 * Builds small folders in temporary directories, runs the functions that delete or look for stored
 * presentations on them, and compares what is left on disk. A presentation here is a .plf file
 * listing image names, with the images beside it. The tests hold deletion to its limits: files
 * outside the folder, subfolders and the targets of links must survive, while read-only files must
 * go. Every test makes its own temporary directory, so the tests do not depend on their order.
 */
#include "ImageTestTools.h"
#include "TestEnvironment.h"
#include "Utf16Bytes.h"
#include "app/FolderFiles.h"
#include "document/Presentation.h"
#include "document/PresentationFile.h"
#include "document/StoredPresentation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace ImageTestTools;

namespace {

// Hidden and system entries are included so that a dot file or a dangling link left behind shows
// up too; the order by name lets callers compare whole lists.
QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A .plf file listing names exactly as given, whatever they are.
QByteArray PlfListing(const QStringList& names)
{
    QString text = QStringLiteral("[Settings]\r\nInterval=0\r\nRepeat=0\r\nEnd=0\r\nEffect=0\r\nSize=0\r\n[File]\r\n");
    // The join puts the two zero fields and a line end between names, and the last name gets its
    // fields without a line end: a and b give "a,0,0", a line break, then "b,0,0".
    text += names.join(QStringLiteral(",0,0\r\n")) + QStringLiteral(",0,0");
    // Two zero bytes make one UTF-16 null after the text.
    return Utf16(text) + QByteArray(2, '\0');
}

// A failed QVERIFY returns from this helper only: the calling test is marked as failed but runs
// on.
void MakeReadOnly(const QString& path)
{
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
}

} // namespace

class StoredPresentationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void deletesOnlyBareNamesInItsFolder_data();
    void deletesOnlyBareNamesInItsFolder();
    void deletesEveryPresentationOfAFolder();
    void hostilePresentationCannotReachOut();
    void folderHasPresentation_data();
    void folderHasPresentation();
    void emptyFolderFilesKeepsFoldersAndLinkTargets();
};

void StoredPresentationTest::deletesOnlyBareNamesInItsFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("deleted");   // whether the file the name reaches is gone
    QTest::newRow("bare name") << QStringLiteral("a.jpg") << true;
    QTest::newRow("read-only file") << QStringLiteral("readonly.jpg") << true;
    // A comma also separates the fields of a .plf line; the name must still be taken whole.
    QTest::newRow("comma in the name") << QStringLiteral("my,photo.jpg") << true;
    QTest::newRow("parent folder") << QStringLiteral("../outside.jpg") << false;
    QTest::newRow("subfolder") << QStringLiteral("sub/inner.jpg") << false;
    // Where a backslash is an ordinary character, this is a file directly in the folder, and the
    // test creates it; it must stay all the same.
    QTest::newRow("backslash") << QStringLiteral("sub\\inner.jpg") << false;
    QTest::newRow("absolute path") << QStringLiteral("/outside.jpg") << false;
    QTest::newRow("dot dot") << QStringLiteral("..") << false;
}

void StoredPresentationTest::deletesOnlyBareNamesInItsFolder()
{
    QFETCH(QString, name);
    QFETCH(bool, deleted);
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("show"));
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("show/sub")));
    // The file each name would reach.
    QString reached = root.filePath(QStringLiteral("show/") + name);
    // Joined to the folder, this name would give show//outside.jpg, which is never created, so the
    // outside.jpg in root is watched instead.
    if (name.startsWith(u'/'))
        reached = root.filePath(QStringLiteral("outside.jpg"));
    if (name == QLatin1String(".."))
        reached = root.path();
    for (const char* file : {"show/a.jpg", "show/readonly.jpg", "show/my,photo.jpg", "outside.jpg", "show/sub/inner.jpg",
                             "show/sub\\inner.jpg", "show/other.jpg"})
        QVERIFY(WriteBytes(root.filePath(QString::fromLatin1(file)), "x"));
    MakeReadOnly(root.filePath(QStringLiteral("show/readonly.jpg")));
    const QString plf = folder + QStringLiteral("/Show.plf");
    // The content is no valid listing: the names to delete come with the call, and the .plf has to
    // go whatever it holds.
    QVERIFY(WriteBytes(plf, "any"));

    DeleteStoredPresentation(plf, {name});
    QVERIFY(!QFile::exists(plf));
    QCOMPARE(!QFileInfo::exists(reached), deleted);
    QVERIFY(QFile::exists(folder + QStringLiteral("/other.jpg")));
    // The six are sub, a.jpg, readonly.jpg, my,photo.jpg, other.jpg and the file with a backslash
    // in its name.
    if (!deleted)
        QCOMPARE(Entries(folder).size(), 6);   // nothing but the .plf has gone
}

void StoredPresentationTest::deletesEveryPresentationOfAFolder()
{
    QTemporaryDir folder;
    QVERIFY(WriteBytes(folder.filePath(QStringLiteral("One.plf")), PlfListing({QStringLiteral("One-001.jpg")})));
    QVERIFY(WriteBytes(folder.filePath(QStringLiteral("TWO.PLF")),
                       PlfListing({QStringLiteral("Two-001.jpg"), QStringLiteral("Two-002.jpg")})));
    // A .plf that cannot be read as a listing names no images, but must itself be deleted.
    QVERIFY(WriteBytes(folder.filePath(QStringLiteral("broken.plf")), "not a presentation"));
    for (const char* name : {"One-001.jpg", "Two-001.jpg", "Two-002.jpg", "keep.jpg", "Two.plf.txt"})
        QVERIFY(WriteBytes(folder.filePath(QString::fromLatin1(name)), "x"));
    // Read-only is tried on both kinds of file, a .plf and a listed image.
    MakeReadOnly(folder.filePath(QStringLiteral("One.plf")));
    MakeReadOnly(folder.filePath(QStringLiteral("Two-002.jpg")));
    // A folder named like a presentation is no presentation and stays.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("Three.plf")));

    DeletePresentationsInFolder(folder.path());
    // Capitals sort before small letters here, so keep.jpg comes last. It stays because no .plf
    // lists it, and Two.plf.txt because its extension is another one.
    QCOMPARE(Entries(folder.path()),
             (QStringList{QStringLiteral("Three.plf"), QStringLiteral("Two.plf.txt"), QStringLiteral("keep.jpg")}));
}

void StoredPresentationTest::hostilePresentationCannotReachOut()
{
    // A .plf on a stick names files outside its folder: only the .plf itself goes.
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("stick")));
    QVERIFY(WriteBytes(root.filePath(QStringLiteral("victim.jpg")), "precious"));
    QVERIFY(WriteBytes(root.filePath(QStringLiteral("stick/Show-001.jpg")), "x"));
    QVERIFY(WriteBytes(root.filePath(QStringLiteral("stick/Show.plf")),
                       PlfListing({QStringLiteral("Show-001.jpg"), QStringLiteral("../victim.jpg")})));
    DeletePresentationsInFolder(root.filePath(QStringLiteral("stick")));
    QCOMPARE(ReadBytes(root.filePath(QStringLiteral("victim.jpg"))), QByteArray("precious"));
    // Show-001.jpg is a bare name and is there, yet it stays too: one name leading outside keeps
    // every image of that listing from being deleted.
    QCOMPARE(Entries(root.filePath(QStringLiteral("stick"))), QStringList{QStringLiteral("Show-001.jpg")});
}

void StoredPresentationTest::folderHasPresentation_data()
{
    QTest::addColumn<QString>("entry");   // a file, or a folder when it ends in "/"
    QTest::addColumn<bool>("has");
    QTest::newRow("empty folder") << QString() << false;
    QTest::newRow("a .plf file") << QStringLiteral("Talk.plf") << true;
    QTest::newRow("upper-case extension") << QStringLiteral("TALK.PLF") << true;
    // The leading dot makes this a hidden file on Unix, so a search that skips hidden entries
    // would miss it.
    QTest::newRow("named only .plf") << QStringLiteral(".plf") << true;
    QTest::newRow("another extension after it") << QStringLiteral("Talk.plf.txt") << false;
    QTest::newRow("images only") << QStringLiteral("Talk-001.jpg") << false;
    // A folder counts here, although DeletePresentationsInFolder leaves such a folder in place.
    QTest::newRow("a folder named like one") << QStringLiteral("Talk.plf/") << true;
}

void StoredPresentationTest::folderHasPresentation()
{
    QFETCH(QString, entry);
    QFETCH(bool, has);
    QTemporaryDir folder;
    // The slash only marks the row as a folder and is cut off: "Talk.plf/" makes the folder
    // Talk.plf. An empty entry creates nothing.
    if (entry.endsWith(u'/'))
        QVERIFY(QDir(folder.path()).mkdir(entry.chopped(1)));
    else if (!entry.isEmpty())
        QVERIFY(WriteBytes(folder.filePath(entry), "x"));
    QCOMPARE(FolderHasPresentation(folder.path()), has);
}

void StoredPresentationTest::emptyFolderFilesKeepsFoldersAndLinkTargets()
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("f"));
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("f/sub")));
    QVERIFY(WriteBytes(root.filePath(QStringLiteral("outside.jpg")), "outside"));
    QVERIFY(WriteBytes(folder + QStringLiteral("/a.jpg"), "a"));
    QVERIFY(WriteBytes(folder + QStringLiteral("/.hidden"), "h"));
    QVERIFY(WriteBytes(folder + QStringLiteral("/readonly.jpg"), "r"));
    MakeReadOnly(folder + QStringLiteral("/readonly.jpg"));
    QVERIFY(WriteBytes(folder + QStringLiteral("/sub/inner.jpg"), "i"));
    // The link lies in the folder but its target outside, so removing the link and removing what
    // it points to can be told apart.
    QVERIFY(QFile::link(root.filePath(QStringLiteral("outside.jpg")), folder + QStringLiteral("/link.jpg")));

    EmptyFolderFiles(folder);
    // The hidden file, the read-only file and the link itself are gone; the subfolder stays, and
    // its own file is not touched.
    QCOMPARE(Entries(folder), QStringList{QStringLiteral("sub")});
    QCOMPARE(Entries(folder + QStringLiteral("/sub")), QStringList{QStringLiteral("inner.jpg")});
    QCOMPARE(ReadBytes(root.filePath(QStringLiteral("outside.jpg"))), QByteArray("outside"));
}

KV_TEST_MAIN(StoredPresentationTest, QCoreApplication)
#include "StoredPresentationTest.moc"
