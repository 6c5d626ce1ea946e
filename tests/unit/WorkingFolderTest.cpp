/*
 * Checks how the program's working folder is chosen, emptied, locked and removed. For each test
 * init builds a small tree with a temporary folder and a program folder, and cleanup deletes it. A
 * test typically puts something under the expected name, calls CreateWorkingFolderIn, and compares
 * the path reported in m_created with what is left on disk. The results range from the plain name,
 * through numbered names and a fresh suffixed one, to the fallback beside the program and at last
 * a refusal with a message. Tests that need root or flock(1) skip themselves without it.
 */
#include "TestEnvironment.h"
#include "TestMessageSink.h"
#include "app/FolderLock.h"
#include "app/WorkingFolder.h"
#include "ScopedTmpfs.h"
#include "app/MessageFormat.h"
#include "app/TextTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The parent folder must exist already. When the file cannot be opened, QVERIFY marks the test as
// failed but leaves only this helper, so the calling test runs on.
void WriteFile(const QString& path, const QByteArray& data = "x")
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// An unreadable file and an empty one both give an empty array, so compare with content that is
// not empty.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// lstat looks at the entry itself, so a link is not mistaken for its target. The mask keeps the
// setuid, setgid and sticky bits too: a comparison with 0700 also fails on those. -1 matches no
// mode.
int Mode(const QString& path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

} // namespace

class WorkingFolderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void createsPrivateFolder();
    void createWorkingFolderUsesTheTemporaryFolder();
    void leftoverFilesAreDeleted();
    void leftoverSubfolderKeepsTheFolder();
    void leftPresentationIsKeptForTheOffer_data();
    void leftPresentationIsKeptForTheOffer();
    void runningCopyKeepsItsFolder();
    void looseModeIsTightened();
    void unusableTemporaryFolder_data();
    void unusableTemporaryFolder();
    void plantedLinkIsNeverFollowed_data();
    void plantedLinkIsNeverFollowed();
    void foreignFolderIsRefused();
    void fileInTheWayIsRefused();
    void nothingWorksSaysWhatIsInTheWay();
    void fallbackOnlyInTheUsersOwnFolder_data();
    void fallbackOnlyInTheUsersOwnFolder();
    void removeLeavesLinksAndForeignFolders();
    void laterLeftFoldersAreOfferedToo();

private:
    // A pointer because every test gets a new folder: init creates it, cleanup deletes it.
    QTemporaryDir* m_dir = nullptr;
    QString m_temp;
    QString m_fallback;
    QString m_created;   // what the last creation reported
    // The plain name, which a copy gets when nothing is in the way. The tests add "-2", "-5" and
    // the like to it for the other candidates.
    QString Expected() const { return m_temp + u'/' + WorkingFolderName(); }
    // A fresh private name beside the one in the way, as a copy takes when that is not its own.
    void VerifyFreshBeside() const;
};

void WorkingFolderTest::init()
{
    // A value no creation would report, so a failed call has to clear it and a successful one has
    // to replace it.
    m_created = QStringLiteral("stale");
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    // Created paths are reported with links resolved. Without the canonical form the comparisons
    // would fail wherever the system's temporary folder is itself reached through a link.
    m_temp = QFileInfo(m_dir->path()).canonicalFilePath() + QStringLiteral("/tmp");
    QVERIFY(QDir().mkpath(m_temp));
    QVERIFY(QDir().mkpath(m_dir->path() + QStringLiteral("/program")));
    // Only the parent exists at this point; a test can therefore tell from the folder's presence
    // whether the fallback was used.
    m_fallback = QFileInfo(m_dir->path()).canonicalFilePath() + QStringLiteral("/program/Temp");
}

void WorkingFolderTest::cleanup()
{
    // Make everything removable again for QTemporaryDir.
    QFile::setPermissions(m_temp, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    delete m_dir;
    m_dir = nullptr;
}

void WorkingFolderTest::VerifyFreshBeside() const
{
    // The 7 extra characters are the dash and a six-character suffix, as in "-Ab12Cd". A numbered
    // name such as "-2" adds only 2 and fails here.
    QVERIFY2(m_created.startsWith(Expected() + u'-') && m_created.size() == Expected().size() + 7, qPrintable(m_created));
    // isDir follows links, so a link to a folder would pass without the second condition.
    QVERIFY(QFileInfo(m_created).isDir() && !QFileInfo(m_created).isSymLink());
    QCOMPARE(Mode(m_created), 0700);
}

void WorkingFolderTest::createsPrivateFolder()
{
    TestMessageSink sink;
    QVERIFY(WorkingFolderName().startsWith(QLatin1String("TavroKvpxTemp-")));
    QVERIFY(WorkingFolderName().endsWith(QString::number(::geteuid())));
    // The temporary folder may be given with a trailing slash or through a link.
    QVERIFY(QFile::link(m_temp, m_dir->path() + QStringLiteral("/tmplink")));
    QVERIFY(CreateWorkingFolderIn(sink.Messages(), m_dir->path() + QStringLiteral("/tmplink/"), m_fallback, &m_created));
    // The link and the trailing slash are gone from the reported path: it is the canonical one.
    QCOMPARE(m_created, Expected());
    QVERIFY(QFileInfo(Expected()).isDir());
    QCOMPARE(Mode(Expected()), 0700);
    QVERIFY(sink.shown().isEmpty());

    RemoveWorkingFolder(m_created);
    QVERIFY(!QFileInfo::exists(Expected()));
}

void WorkingFolderTest::createWorkingFolderUsesTheTemporaryFolder()
{
    // Runs in the real temporary folder, not in the test's tree, so it needs the plain name there
    // to be free or free to be taken over.
    QVERIFY(CreateWorkingFolder(Messenger(), &m_created));
    QCOMPARE(m_created, QFileInfo(QDir::tempPath()).canonicalFilePath() + u'/' + WorkingFolderName());
    RemoveWorkingFolder(m_created);
    QVERIFY(!QFileInfo::exists(m_created));
}

void WorkingFolderTest::leftoverFilesAreDeleted()
{
    QVERIFY(QDir().mkpath(Expected()));
    WriteFile(Expected() + QStringLiteral("/PPTConvD-001.jpg"));
    WriteFile(Expected() + QStringLiteral("/readonly.jpg"));
    // Deleting a file takes write permission on its folder, not on the file, so a read-only
    // leftover has to go as well.
    QVERIFY(QFile::setPermissions(Expected() + QStringLiteral("/readonly.jpg"), QFile::ReadOwner));
    WriteFile(Expected() + QStringLiteral("/.hidden"));
    // Opening a FIFO for reading blocks until a writer turns up, so the clearing has to unlink it
    // unopened.
    QCOMPARE(::mkfifo(QFile::encodeName(Expected() + QStringLiteral("/fifo")).constData(), 0600), 0);

    QVERIFY(CreateWorkingFolderIn(Messenger(), m_temp, m_fallback, &m_created));
    QCOMPARE(m_created, Expected());
    // Without the Hidden and System filters the list would leave out the dot file and the FIFO,
    // and the check would pass with both still there.
    QVERIFY(QDir(Expected()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
}

void WorkingFolderTest::leftoverSubfolderKeepsTheFolder()
{
    QVERIFY(QDir().mkpath(Expected() + QStringLiteral("/save/deeper")));
    WriteFile(Expected() + QStringLiteral("/save/N-001.jpg"));
    WriteFile(Expected() + QStringLiteral("/save/deeper/x.jpg"));
    WriteFile(Expected() + QStringLiteral("/loose.jpg"));

    // A folder whose copy is gone goes with its subfolders when it holds no presentation.
    QVERIFY(CreateWorkingFolderIn(Messenger(), m_temp, m_fallback, &m_created));
    QCOMPARE(m_created, Expected());
    QVERIFY(QDir(Expected()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

    // At exit the files go, a subfolder (the images of a save that failed) keeps the folder.
    QVERIFY(QDir().mkpath(Expected() + QStringLiteral("/WORK")));
    WriteFile(Expected() + QStringLiteral("/WORK/PPTConvD-001.jpg"));
    WriteFile(Expected() + QStringLiteral("/PRead_D-001.jpg"));
    RemoveWorkingFolder(m_created);
    QVERIFY(QFileInfo(Expected()).isDir());
    QVERIFY(!QFile::exists(Expected() + QStringLiteral("/PRead_D-001.jpg")));
    QVERIFY(QFile::exists(Expected() + QStringLiteral("/WORK/PPTConvD-001.jpg")));
}

void WorkingFolderTest::leftPresentationIsKeptForTheOffer_data()
{
    QTest::addColumn<QString>("plf");
    QTest::newRow("working copy") << QStringLiteral("Talk.plf");
    // A presentation counts one level down too, not just at the top of the folder.
    QTest::newRow("moved aside by a save") << QStringLiteral("WORK/Talk.plf");
}

// With a presentation under the plain name, the new copy leaves that folder untouched, reports it
// in the list and moves on to "-2".
void WorkingFolderTest::leftPresentationIsKeptForTheOffer()
{
    QFETCH(QString, plf);
    QVERIFY(QDir().mkpath(Expected() + QStringLiteral("/WORK")));
    WriteFile(Expected() + QLatin1Char('/') + plf);
    WriteFile(Expected() + QStringLiteral("/WORK/PPTConvD-001.jpg"));

    QStringList left;
    QVERIFY(CreateWorkingFolderIn(Messenger(), m_temp, m_fallback, &m_created, nullptr, &left));
    QCOMPARE(m_created, Expected() + QStringLiteral("-2"));
    QCOMPARE(left, QStringList{Expected()});
    QVERIFY(QFile::exists(Expected() + QLatin1Char('/') + plf));
    QVERIFY(QFile::exists(Expected() + QStringLiteral("/WORK/PPTConvD-001.jpg")));

    // Takes the presentation and the WORK subfolder along, whereas RemoveWorkingFolder keeps a
    // folder that has a subfolder.
    RemoveLeftWorkingFolder(Expected());
    QVERIFY(!QFileInfo::exists(Expected()));
    RemoveWorkingFolder(m_created);
}

// A copy that died in "-2" after a recovery, another in "-5": both offered, whatever name the
// new copy takes; a later folder without a presentation (a copy killed in its first seconds,
// or its images alone) is removed instead of staying in the temporary folder for good.
void WorkingFolderTest::laterLeftFoldersAreOfferedToo()
{
    // The numbers have gaps, so a search that stopped at the first missing one ("-3") would
    // overlook "-5". For "-5/WORK" mkpath creates both levels.
    for (const char* suffix : {"-2", "-5/WORK", "-9", "-Ab12Cd"})
        QVERIFY(QDir().mkpath(Expected() + QLatin1String(suffix)));
    WriteFile(Expected() + QStringLiteral("-2/Talk.plf"));
    // A copy that found the names in someone else's hands took a fresh one.
    WriteFile(Expected() + QStringLiteral("-Ab12Cd/Fresh.plf"));
    WriteFile(Expected() + QStringLiteral("-5/WORK/Other.plf"));
    WriteFile(Expected() + QStringLiteral("-9/C43A1.jpg"));
    QStringList left;
    QVERIFY(CreateWorkingFolderIn(Messenger(), m_temp, m_fallback, &m_created, nullptr, &left));
    QCOMPARE(m_created, Expected());
    // The order of the reported folders is not part of the contract; sorted, the digits come
    // before the letter.
    left.sort();
    QCOMPARE(left, (QStringList{Expected() + QStringLiteral("-2"), Expected() + QStringLiteral("-5"),
                                Expected() + QStringLiteral("-Ab12Cd")}));
    QVERIFY(QFile::exists(Expected() + QStringLiteral("-2/Talk.plf")));
    QVERIFY(!QFileInfo::exists(Expected() + QStringLiteral("-9")));
    RemoveWorkingFolder(m_created);
}

void WorkingFolderTest::runningCopyKeepsItsFolder()
{
    // Another copy runs in the folder: a process of its own holds the folder's lock.
    const QString flock = QStandardPaths::findExecutable(QStringLiteral("flock"));
    if (flock.isEmpty())
        QSKIP("needs flock(1) to hold a lock from a second process");
    QVERIFY(QDir().mkpath(Expected()));
    WriteFile(Expected() + QStringLiteral("/PPTConvD-001.jpg"), "theirs");
    QProcess other;
    // --close: the lock is flock's own, not also its command's, so it ends with flock.
    other.start(flock, {QStringLiteral("--exclusive"), QStringLiteral("--close"), Expected(), QStringLiteral("sleep"),
                        QStringLiteral("20")});
    QVERIFY(other.waitForStarted());
    QDeadlineTimer limit(10000);
    // The probe tries to take the lock itself: Held() is true as long as flock has not got it yet.
    // Each probe is a temporary that lets go at the end of the condition, and flock waits for a
    // lock that is taken, so probing can only delay it.
    while (FolderLock(Expected()).Held() && !limit.hasExpired())
        QThread::msleep(10);
    QVERIFY(!limit.hasExpired());

    // Has to stay alive until the third copy has chosen: its lock on "-2" is what sends that copy
    // on to "-3".
    std::unique_ptr<FolderLock> ours;
    QVERIFY(CreateWorkingFolderIn(Messenger(), m_temp, m_fallback, &m_created, &ours));
    QCOMPARE(m_created, Expected() + QStringLiteral("-2"));
    QVERIFY(ours && ours->Held());
    QCOMPARE(ReadAll(Expected() + QStringLiteral("/PPTConvD-001.jpg")), QByteArray("theirs"));
    // A third copy finds both taken.
    QString third;
    QVERIFY(CreateWorkingFolderIn(Messenger(), m_temp, m_fallback, &third));
    QCOMPARE(third, Expected() + QStringLiteral("-3"));

    // Once the other copy is gone, its folder is free to be emptied and taken.
    other.kill();
    QVERIFY(other.waitForFinished());
    // The kernel lets go of the lock once every descriptor of it is closed; on a busy machine
    // that can come a moment after the holder is reaped.
    QDeadlineTimer released(25000);
    // The reverse of the first wait: the loop ends when the probe gets the lock. Running out of
    // time is not checked here, but then the next copy would not be given the plain name and the
    // comparison below fails.
    while (!FolderLock(Expected()).Held() && !released.hasExpired())
        QThread::msleep(10);
    QString next;
    QVERIFY(CreateWorkingFolderIn(Messenger(), m_temp, m_fallback, &next));
    QCOMPARE(next, Expected());
    QVERIFY(!QFile::exists(Expected() + QStringLiteral("/PPTConvD-001.jpg")));
}

// An own folder with too open a mode is taken over and set to 0700, not passed over for another
// name. The empty subfolder holds no presentation and does not change that.
void WorkingFolderTest::looseModeIsTightened()
{
    QVERIFY(QDir().mkpath(Expected() + QStringLiteral("/sub")));
    // Set by chmod because the mode mkpath gives depends on the umask.
    QCOMPARE(::chmod(QFile::encodeName(Expected()).constData(), 0777), 0);
    QVERIFY(CreateWorkingFolderIn(Messenger(), m_temp, m_fallback, &m_created));
    QCOMPARE(m_created, Expected());
    QCOMPARE(Mode(Expected()), 0700);
}

void WorkingFolderTest::unusableTemporaryFolder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << "missing";
    QTest::newRow("a file") << "file";
    QTest::newRow("read-only") << "readonly";
    QTest::newRow("empty path") << "empty";
}

void WorkingFolderTest::unusableTemporaryFolder()
{
    QFETCH(QString, kind);
    TestMessageSink sink;
    QString temp = m_temp;
    if (kind == QLatin1String("missing")) {
        temp += QStringLiteral("/nowhere");
    } else if (kind == QLatin1String("file")) {
        temp += QStringLiteral("/file");
        WriteFile(temp);
    } else if (kind == QLatin1String("readonly")) {
        // The folder can still be listed and entered, but has no write permission for its owner.
        QVERIFY(QFile::setPermissions(temp, QFile::ReadOwner | QFile::ExeOwner));
    } else {
        temp.clear();
    }
    // Leftovers in the fallback are cleared as well.
    QVERIFY(QDir().mkpath(m_fallback));
    WriteFile(m_fallback + QStringLiteral("/old.jpg"));

    QVERIFY(CreateWorkingFolderIn(sink.Messages(), temp, m_fallback, &m_created));
    // The fallback is used as it is, without WorkingFolderName() added as in the temporary folder.
    QCOMPARE(m_created, m_fallback);
    QCOMPARE(Mode(m_fallback), 0700);
    QVERIFY(!QFile::exists(m_fallback + QStringLiteral("/old.jpg")));
    QVERIFY(!QFileInfo::exists(Expected()));
    // Resorting to the fallback is no error for the user: no message is shown.
    QVERIFY(sink.shown().isEmpty());
}

void WorkingFolderTest::plantedLinkIsNeverFollowed_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("link to a folder with files") << true;
    QTest::newRow("dangling link") << false;
}

// The name is taken by something that is not a working folder, so the copy turns to a fresh
// suffixed name and leaves the link alone.
void WorkingFolderTest::plantedLinkIsNeverFollowed()
{
    QFETCH(bool, targetExists);
    const QString victim = m_dir->path() + QStringLiteral("/victim");
    if (targetExists) {
        QVERIFY(QDir().mkpath(victim));
        WriteFile(victim + QStringLiteral("/precious.txt"));
    }
    QVERIFY(QFile::link(victim, Expected()));

    QVERIFY(CreateWorkingFolderIn(Messenger(), m_temp, m_fallback, &m_created));
    VerifyFreshBeside();
    // Catches creation through the link: with a dangling link, that would have brought the missing
    // target into being.
    QCOMPARE(QFileInfo(victim).exists(), targetExists);
    if (targetExists)
        QVERIFY(QFile::exists(victim + QStringLiteral("/precious.txt")));
    // isSymLink looks at the link itself and so holds for the dangling one too, where exists()
    // would say false.
    QVERIFY(QFileInfo(Expected()).isSymLink());
}

void WorkingFolderTest::foreignFolderIsRefused()
{
    if (::geteuid() != 0)
        QSKIP("giving a folder to another user needs root");
    QVERIFY(QDir().mkpath(Expected()));
    WriteFile(Expected() + QStringLiteral("/theirs.jpg"));
    // The test runs as root, whom permissions do not stop, so the refusal has to come from a look
    // at the owner.
    QCOMPARE(::chown(QFile::encodeName(Expected()).constData(), 65534, 65534), 0);

    TestMessageSink sink;
    QVERIFY(CreateWorkingFolderIn(sink.Messages(), m_temp, m_fallback, &m_created));
    VerifyFreshBeside();
    QVERIFY(sink.shown().isEmpty());
    QVERIFY(QFile::exists(Expected() + QStringLiteral("/theirs.jpg")));
    // Removal checks the owner as well: naming the folder directly does not empty it.
    RemoveWorkingFolder(Expected());
    QVERIFY(QFile::exists(Expected() + QStringLiteral("/theirs.jpg")));
}

void WorkingFolderTest::fileInTheWayIsRefused()
{
    WriteFile(Expected(), "not a folder");
    QVERIFY(CreateWorkingFolderIn(Messenger(), m_temp, m_fallback, &m_created));
    VerifyFreshBeside();
    // The file is neither deleted nor replaced to make room for the folder.
    QVERIFY(QFileInfo(Expected()).isFile());
}

// Something in the way and no fresh name to be had (no inode left): not "the disk is full",
// but what is in the way and where.
void WorkingFolderTest::nothingWorksSaysWhatIsInTheWay()
{
    ScopedTmpfs temp("size=64k,nr_inodes=8");
    if (!temp.Mounted())
        QSKIP("needs root to mount a file system");
    const QString inTheWay = temp.Path() + u'/' + WorkingFolderName();
    // The link uses up an inode as well. With the root folder that makes two of the eight, so at
    // most six fillers fit.
    QVERIFY(QFile::link(m_dir->path(), inTheWay));
    // The work is done in the condition: each open creates an empty file, and the loop ends at the
    // first that fails. The limit of 64 only guards against a mount that never fills up.
    for (int i = 0; QFile(temp.Path() + QStringLiteral("/filler-%1").arg(i)).open(QIODevice::WriteOnly) && i < 64; ++i) {
    }
    TestMessageSink sink;
    // The fallback's parent does not exist either, so both places fail.
    QVERIFY(!CreateWorkingFolderIn(sink.Messages(), temp.Path(), m_dir->path() + QStringLiteral("/no/such/Temp"), &m_created));
    QVERIFY(m_created.isEmpty());
    QCOMPARE(sink.shown().size(), 1);
    // The message has to name the entry in the temporary folder, not the fallback that failed
    // after it.
    QCOMPARE(sink.shown().first().text, FormatMessageText(TextTable::BuiltIn()->Text(1162), {inTheWay}));
}

void WorkingFolderTest::fallbackOnlyInTheUsersOwnFolder_data()
{
    QTest::addColumn<QString>("program");   // how the program's folder is
    QTest::newRow("another user's") << "foreign";
    QTest::newRow("writable by everyone") << "shared";
    QTest::newRow("writable by its group") << "group";
}

// The fallback is taken only if the folder above it belongs to the user and nobody else may write
// there; otherwise someone else could swap the working folder.
void WorkingFolderTest::fallbackOnlyInTheUsersOwnFolder()
{
    QFETCH(QString, program);
    const QString folder = m_dir->path() + QStringLiteral("/program");
    if (program == QLatin1String("foreign")) {
        if (::geteuid() != 0)
            QSKIP("giving a folder to another user needs root");
        QCOMPARE(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
    } else {
        // chmod is not narrowed by the umask, so the group and world write bits really are set.
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), program == QLatin1String("shared") ? 0777 : 0775), 0);
    }
    // Rules out the temporary folder, which leaves the fallback as the only choice.
    QVERIFY(QFile::setPermissions(m_temp, QFile::ReadOwner | QFile::ExeOwner));
    TestMessageSink sink;
    QVERIFY(!CreateWorkingFolderIn(sink.Messages(), m_temp, m_fallback, &m_created));
    QCOMPARE(sink.numbers(), QList<int>{185});
    // The refusal comes before anything is created: no Temp folder is left behind in the program's
    // folder.
    QVERIFY(!QFileInfo::exists(m_fallback));
}

void WorkingFolderTest::removeLeavesLinksAndForeignFolders()
{
    // A link to a folder is not emptied through the link, nor is the link's target removed.
    const QString victim = m_dir->path() + QStringLiteral("/victim");
    QVERIFY(QDir().mkpath(victim));
    WriteFile(victim + QStringLiteral("/precious.txt"));
    QVERIFY(QFile::link(victim, Expected()));
    RemoveWorkingFolder(Expected());
    QVERIFY(QFile::exists(victim + QStringLiteral("/precious.txt")));

    // Links inside the folder are deleted themselves; their targets stay.
    QVERIFY(QFile::remove(Expected()));
    // The link has to be gone by now, and its removal just above also proves that
    // RemoveWorkingFolder left it there. mkpath is content with a link to a folder, and the new
    // links would then land in victim itself.
    QVERIFY(QDir().mkpath(Expected()));
    QVERIFY(QFile::link(victim + QStringLiteral("/precious.txt"), Expected() + QStringLiteral("/link.jpg")));
    // A link to a folder does not count as a subfolder: it is unlinked like a file and does not
    // keep the working folder.
    QVERIFY(QFile::link(victim, Expected() + QStringLiteral("/dirlink")));
    RemoveWorkingFolder(Expected());
    QVERIFY(!QFileInfo::exists(Expected()));
    QVERIFY(QFile::exists(victim + QStringLiteral("/precious.txt")));

    // An empty path is what a failed creation leaves in m_created, so it has to be accepted here.
    // Nothing is checked after these two calls; they only have to return.
    RemoveWorkingFolder(QString());
    RemoveWorkingFolder(QStringLiteral("/"));
}

KV_TEST_MAIN(WorkingFolderTest, QCoreApplication)
#include "WorkingFolderTest.moc"
