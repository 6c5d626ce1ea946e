#include "ImageTestTools.h"
#include "ScopedTmpfs.h"
#include "ScriptedDialogs.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestMessageSink.h"
#include "session/Session.h"
#include "document/PresentationFile.h"
#include "ui/CommandIds.h"
#include "ui/DestinationDialog.h"
#include "ui/KVSaveDlg.h"
#include "ui/MainDialog.h"
#include "TestSessionState.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace ImageTestTools;

// The failure tests matter as much as the successful ones: a save that fails or is cancelled must
// leave the session naming the place where the presentation was stored before.
class SaveCommandsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void saveAsOntoMedium();
    void saveAsEndsWithoutSaving_data();
    void saveAsEndsWithoutSaving();
    void pathTooLongAsksAgain();
    void folderWithPresentation_data();
    void folderWithPresentation();
    void overwriteSave_data();
    void overwriteSave();
    void overwriteSaveFailureKeepsPresentation();
    void saveAsOntoFullMedium();
    void failedSaveAsKeepsWhereItWasStored();
    void offerToSave_data();
    void offerToSave();
    void offerToSaveOnClose_data();
    void offerToSaveOnClose();

private:
    // A presentation of count images in the working folder, in the given state, named by path.
    void Prepare(AppState state, int count, const QString& path);
    // Makes the next save fail fatally: the working .plf cannot be written.
    void BreakWorkingCopy(const QString& name);
    std::unique_ptr<MainDialog> Window();

    // One temporary folder serves the whole run; init gives every test and data row a folder of
    // its own inside it.
    QTemporaryDir m_dir;
    QString m_working;
    QString m_destination;
    std::unique_ptr<Session> m_session;
    // The scripts are members because the window keeps pointers to them; a test fills in the
    // answers after the window exists and reads back what was asked.
    ScriptedNames m_names;
    ScriptedDestinations m_destinations;
};

void SaveCommandsTest::init()
{
    // The path is built from the test's name and the row's tag, with spaces turned into
    // underscores, so files left by one row cannot be counted in the next. A test without rows has
    // no tag and uses its name alone.
    const QString root = m_dir.path() + QStringLiteral("/") + QString::fromLatin1(QTest::currentTestFunction())
        + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_');
    m_working = root + QStringLiteral("/working");
    m_destination = root + QStringLiteral("/stick");
    QVERIFY(QDir().mkpath(m_working));
    QVERIFY(QDir().mkpath(m_destination));
    m_session = std::make_unique<Session>();
    m_session->SetWorkingFolder(m_working);
    // Emptied for each row, since questions recorded earlier would otherwise be counted again.
    // Assigning in place keeps the addresses that Window hands out.
    m_names = {};
    m_destinations = {};
}

void SaveCommandsTest::cleanup()
{
    // Runs after the test function has returned, when its local window and sink no longer exist.
    m_session.reset();
}

std::unique_ptr<MainDialog> SaveCommandsTest::Window()
{
    MainDialog::Services services;
    services.nameAsker = &m_names;
    services.destinations = &m_destinations;
    return std::make_unique<MainDialog>(*m_session, services);
}

// Puts count files into the working folder and the document, numbered from 1 with three digits, so
// the tenth is PPTConvD-010.jpg. The content is just "slide 10", enough to tell which image ended
// up where after a save has renamed them. The state is put after the document is filled, so the
// test begins in exactly that state. The path is merely recorded: nothing is created there, and a
// test that needs the folder makes it.
void SaveCommandsTest::Prepare(AppState state, int count, const QString& path)
{
    m_session->Document().Reset();
    for (int i = 1; i <= count; ++i) {
        const QString name = QStringLiteral("PPTConvD-%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        QVERIFY(WriteBytes(m_working + QLatin1Char('/') + name, "slide " + QByteArray::number(i)));
        QVERIFY(m_session->Document().AppendPlain(name, 0, 0));
    }
    TestSessionState::Put(*m_session, state);
    m_session->PresentationPath = path;
    m_session->PresentationFolder = QFileInfo(path).path();
}

void SaveCommandsTest::BreakWorkingCopy(const QString& name)
{
    // A folder takes the name the .plf would have, so no file of that name can be opened for
    // writing, not even by root, whom a read-only permission would not stop.
    QVERIFY(QDir(m_working).mkdir(name + QStringLiteral(".plf")));
}

void SaveCommandsTest::saveAsOntoMedium()
{
    // A converted presentation goes onto the stick: a tmpfs where root can mount one.
    ScopedTmpfs medium("size=1m");
    // Without the right to mount, the test still runs against an ordinary folder; nothing it
    // checks depends on the size of the medium.
    const QString stick = medium.Mounted() ? medium.Path() : m_destination;
    auto window = Window();
    Prepare(AppState::Unsaved, 3, QStringLiteral("/home/u/decks/Talk.plf"));
    m_names.answers = {QStringLiteral("Talk")};
    m_destinations.answers = {stick};
    TestMessageSink sink(*m_session);

    window->RunCommand(CommandId::SaveAs);
    QCOMPARE(sink.numbers(), QList<int>());
    QCOMPARE(m_names.asked, QStringList{QStringLiteral("Talk.plf")});
    QCOMPARE(m_destinations.titles, QStringList{QStringLiteral("保存先を選択してください")});
    QCOMPARE(m_session->State(), AppState::Saved);
    // The chosen folder gets a subfolder named after the presentation, and both the path and the
    // folder of the session move there.
    QCOMPARE(m_session->PresentationPath, stick + QStringLiteral("/Talk/Talk.plf"));
    QCOMPARE(m_session->PresentationFolder, stick + QStringLiteral("/Talk"));
    QCOMPARE(m_session->LastPresentationFolder, stick + QStringLiteral("/Talk"));
    QCOMPARE(Files(stick + QStringLiteral("/Talk")),
             (QStringList{QStringLiteral("Talk-001.jpg"), QStringLiteral("Talk-002.jpg"), QStringLiteral("Talk-003.jpg"),
                          QStringLiteral("Talk.plf")}));
    QCOMPARE(ReadBytes(stick + QStringLiteral("/Talk/Talk-002.jpg")), QByteArray("slide 2"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Korvantaplex trial  -  [ Talk.plf ]"));

    // Changed and saved over itself.
    QVERIFY(m_session->Document().RemoveRange(0, 0));
    // The document was changed directly and not by a command, so the state a change leads to is
    // put by hand.
    TestSessionState::Put(*m_session, AppState::Modified);
    window->RunCommand(CommandId::Save);
    QCOMPARE(m_session->State(), AppState::Saved);
    QCOMPARE(Files(stick + QStringLiteral("/Talk")),
             (QStringList{QStringLiteral("Talk-001.jpg"), QStringLiteral("Talk-002.jpg"), QStringLiteral("Talk.plf")}));
    QCOMPARE(ReadBytes(stick + QStringLiteral("/Talk/Talk-001.jpg")), QByteArray("slide 2"));
}

void SaveCommandsTest::saveAsEndsWithoutSaving_data()
{
    QTest::addColumn<QString>("name");       // empty: the name dialog is cancelled
    QTest::addColumn<QString>("folder");     // relative to the test's stick; "-": cancelled
    QTest::addColumn<QList<int>>("messages");
    QTest::newRow("name dialog cancelled") << QString() << QString() << QList<int>();
    QTest::newRow("folder browser cancelled") << QStringLiteral("Talk") << QStringLiteral("-") << QList<int>();
    QTest::newRow("folder gone with its medium") << QStringLiteral("Talk") << QStringLiteral("gone") << QList<int>{160};
    // The folder column is empty, so the stick itself is chosen; the save then needs a subfolder
    // called file, where a plain file of that name already lies.
    QTest::newRow("a file in the way of the folder") << QStringLiteral("file") << QString() << QList<int>{121};
}

void SaveCommandsTest::saveAsEndsWithoutSaving()
{
    QFETCH(QString, name);
    QFETCH(QString, folder);
    QFETCH(QList<int>, messages);
    // Written for every row, not just the one that runs into it, so the last check can expect the
    // same single entry each time.
    QVERIFY(WriteBytes(m_destination + QStringLiteral("/file"), "x"));
    auto window = Window();
    Prepare(AppState::Modified, 2, QStringLiteral("/media/old/Show/Show.plf"));
    m_names.answers = {name};
    // A dash becomes an empty answer, which stands for a cancelled browser. Any other value is
    // joined to the stick: gone gives a folder that does not exist.
    m_destinations.answers = {folder == QLatin1String("-") ? QString() : m_destination + QLatin1Char('/') + folder};
    TestMessageSink sink(*m_session);
    window->RunCommand(CommandId::SaveAs);
    QCOMPARE(sink.numbers(), messages);
    // However the command ended, the state and the stored place are the old ones, and nothing new
    // lies on the stick.
    QCOMPARE(m_session->State(), AppState::Modified);
    QCOMPARE(m_session->PresentationPath, QStringLiteral("/media/old/Show/Show.plf"));
    QCOMPARE(m_session->PresentationFolder, QStringLiteral("/media/old/Show"));
    QCOMPARE(QDir(m_destination).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("file")});
}

void SaveCommandsTest::pathTooLongAsksAgain()
{
    // A folder of 200 characters: a name of 23 is refused (256), one of 22 passes (254).
    QString deep = m_destination;
    // Adds parts of 11 characters until the length is between 189 and 199; the last part then
    // fills up to exactly 200. From 189 that is a slash and ten letters, from 199 the slash alone.
    while (deep.size() < 200 - 11)
        deep += QStringLiteral("/") + QString(10, u'd');
    deep += QLatin1Char('/') + QString(200 - deep.size() - 1, u'e');
    QCOMPARE(deep.size(), 200);
    QVERIFY(QDir().mkpath(deep));
    auto window = Window();
    Prepare(AppState::Unsaved, 1, QStringLiteral("/decks/Talk.plf"));
    const QString longName(23, u'n');
    const QString shortName(22, u'n');
    // Both dialogs need two answers, because after the refusal the save starts over with the name.
    m_names.answers = {longName, shortName};
    m_destinations.answers = {deep, deep};
    TestMessageSink sink(*m_session);
    window->RunCommand(CommandId::SaveAs);
    QCOMPARE(sink.numbers(), QList<int>{113});
    // The second time the refused name is offered, not the original one, so the user can shorten
    // what was typed.
    QCOMPARE(m_names.asked, (QStringList{QStringLiteral("Talk.plf"), longName + QStringLiteral(".plf")}));
    QCOMPARE(m_session->State(), AppState::Saved);
    QVERIFY(QFile::exists(deep + QLatin1Char('/') + shortName + QLatin1Char('/') + shortName + QStringLiteral("-001.jpg")));
}

void SaveCommandsTest::folderWithPresentation_data()
{
    QTest::addColumn<bool>("holdsPresentation");
    QTest::addColumn<QList<int>>("answers");   // to message 180
    QTest::addColumn<bool>("saved");
    QTest::newRow("No: the name is asked again") << true << QList<int>{IDNO} << false;
    QTest::newRow("Yes: replaced") << true << QList<int>{IDYES} << true;
    QTest::newRow("no presentation there: no question") << false << QList<int>() << true;
}

// Saves as Talk into a stick that already has a Talk folder. Message 180 is expected when a
// presentation lies in it, and a folder with other files is used without a question.
void SaveCommandsTest::folderWithPresentation()
{
    QFETCH(bool, holdsPresentation);
    QFETCH(QList<int>, answers);
    QFETCH(bool, saved);
    const QString folder = m_destination + QStringLiteral("/Talk");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(WriteBytes(folder + QStringLiteral("/notes.txt"), "keep"));
    if (holdsPresentation) {
        // The older presentation is called Old and not Talk, so the question has to come from
        // finding any presentation in the folder, not from a clash of file names.
        Presentation old;
        QVERIFY(old.AppendPlain(QStringLiteral("old-1.jpg"), 0, 0));
        QVERIFY(WritePresentationFile(old, folder, QStringLiteral("Old"), Messenger()));
        QVERIFY(WriteBytes(folder + QStringLiteral("/old-1.jpg"), "old"));
    }
    auto window = Window();
    Prepare(AppState::Unsaved, 1, QStringLiteral("/decks/Talk.plf"));
    // The empty second answer cancels the name dialog that comes back after No; without a cancel
    // the save would not end there.
    m_names.answers = {QStringLiteral("Talk"), QString()};
    m_destinations.answers = {m_destination};
    TestMessageSink sink(*m_session);
    sink.ScriptAnswers(answers);
    window->RunCommand(CommandId::SaveAs);

    QCOMPARE(sink.numbers(), holdsPresentation ? QList<int>{180} : QList<int>());
    QCOMPARE(m_session->State(), saved ? AppState::Saved : AppState::Unsaved);
    QStringList expected{QStringLiteral("notes.txt")};
    // Replacing removes the old .plf together with its image, but notes.txt, which belongs to no
    // presentation, survives in every row.
    if (saved)
        expected = QStringList{QStringLiteral("Talk-001.jpg"), QStringLiteral("Talk.plf"), QStringLiteral("notes.txt")};
    else
        expected = QStringList{QStringLiteral("Old.plf"), QStringLiteral("notes.txt"), QStringLiteral("old-1.jpg")};
    QCOMPARE(Files(folder), expected);
    if (!saved)
        QCOMPARE(m_names.asked, (QStringList{QStringLiteral("Talk.plf"), QStringLiteral("Talk.plf")}));
}

void SaveCommandsTest::overwriteSave_data()
{
    QTest::addColumn<AppState>("state");
    QTest::addColumn<AppState>("after");
    QTest::addColumn<bool>("asksName");
    QTest::newRow("Modified: saved over itself") << AppState::Modified << AppState::Saved << false;
    QTest::newRow("Saved: nothing to do") << AppState::Saved << AppState::Saved << false;
    QTest::newRow("Unsaved: save as instead") << AppState::Unsaved << AppState::Unsaved << true;
}

void SaveCommandsTest::overwriteSave()
{
    QFETCH(AppState, state);
    QFETCH(AppState, after);
    QFETCH(bool, asksName);
    const QString folder = m_destination + QStringLiteral("/Show");
    QVERIFY(QDir().mkpath(folder));
    auto window = Window();
    Prepare(state, 2, folder + QStringLiteral("/Show.plf"));
    TestMessageSink sink(*m_session);
    window->RunCommand(CommandId::Save);   // the name dialog, when asked, is cancelled
    QCOMPARE(m_session->State(), after);
    QCOMPARE(m_names.asked.size(), asksName ? 1 : 0);
    // Two images and the .plf make three files. The folder starts empty, so zero shows that Save
    // wrote nothing for a Saved presentation and did not touch the old place for an Unsaved one.
    QCOMPARE(Files(folder).size(), state == AppState::Modified ? 3 : 0);
    QCOMPARE(sink.numbers(), QList<int>());
}

void SaveCommandsTest::overwriteSaveFailureKeepsPresentation()
{
    // The stick was pulled out since it was opened.
    auto window = Window();
    // The gone folder is never created, so the working copy can be written but has nowhere to go.
    Prepare(AppState::Modified, 2, m_destination + QStringLiteral("/gone/Show.plf"));
    TestMessageSink sink(*m_session);
    window->RunCommand(CommandId::Save);
    QCOMPARE(sink.numbers(), QList<int>{171});
    QCOMPARE(m_session->State(), AppState::Modified);
    // Nothing is lost by the failure: the document, the images in the working folder and the Save
    // command are all still there for another try.
    QCOMPARE(m_session->Document().Count(), 2);
    QCOMPARE(ReadBytes(m_working + QStringLiteral("/PPTConvD-002.jpg")), QByteArray("slide 2"));
    QVERIFY(window->MenuAction(CommandId::Save)->isEnabled());
}

void SaveCommandsTest::saveAsOntoFullMedium()
{
    // Room for the .plf and three of ten images of 40 KiB.
    ScopedTmpfs medium("size=136k");
    if (!medium.Mounted())
        QSKIP("needs root to mount a file system");
    auto window = Window();
    Prepare(AppState::Unsaved, 10, QStringLiteral("/home/u/decks/Talk.plf"));
    QHash<QString, QByteArray> bytes;
    for (const ImageEntry& entry : m_session->Document().Entries()) {
        // A name such as PPTConvD-001.jpg has 16 characters, so 2560 repeats give exactly 40 KiB.
        // Each image differs from the others, and a mix-up would show in the comparisons below.
        const QByteArray data = entry.FileName.toLatin1().repeated(40 * 1024 / 16).left(40 * 1024);
        QVERIFY(WriteBytes(m_working + QLatin1Char('/') + entry.FileName, data));
        bytes.insert(entry.FileName, data);
    }
    m_names.answers = {QStringLiteral("Talk"), QStringLiteral("Talk")};
    // The first save goes to the full medium, the second to the ordinary folder.
    m_destinations.answers = {medium.Path(), m_destination};
    TestMessageSink sink(*m_session);
    const QString title = window->windowTitle();

    window->RunCommand(CommandId::SaveAs);
    QCOMPARE(sink.numbers(), QList<int>{185});
    QCOMPARE(m_session->State(), AppState::Unsaved);
    // The presentation is where it was, and the folder the save as made is gone again.
    QCOMPARE(m_session->PresentationPath, QStringLiteral("/home/u/decks/Talk.plf"));
    QCOMPARE(m_session->PresentationFolder, QStringLiteral("/home/u/decks"));
    QCOMPARE(window->windowTitle(), title);
    QCOMPARE(Files(medium.Path()), QStringList());
    // The folder is checked by itself, as an empty Talk left behind would also be a trace of the
    // failed save.
    QVERIFY(!QFileInfo::exists(medium.Path() + QStringLiteral("/Talk")));
    QCOMPARE(m_session->Document().Count(), 10);
    // The images must still carry their working names and their full content, or the second save
    // would have nothing to store.
    for (const ImageEntry& entry : m_session->Document().Entries())
        QCOMPARE(ReadBytes(m_working + QLatin1Char('/') + entry.FileName), bytes.value(entry.FileName));
    QVERIFY(window->MenuAction(CommandId::SaveAs)->isEnabled());

    // Another stick takes it.
    sink.clear();
    window->RunCommand(CommandId::SaveAs);
    QCOMPARE(sink.numbers(), QList<int>());
    QCOMPARE(m_session->State(), AppState::Saved);
    const QStringList stored = Files(m_destination + QStringLiteral("/Talk"));
    QCOMPARE(stored.size(), 11);
    // Ten images and the .plf make eleven; the .plf comes last because a dash sorts before a dot.
    QCOMPARE(stored.last(), QStringLiteral("Talk.plf"));
    QCOMPARE(ReadBytes(m_destination + QStringLiteral("/Talk/Talk-010.jpg")),
             bytes.value(QStringLiteral("PPTConvD-010.jpg")));
}

void SaveCommandsTest::failedSaveAsKeepsWhereItWasStored()
{
    // A stored presentation, changed, is saved as Full2 onto a stick that cannot take it: it
    // stays the presentation stored on the first stick, and the next save goes there.
    ScopedTmpfs full("size=64k");
    if (!full.Mounted())
        QSKIP("needs root to mount a file system");
    auto window = Window();
    const QString stored = m_destination + QStringLiteral("/Show/Show.plf");
    // The first stick's folder has to exist, because the plain Save at the end writes into it.
    QVERIFY(QDir().mkpath(m_destination + QStringLiteral("/Show")));
    Prepare(AppState::Modified, 3, stored);
    for (const ImageEntry& entry : m_session->Document().Entries())
        QVERIFY(WriteBytes(m_working + QLatin1Char('/') + entry.FileName, QByteArray(40 * 1024, 'i')));
    // Prepare sets the path without telling the window, so the title is set here; otherwise the
    // later comparison would not be about the stored name.
    window->UpdateTitle(stored);
    const QString title = window->windowTitle();
    m_names.answers = {QStringLiteral("Full2")};
    m_destinations.answers = {full.Path()};
    TestMessageSink sink(*m_session);

    window->RunCommand(CommandId::SaveAs);
    QCOMPARE(sink.numbers(), QList<int>{185});
    QCOMPARE(m_session->State(), AppState::Modified);
    QCOMPARE(m_session->PresentationPath, stored);
    QCOMPARE(m_session->PresentationFolder, m_destination + QStringLiteral("/Show"));
    QCOMPARE(window->windowTitle(), title);
    QVERIFY(!QFileInfo::exists(full.Path() + QStringLiteral("/Full2")));

    sink.clear();
    // This is the proof that the failed save left no trace in the session: Save goes to Show
    // without asking for a name, and the full medium stays empty.
    window->RunCommand(CommandId::Save);
    QCOMPARE(sink.numbers(), QList<int>());
    QCOMPARE(m_session->State(), AppState::Saved);
    QVERIFY(QFile::exists(stored));
    QCOMPARE(Files(full.Path()), QStringList());
}

// goOn is what OfferToSave returns: whether the command that asked may continue. Message 0 is the
// question itself. After No the state stays Modified, as giving up the changes is left to the
// command that follows.
void SaveCommandsTest::offerToSave_data()
{
    QTest::addColumn<AppState>("state");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<bool>("breakSave");   // the overwrite save fails: 0 fatally, 1 intact
    QTest::addColumn<bool>("goOn");
    QTest::addColumn<QList<int>>("messages");
    QTest::addColumn<AppState>("after");
    const QList<int> none;
    QTest::newRow("saved: no question") << AppState::Saved << 2 << none << false << true << none << AppState::Saved;
    QTest::newRow("Cancel") << AppState::Modified << 2 << QList<int>{IDCANCEL} << false << false << QList<int>{0}
                            << AppState::Modified;
    QTest::newRow("No") << AppState::Modified << 2 << QList<int>{IDNO} << false << true << QList<int>{0}
                        << AppState::Modified;
    QTest::newRow("Yes, saved") << AppState::Modified << 2 << QList<int>{IDYES} << false << true << QList<int>{0}
                                << AppState::Saved;
    QTest::newRow("Yes, fatal failure stops the command")
        << AppState::Modified << 2 << QList<int>{IDYES} << true << false << QList<int>{0, 171} << AppState::Empty;
    // No name is scripted, so the name dialog this save needs comes back cancelled, and that stops
    // the command as Cancel would.
    QTest::newRow("Yes on a new one, name cancelled")
        << AppState::Unsaved << 2 << QList<int>{IDYES} << false << false << QList<int>{0} << AppState::Unsaved;
    // With no images there is nothing to store: the question just warns, and OK goes on without
    // saving.
    QTest::newRow("no images, OK") << AppState::Modified << 0 << QList<int>{IDOK} << false << true << QList<int>{0}
                                   << AppState::Modified;
    QTest::newRow("no images, Cancel") << AppState::Unsaved << 0 << QList<int>{IDCANCEL} << false << false
                                       << QList<int>{0} << AppState::Unsaved;
}

void SaveCommandsTest::offerToSave()
{
    QFETCH(AppState, state);
    QFETCH(int, count);
    QFETCH(QList<int>, answers);
    QFETCH(bool, breakSave);
    QFETCH(bool, goOn);
    QFETCH(QList<int>, messages);
    QFETCH(AppState, after);
    const QString folder = m_destination + QStringLiteral("/Show");
    QVERIFY(QDir().mkpath(folder));
    auto window = Window();
    Prepare(state, count, folder + QStringLiteral("/Show.plf"));
    if (breakSave)
        BreakWorkingCopy(QStringLiteral("Show"));
    TestMessageSink sink(*m_session);
    sink.ScriptAnswers(answers);
    QCOMPARE(window->OfferToSave(), goOn);
    QCOMPARE(sink.numbers(), messages);
    QCOMPARE(m_session->State(), after);
    if (!messages.isEmpty()) {
        // The first text says that the file was changed and asks whether to save it; the second
        // says that it has 0 pages and will not be saved. The question comes first even where
        // message 171 follows.
        const QString expected = count > 0 ? QStringLiteral("” Show.plf ” は変更されています。保存しますか？")
                                           : QStringLiteral("” Show.plf ” は0ページのため保存しません。よろしいですか？");
        QCOMPARE(sink.shown().first().text, expected);
    }
}

void SaveCommandsTest::offerToSaveOnClose_data()
{
    QTest::addColumn<AppState>("state");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<bool>("breakFolder");   // the stored folder is gone
    QTest::addColumn<bool>("closes");
    QTest::addColumn<AppState>("after");
    const QList<int> none;
    QTest::newRow("nothing to save") << AppState::Saved << 1 << none << false << true << AppState::Saved;
    QTest::newRow("Cancel stays") << AppState::Modified << 1 << QList<int>{IDCANCEL} << false << false
                                  << AppState::Modified;
    QTest::newRow("No closes") << AppState::Modified << 1 << QList<int>{IDNO} << false << true << AppState::Modified;
    // A successful save on closing ends in Saving, not in Saved as with OfferToSave.
    QTest::newRow("Yes, saved, closes") << AppState::Modified << 1 << QList<int>{IDYES} << false << true
                                        << AppState::Saving;
    QTest::newRow("Yes, save failed, stays") << AppState::Modified << 1 << QList<int>{IDYES} << true << false
                                             << AppState::Modified;
    QTest::newRow("Yes on a new one, cancelled, stays") << AppState::Unsaved << 1 << QList<int>{IDYES} << false
                                                        << false << AppState::Unsaved;
    QTest::newRow("no images, OK closes") << AppState::Unsaved << 0 << QList<int>{IDOK} << false << true
                                          << AppState::Unsaved;
}

void SaveCommandsTest::offerToSaveOnClose()
{
    QFETCH(AppState, state);
    QFETCH(int, count);
    QFETCH(QList<int>, answers);
    QFETCH(bool, breakFolder);
    QFETCH(bool, closes);
    QFETCH(AppState, after);
    // For the failing row the folder is named but not made, so the save has no place to write to.
    const QString folder = m_destination + (breakFolder ? QStringLiteral("/gone") : QStringLiteral("/Show"));
    if (!breakFolder)
        QVERIFY(QDir().mkpath(folder));
    auto window = Window();
    // Shown first, so that the visibility checked after close says whether the window really went
    // away.
    window->show();
    Prepare(state, count, folder + QStringLiteral("/Show.plf"));
    TestMessageSink sink(*m_session);
    sink.ScriptAnswers(answers);
    QCOMPARE(window->close(), closes);
    QCOMPARE(window->isVisible(), !closes);
    QCOMPARE(m_session->State(), after);
    // Saving is expected in just the row where Yes led to a save, so this is where the stored
    // files are looked for.
    if (after == AppState::Saving)
        QCOMPARE(Files(folder), (QStringList{QStringLiteral("Show-001.jpg"), QStringLiteral("Show.plf")}));
}

KV_TEST_MAIN(SaveCommandsTest, QApplication)
#include "SaveCommandsTest.moc"
