#include "ImageTestTools.h"
#include "ScopedTmpfs.h"
#include "TestEnvironment.h"
#include "TestMessageSink.h"
#include "app/TextTable.h"
#include "document/Destination.h"
#include "document/RemovableDrive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace ImageTestTools;

namespace {

// Lists hidden and system entries as well, so that a leftover probe file with a leading dot would
// show up in the comparison.
QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The two flags follow in the order removable, ready: a card reader without a card is true, false.
VolumeInfo Volume(const char* root, const QString& name, bool removable, bool ready)
{
    return VolumeInfo{QString::fromLatin1(root), name, removable, ready};
}

// A device tree as the kernel shows it: each block device a folder under devices/, reached
// through a link in class/block/.
struct FakeSys {
    QTemporaryDir root;

    // Builds one disk with its partitions. The bus shows only in devicePath: "…/usb2/2-1/host6"
    // with disk "sdc" gives devices/…/usb2/2-1/host6/block/sdc, and class/block/sdc links there. A
    // failed QVERIFY leaves only this function; the caller runs on with the test already marked as
    // failed.
    void AddDisk(const QString& devicePath, const QString& disk, const char* removable, const QStringList& partitions)
    {
        const QString diskFolder = root.filePath(QStringLiteral("devices/") + devicePath + QStringLiteral("/block/") + disk);
        QVERIFY(QDir().mkpath(diskFolder));
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("class/block"))));
        // Only the disk's folder gets this flag. For a partition such as sdb1 it has to be looked
        // up one folder higher, after following the link.
        QVERIFY(WriteBytes(diskFolder + QStringLiteral("/removable"), QByteArray(removable) + '\n'));
        QVERIFY(QFile::link(diskFolder, root.filePath(QStringLiteral("class/block/") + disk)));
        for (const QString& partition : partitions) {
            QVERIFY(QDir().mkpath(diskFolder + QLatin1Char('/') + partition));
            QVERIFY(WriteBytes(diskFolder + QLatin1Char('/') + partition + QStringLiteral("/partition"), "1\n"));
            QVERIFY(QFile::link(diskFolder + QLatin1Char('/') + partition,
                                root.filePath(QStringLiteral("class/block/") + partition)));
        }
    }
};

} // namespace

class DestinationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void probeLeavesNothing();
    void probeFailures_data();
    void probeFailures();
    void probeOnReadOnlyMedium();
    void destinationAllowed_data();
    void destinationAllowed();
    void storedPathLength_data();
    void storedPathLength();
    void createStoreFolder();
    void findRemovableDrive_data();
    void findRemovableDrive();
    void removableDevice_data();
    void removableDevice();
    void mountedMediumIsFound();
};

void DestinationTest::probeLeavesNothing()
{
    QTemporaryDir folder;
    TestMessageSink sink;
    QVERIFY(ProbeDestination(folder.path(), sink.Messages()));
    QCOMPARE(sink.numbers(), QList<int>());
    QCOMPARE(Entries(folder.path()), QStringList());
}

void DestinationTest::probeFailures_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<int>("message");
    // "gone" is never created in the test, which stands for a medium that has been pulled out.
    QTest::newRow("folder removed with its medium") << QStringLiteral("gone") << 160;
    QTest::newRow("a file, not a folder") << QStringLiteral("file") << 160;
}

void DestinationTest::probeFailures()
{
    QFETCH(QString, relative);
    QFETCH(int, message);
    QTemporaryDir root;
    QVERIFY(WriteBytes(root.filePath(QStringLiteral("file")), "x"));
    TestMessageSink sink;
    QVERIFY(!ProbeDestination(root.filePath(relative), sink.Messages()));
    QCOMPARE(sink.numbers(), QList<int>{message});
}

void DestinationTest::probeOnReadOnlyMedium()
{
    ScopedTmpfs medium("size=64k");
    if (!medium.Mounted())
        QSKIP("needs root to mount a file system");
    QVERIFY(QDir(medium.Path()).mkdir(QStringLiteral("Shows")));
    QVERIFY(medium.RemountReadOnly());
    TestMessageSink sink;
    QVERIFY(!ProbeDestination(medium.Path(), sink.Messages()));
    QVERIFY(!ProbeDestination(medium.Path() + QStringLiteral("/Shows"), sink.Messages()));
    QCOMPARE(CreateStoreFolder(medium.Path() + QStringLiteral("/Talk"), sink.Messages()), StoreFolder::Failed);
    QCOMPARE(sink.numbers(), (QList<int>{166, 166, 166}));
    QCOMPARE(Entries(medium.Path()), QStringList{QStringLiteral("Shows")});
}

void DestinationTest::destinationAllowed_data()
{
    QTest::addColumn<QString>("relative");   // from the folder that holds the working folder
    QTest::addColumn<bool>("allowed");
    QTest::newRow("the working folder") << QStringLiteral("TavroKvpxTemp-0") << false;
    QTest::newRow("with a trailing slash") << QStringLiteral("TavroKvpxTemp-0/") << false;
    QTest::newRow("inside it") << QStringLiteral("TavroKvpxTemp-0/WORK") << false;
    QTest::newRow("a link to it") << QStringLiteral("link") << false;
    // Guards against a plain prefix comparison: "TavroKvpxTemp-0x" starts with the working
    // folder's name but lies beside it, so the match has to end at a path separator.
    QTest::newRow("a sibling whose name begins like it") << QStringLiteral("TavroKvpxTemp-0x") << true;
    QTest::newRow("its parent") << QStringLiteral(".") << true;
    QTest::newRow("elsewhere") << QStringLiteral("Shows") << true;
    // Refused although it lies outside the working folder: the destination must be an existing
    // folder.
    QTest::newRow("a folder that does not exist") << QStringLiteral("missing") << false;
    QTest::newRow("a file") << QStringLiteral("file") << false;
}

void DestinationTest::destinationAllowed()
{
    QFETCH(QString, relative);
    QFETCH(bool, allowed);
    QTemporaryDir root;
    for (const char* folder : {"TavroKvpxTemp-0/WORK", "TavroKvpxTemp-0x", "Shows"})
        QVERIFY(QDir(root.path()).mkpath(QString::fromLatin1(folder)));
    // The link has a harmless name, so it is refused only if links are resolved before the paths
    // are compared.
    QVERIFY(QFile::link(root.filePath(QStringLiteral("TavroKvpxTemp-0")), root.filePath(QStringLiteral("link"))));
    QVERIFY(WriteBytes(root.filePath(QStringLiteral("file")), "x"));
    // The relative part is appended as it stands, so the trailing slash and the "." reach the
    // function unchanged.
    QCOMPARE(DestinationAllowed(root.path() + QLatin1Char('/') + relative, root.filePath(QStringLiteral("TavroKvpxTemp-0"))),
             allowed);
}

// The length is folder + 2 x name + 10, the name counting twice. The limit of 255 is itself still
// allowed: 201 + 44 + 10 = 255 passes, while 200 + 46 + 10 = 256 is too long.
void DestinationTest::storedPathLength_data()
{
    QTest::addColumn<int>("folderLength");
    QTest::addColumn<int>("nameLength");
    QTest::addColumn<bool>("tooLong");
    QTest::newRow("200 + 2 x 22 + 10 = 254") << 200 << 22 << false;
    QTest::newRow("200 + 2 x 23 + 10 = 256") << 200 << 23 << true;
    QTest::newRow("exactly 255") << 201 << 22 << false;
    QTest::newRow("a short path") << 12 << 4 << false;
}

void DestinationTest::storedPathLength()
{
    QFETCH(int, folderLength);
    QFETCH(int, nameLength);
    QFETCH(bool, tooLong);
    // The leading slash counts towards the length, hence one letter fewer.
    const QString folder = QLatin1Char('/') + QString(folderLength - 1, u'f');
    // The letter takes three bytes in UTF-8. Counted in bytes, the first row would be 200 + 2 x 66
    // + 10 = 342 and too long; the expected result holds only if characters are counted.
    QCOMPARE(StoredPathTooLong(folder, QString(nameLength, u'\u30B9')), tooLong);
}

void DestinationTest::createStoreFolder()
{
    QTemporaryDir root;
    QVERIFY(WriteBytes(root.filePath(QStringLiteral("file")), "x"));
    TestMessageSink sink;
    QCOMPARE(CreateStoreFolder(root.filePath(QStringLiteral("Talk")), sink.Messages()), StoreFolder::Created);
    QVERIFY(QFileInfo(root.filePath(QStringLiteral("Talk"))).isDir());
    QCOMPARE(CreateStoreFolder(root.filePath(QStringLiteral("Talk")), sink.Messages()), StoreFolder::Exists);
    QCOMPARE(sink.numbers(), QList<int>());
    QCOMPARE(CreateStoreFolder(root.filePath(QStringLiteral("file")), sink.Messages()), StoreFolder::Failed);
    QCOMPARE(CreateStoreFolder(root.filePath(QStringLiteral("gone/Talk")), sink.Messages()), StoreFolder::Failed);
    QCOMPARE(sink.numbers(), (QList<int>{121, 121}));
    // Each says why in the system's words, on a line of its own under the message.
    for (const TestMessageSink::Shown& shown : sink.shown())
        QVERIFY2(shown.text.startsWith(QStringLiteral("フォルダが作成できません。\n理由: ")), qPrintable(shown.text));
    QVERIFY(sink.shown().at(0).text != sink.shown().at(1).text);
}

void DestinationTest::findRemovableDrive_data()
{
    const QString removableDisk = TextTable::BuiltIn()->Text(161);
    QTest::addColumn<QList<VolumeInfo>>("volumes");
    QTest::addColumn<QString>("expected");   // empty when none is found
    QTest::newRow("no removable volume")
        << QList<VolumeInfo>{Volume("/", QStringLiteral("root"), false, true)} << QString();
    QTest::newRow("a labelled card before an unlabelled stick: the stick")
        << QList<VolumeInfo>{Volume("/", QStringLiteral("root"), false, true),
                             Volume("/media/u/CARD", QStringLiteral("CARD"), true, true),
                             Volume("/media/u/stick", removableDisk + QStringLiteral(" (sdc1)"), true, true)}
        << QStringLiteral("/media/u/stick");
    QTest::newRow("only labelled volumes: the first")
        << QList<VolumeInfo>{Volume("/media/u/A", QStringLiteral("A"), true, true),
                             Volume("/media/u/B", QStringLiteral("B"), true, true)}
        << QStringLiteral("/media/u/A");
    QTest::newRow("of two, only the second holds a medium")
        << QList<VolumeInfo>{Volume("/media/u/reader", removableDisk + QStringLiteral(" (sdb1)"), true, false),
                             Volume("/media/u/CARD", QStringLiteral("CARD"), true, true)}
        << QStringLiteral("/media/u/CARD");
}

void DestinationTest::findRemovableDrive()
{
    QFETCH(QList<VolumeInfo>, volumes);
    QFETCH(QString, expected);
    QString root = QStringLiteral("unchanged");
    QCOMPARE(FindRemovableDrive(volumes, *TextTable::BuiltIn(), &root), !expected.isEmpty());
    QCOMPARE(root, expected.isEmpty() ? QStringLiteral("unchanged") : expected);
}

void DestinationTest::removableDevice_data()
{
    // Device nodes by name in the test's own device folder; "tmpfs" is a mount's source as such.
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("removable");
    QTest::newRow("partition of a disk marked removable") << QStringLiteral("sdb1") << true;
    // This disk's removable flag is 0, as for many USB hard disks, so the flag alone would give
    // the wrong answer; its device path runs through usb2.
    QTest::newRow("partition of a fixed USB disk") << QStringLiteral("sdc1") << true;
    // Here too the flag is 0, and the path runs through mmc_host.
    QTest::newRow("memory card") << QStringLiteral("mmcblk0p1") << true;
    QTest::newRow("whole fixed disk") << QStringLiteral("vda") << false;
    QTest::newRow("partition of a fixed disk") << QStringLiteral("vda1") << false;
    // No disk of this name is built, so there is no link in class/block to follow; the answer must
    // be false.
    QTest::newRow("unknown device") << QStringLiteral("sdz1") << false;
    QTest::newRow("not a device") << QStringLiteral("tmpfs") << false;
}

void DestinationTest::removableDevice()
{
    QFETCH(QString, device);
    QFETCH(bool, removable);
    // The whole tree is built anew for each row, with all four disks present, so a lookup that
    // lands on the wrong disk can show.
    FakeSys sys;
    sys.AddDisk(QStringLiteral("pci0000:00/0000:00:05.0/host1"), QStringLiteral("sdb"), "1", {QStringLiteral("sdb1")});
    sys.AddDisk(QStringLiteral("pci0000:00/0000:00:14.0/usb2/2-1/host6"), QStringLiteral("sdc"), "0",
                {QStringLiteral("sdc1")});
    sys.AddDisk(QStringLiteral("platform/soc/mmc_host/mmc0/mmc0:0001"), QStringLiteral("mmcblk0"), "0",
                {QStringLiteral("mmcblk0p1")});
    sys.AddDisk(QStringLiteral("pci0000:00/0000:00:04.0/virtio2"), QStringLiteral("vda"), "0", {QStringLiteral("vda1")});
    RemovableRules rules;
    rules.devRoot = sys.root.filePath(QStringLiteral("dev"));   // only named, never opened
    rules.sysRoot = sys.root.path();
    // A tmpfs mount has no device node, so its source is passed without the device folder in
    // front.
    const QString node = device == QStringLiteral("tmpfs") ? device : rules.devRoot + u'/' + device;
    QCOMPARE(IsRemovableDevice(node, rules), removable);
}

void DestinationTest::mountedMediumIsFound()
{
    // A medium mounted where desktops mount removable media, here inside the test's own folder.
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("media/user/STICK")));
    ScopedTmpfs medium("size=64k", root.filePath(QStringLiteral("media/user/STICK")));
    if (!medium.Mounted())
        QSKIP("needs root to mount a file system");
    RemovableRules rules;
    rules.mediaRoots = {root.filePath(QStringLiteral("media"))};
    QList<VolumeInfo> ours;
    for (const VolumeInfo& volume : MountedVolumes(*TextTable::BuiltIn(), rules)) {
        if (volume.rootPath.startsWith(root.path()))
            ours.append(volume);
    }
    QCOMPARE(ours.size(), 1);
    QCOMPARE(ours.first().rootPath, medium.Path());
    QVERIFY(ours.first().removable);
    QVERIFY(ours.first().ready);
    // Without a label it is named as desktops name an unlabelled stick.
    QVERIFY(ours.first().displayName.startsWith(TextTable::BuiltIn()->Text(161) + QStringLiteral(" (")));
    QString found;
    QVERIFY(FindRemovableDrive(ours, *TextTable::BuiltIn(), &found));
    QCOMPARE(found, medium.Path());
}

KV_TEST_MAIN(DestinationTest, QCoreApplication)
#include "DestinationTest.moc"
