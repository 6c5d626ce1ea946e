/*
 * Drives the main window through its menus, keys, file selection, drops, painting and resizing,
 * with a new Session for each test. File choices mostly come from a ScriptedChooser, which hands
 * out queued answers and records the requests it gets, while a lambda passed beside it reports the
 * Ctrl key. A few tests open the real file dialog or message box instead. The temporary folder is
 * shared by the whole run, so what one test creates there is still present in the next. Tests
 * about a later run save the settings, then load them into another Session.
 */
#include "TestEnvironment.h"
#include "TestMessageSink.h"
#include "DropFiles.h"
#include "ImageFixtures.h"
#include "ScriptedDialogs.h"
#include "WhenModal.h"
#include "session/DropOutcome.h"
#include "session/Session.h"
#include "app/Messages.h"
#include "app/SettingsFile.h"
#include "app/TextTable.h"
#include "ui/FileChooser.h"
#include "ui/QtFileChooser.h"
#include "ui/QtMessageSink.h"
#include "ui/CIkThumb.h"
#include "ui/CommandIds.h"
#include "ui/DropErea.h"
#include "ui/MainDialog.h"
#include "ui/ThumbnailOperations.h"
#include "TestSessionState.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

class MainDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The name is fixed by Qt Test, which calls this slot before each test function and before
    // each data row.
    void init();
    void menuItems();
    void toolbar();
    void commonKeys_data();
    void commonKeys();
    void title_data();
    void title();
    void counter();
    void closeRequestEndsWindow();
    void exitClosesAfterReturning();
    void enterAndEscapeDoNothing();
    void fileSelection_data();
    void fileSelection();
    void fileSelectionRemembersFolder();
    void fileSelectionRemembersFolderNextRun();
    void fileSelectionStartsInAnExistingFolder();
    void fileDialogShowsEverything();
    void fileSelectionCancelled();
    void imageLimitAsksAgain();
    void ctrlNotHeld();
    void sortByName_data();
    void sortByName();
    void dropTargetTakesLocalFiles();
    void windowGrows();
    void emptyWindowSaysWhatToDo();
    void repaintedWhenADialogCloses_data();
    void repaintedWhenADialogCloses();
    void windowSizeRemembered();

private:
    // Lives as long as the test object, not one test. Tests therefore use mkpath, which succeeds
    // when the folder exists already, and folders meant to be missing need names that no test
    // creates.
    QTemporaryDir m_folder;
    // Windows are built on a reference to this session and are locals of the tests, so they are
    // gone before init() replaces it.
    std::unique_ptr<Session> m_session;
};

// A new session per row keeps the document, the settings and the remembered folders of one row out
// of the next.
void MainDialogTest::init()
{
    m_session = std::make_unique<Session>();
}

void MainDialogTest::menuItems()
{
    MainDialog window(*m_session);
    const QList<QAction*> menus = window.MenuBarActions();
    QStringList titles;
    for (QAction* menu : menus)
        titles << menu->text();
    QCOMPARE(titles, (QStringList{QStringLiteral("ファイル(&F)"), QStringLiteral("編集(&E)"),
                                  QStringLiteral("ツール(&T)"), QStringLiteral("ヘルプ(&H)")}));

    // Each menu's items in order: command id and text; 0 is a separator.
    QList<QList<QPair<int, QString>>> expected = {
        {{32802, QStringLiteral("PowerPointファイルの変換(&I)...")}, {0, {}},
         {32775, QStringLiteral("プレゼンテーションファイルのクリア(&N)")},
         {32776, QStringLiteral("プレゼンテーションファイルを開く(&O)...")},
         {32777, QStringLiteral("プレゼンテーションファイルを上書き保存(&S)...")},
         {32803, QStringLiteral("プレゼンテーションファイルを保存(&T)...")}, {0, {}},
         {32814, QStringLiteral("終了(&X)")}},
        {{32805, QStringLiteral("元に戻す(&U)\tCtrl+Z")},
         {32778, QStringLiteral("プレゼンテーションファイルに画像を追加(&T)...")},
         {32779, QStringLiteral("プレゼンテーションファイルから画像を削除(&D)\tDelete")},
         {32780, QStringLiteral("画像を一つ前に移動(&L)")}, {32781, QStringLiteral("画像を一つ後ろに移動(&R)")}},
        {{32783, QStringLiteral("プレゼンテーションファイル設定(&N)...")},
         {CommandId::Preview, QStringLiteral("スライドショーのプレビュー(&P)")},
         {32800, QStringLiteral("オプション(&O)...")}},
        {{9, QStringLiteral("ヘルプを開く(&H)")}, {32801, QStringLiteral("バージョン情報(&V)")}},
    };
    // The title comparison above returns from the test on a mismatch, so there are exactly four
    // menus here and expected.at(m) stays in range.
    for (int m = 0; m < menus.size(); ++m) {
        const QList<QAction*> items = menus.at(m)->menu()->actions();
        // Compared before the inner loop, which indexes both lists with the same i.
        QCOMPARE(items.size(), expected.at(m).size());
        for (int i = 0; i < items.size(); ++i) {
            const auto& [command, text] = expected.at(m).at(i);
            if (command == 0) {
                QVERIFY(items.at(i)->isSeparator());
                continue;
            }
            // Compares pointers: looking up the command has to give the very action in the menu,
            // not another one with the same text.
            QCOMPARE(items.at(i), window.MenuAction(command));
            QCOMPARE(items.at(i)->text(), text);
        }
    }
    // The key is checked apart from the text because the part of an action's text after a tab is
    // only displayed and binds nothing. Preview shows the difference the other way round: its text
    // names no key, yet it answers to F5.
    QCOMPARE(window.MenuAction(CommandId::Undo)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(window.MenuAction(CommandId::Delete)->shortcut(), QKeySequence(Qt::Key_Delete));
    QCOMPARE(window.MenuAction(CommandId::Preview)->shortcut(), QKeySequence(Qt::Key_F5));
}

void MainDialogTest::commonKeys_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QKeySequence>("key");
    QTest::newRow("save") << int(CommandId::Save) << QKeySequence(Qt::CTRL | Qt::Key_S);
    QTest::newRow("save as") << int(CommandId::SaveAs) << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    QTest::newRow("open") << int(CommandId::Open) << QKeySequence(Qt::CTRL | Qt::Key_O);
    QTest::newRow("quit") << int(CommandId::Exit) << QKeySequence(Qt::CTRL | Qt::Key_Q);
    QTest::newRow("help") << int(CommandId::Help) << QKeySequence(Qt::Key_F1);
}

// The keys of any desktop program, beside the window's own accelerators: each reaches its
// command, and no other item answers to it.
void MainDialogTest::commonKeys()
{
    QFETCH(int, command);
    QFETCH(QKeySequence, key);
    MainDialog window(*m_session);
    window.show();
    // Shortcuts are matched against the active window, so without activation the key sequence
    // below would reach no action.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QAction* action = window.MenuAction(command);
    QVERIFY(action);
    QCOMPARE(action->shortcut(), key);
    // Qt treats a key claimed by two enabled actions in one window as ambiguous and triggers
    // neither, so one duplicate would silence both commands.
    for (QAction* other : window.findChildren<QAction*>()) {
        if (other != action)
            QVERIFY2(other->shortcut() != key, qPrintable(other->text()));
    }
    // The command itself is left out: only that the key reaches it.
    QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
    // A disabled action ignores its shortcut, and an empty window may have the command switched
    // off.
    action->setEnabled(true);
    // The spy has to be made after the disconnect above, which removes every receiver of the
    // signal and would take the spy with it.
    QSignalSpy triggered(action, &QAction::triggered);
    QTest::keySequence(&window, key);
    QCOMPARE(triggered.size(), 1);
}

void MainDialogTest::toolbar()
{
    MainDialog window(*m_session);
    const QList<QAction*> actions = window.ToolBar()->actions();
    // As in the menu table, 0 stands for a separator. The same command ids carry other words here,
    // because these are the tooltips and not the menu texts.
    const QList<QPair<int, QString>> expected = {
        {32775, QStringLiteral("新規作成")}, {32776, QStringLiteral("開く")}, {32777, QStringLiteral("上書き保存")},
        {0, {}}, {32778, QStringLiteral("追加")}, {32779, QStringLiteral("削除")}, {0, {}},
        {32780, QStringLiteral("１つ前へ")}, {32781, QStringLiteral("１つ後ろへ")}, {0, {}},
        {32802, QStringLiteral("PowerPointの変換")}, {0, {}}, {32783, QStringLiteral("設定")},
        {CommandId::Preview, QStringLiteral("スライドショーのプレビュー")},
    };
    QCOMPARE(actions.size(), expected.size());
    for (int i = 0; i < actions.size(); ++i) {
        const auto& [command, tooltip] = expected.at(i);
        if (command == 0) {
            QVERIFY(actions.at(i)->isSeparator());
            continue;
        }
        // Toolbar buttons have a lookup of their own, ToolbarAction, beside MenuAction; again the
        // pointer itself is compared.
        QCOMPARE(actions.at(i), window.ToolbarAction(command));
        QCOMPARE(actions.at(i)->toolTip(), tooltip);
        // actualSize gives an empty size for an icon without an image and never scales a small
        // pixmap up, so 24 by 24 shows that an image of at least that size is there.
        QCOMPARE(actions.at(i)->icon().actualSize(QSize(24, 24)), QSize(24, 24));
    }
    QCOMPARE(window.ToolBar()->iconSize(), QSize(24, 24));
    QCOMPARE(window.SaveButton()->text(), QStringLiteral("保存"));
}

void MainDialogTest::title_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("no presentation") << QString() << QStringLiteral("Korvantaplex trial");
    QTest::newRow("name and extension") << QStringLiteral("/media/stick/Demo/Demo.plf")
                                        << QStringLiteral("Korvantaplex trial  -  [ Demo.plf ]");
    QTest::newRow("extension from the last dot") << QStringLiteral("/x/Show.v2.plf")
                                                 << QStringLiteral("Korvantaplex trial  -  [ Show.v2.plf ]");
    QTest::newRow("no extension") << QStringLiteral("/x/Show") << QStringLiteral("Korvantaplex trial  -  [ Show ]");
    // A title built by passing the path through a format string would swallow or misread the %s.
    QTest::newRow("percent signs stay") << QStringLiteral("/x/100%s.plf")
                                        << QStringLiteral("Korvantaplex trial  -  [ 100%s.plf ]");
    // The fixed beginning takes 25 characters, so 574 of the 700 letters fit before the cut at
    // 599. The extension and the closing bracket fall away with the rest.
    QTest::newRow("limited to 599 characters")
        << (QStringLiteral("/x/") + QString(700, QLatin1Char('a')) + QStringLiteral(".plf"))
        << (QStringLiteral("Korvantaplex trial  -  [ ") + QString(700, QLatin1Char('a'))).left(599);
}

void MainDialogTest::title()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    MainDialog window(*m_session);
    // Another title is set first, so the row with an empty path shows that the name is taken away
    // again and not merely absent from the start.
    window.UpdateTitle(QStringLiteral("/other/Other.plf"));
    window.UpdateTitle(path);
    QCOMPARE(window.windowTitle(), title);
}

void MainDialogTest::counter()
{
    m_session->SetWorkingFolder(m_folder.path());
    MainDialog window(*m_session);
    window.UpdateCounter();
    QCOMPARE(window.Counter()->text(), QString());

    ImageFixtures::FillPresentation(m_session->Document(), m_folder.path(), 5);
    // The strip is filled from the document before anything can be selected in it; loading alone
    // selects nothing, as the 0 below shows.
    window.Thumbnails().ReloadThumbnails(0);
    window.UpdateCounter();
    QCOMPARE(window.Counter()->text(), QStringLiteral("( 0 / 5 )"));   // nothing selected
    // The index counts from 0 and the counter from 1, so image 2 reads as 3.
    window.Controller().SelectImage(2);
    window.UpdateCounter();
    QCOMPARE(window.Counter()->text(), QStringLiteral("( 3 / 5 )"));

    // An empty document gives an empty text, not "( 0 / 0 )".
    m_session->Document().Reset();
    window.UpdateCounter();
    QCOMPARE(window.Counter()->text(), QString());
}

void MainDialogTest::closeRequestEndsWindow()
{
    MainDialog window(*m_session);
    window.show();
    QVERIFY(window.MainWindowActive());
    // close() returns whether the window accepted the close event, so true means that nothing held
    // it back.
    QVERIFY(window.close());
    QVERIFY(!window.isVisible());
    QVERIFY(!window.MainWindowActive());
    QCOMPARE(window.result(), int(QDialog::Rejected));
}

void MainDialogTest::exitClosesAfterReturning()
{
    MainDialog window(*m_session);
    window.show();
    window.RunCommand(CommandId::Exit);
    // The close request is posted: the command returns with the window still open.
    QVERIFY(window.isVisible());
    // The retry runs the event loop, which is what delivers the posted close request.
    QTRY_VERIFY(!window.isVisible());
    QVERIFY(!window.MainWindowActive());
}

void MainDialogTest::enterAndEscapeDoNothing()
{
    MainDialog window(*m_session);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // QDialog by itself closes on Escape and presses a default button on Return or Enter. Return
    // and the keypad's Enter are separate key codes. Each key goes to the window, the strip and
    // the button in turn, as the widget with the focus sees it first.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(&window, key);
        QTest::keyClick(window.ThumbnailList(), key);
        QTest::keyClick(window.SaveButton(), key);
    }
    QVERIFY(window.isVisible());
    QVERIFY(window.MainWindowActive());
}

// Filters are written as a description and its patterns separated by a bar, with two bars at the
// end. The firstFilter column is the wider list offered ahead of the plain one and is empty for
// presentations. The startFolder column is a folder name below the temporary folder: presentations
// start in "hold", images and slides in "pptf".
void MainDialogTest::fileSelection_data()
{
    QTest::addColumn<FileSelectionMode>("mode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("firstFilter");
    QTest::addColumn<bool>("multiple");
    QTest::addColumn<QString>("startFolder");
    QTest::newRow("presentation") << FileSelectionMode::Presentation << QStringLiteral("開く")
                                  << QStringLiteral("プレゼンテーションファイル（*.plf）|*.plf||") << QString() << false
                                  << QStringLiteral("hold");
    QTest::newRow("images") << FileSelectionMode::Images << QStringLiteral("追加画像を選択")
                            << QStringLiteral("画像ファイル（*.jpg;*.jpeg;*.bmp）|*.jpg;*.jpeg;*.bmp||")
                            << QStringLiteral("すべての画像ファイル（*.jpg;*.jpeg;*.bmp;*.png;*.tif;*.tiff;*.webp;*.heic;*.heif;*.avif）|"
                                              "*.jpg;*.jpeg;*.bmp;*.png;*.tif;*.tiff;*.webp;*.heic;*.heif;*.avif||")
                            << true << QStringLiteral("pptf");
    QTest::newRow("deck") << FileSelectionMode::PowerPoint << QStringLiteral("PowerPointファイルを選択")
                          << QStringLiteral("PowerPointファイル（*.ppt）|*.ppt||")
                          << QStringLiteral("すべてのスライドファイル（*.ppt;*.pptx;*.odp;*.pdf）|*.ppt;*.pptx;*.odp;*.pdf||")
                          << false << QStringLiteral("pptf");
}

void MainDialogTest::fileSelection()
{
    QFETCH(FileSelectionMode, mode);
    QFETCH(QString, title);
    QFETCH(QString, filter);
    QFETCH(QString, firstFilter);
    QFETCH(bool, multiple);
    QFETCH(QString, startFolder);
    const QDir folder(m_folder.path());
    // The folders have to exist, because a selection does not start in a missing one; see
    // fileSelectionStartsInAnExistingFolder.
    folder.mkpath(QStringLiteral("hold"));
    folder.mkpath(QStringLiteral("pptf"));
    m_session->Settings().HOLD_DEFAULT_FOLDER = folder.filePath(QStringLiteral("hold"));
    m_session->Settings().PPTF_DEFAULT_FOLDER = folder.filePath(QStringLiteral("pptf"));
    ScriptedChooser chooser;
    // One answer made of two files in different folders. The scripted chooser hands back both in
    // every mode, so the rows differ only in the request they send.
    chooser.answers = {{QStringLiteral("/data/a/one.x"), QStringLiteral("/data/b/two.x")}};
    MainDialog window(*m_session, {&chooser, [] { return false; }});

    // The list starts with an entry to show that chosen files are appended and what the caller
    // already had is kept.
    QStringList result{QStringLiteral("/kept")};
    QVERIFY(window.FileSelection(mode, result));
    QCOMPARE(result, (QStringList{QStringLiteral("/kept"), QStringLiteral("/data/a/one.x"),
                                  QStringLiteral("/data/b/two.x")}));
    QCOMPARE(chooser.requests.size(), 1);
    QCOMPARE(chooser.requests.first().title, title);
    QCOMPARE(chooser.requests.first().filter, filter);
    QCOMPARE(chooser.requests.first().allKindsFilter, firstFilter);
    QCOMPARE(chooser.requests.first().multiple, multiple);
    QCOMPARE(chooser.requests.first().startFolder, folder.filePath(startFolder));
}

void MainDialogTest::fileSelectionRemembersFolder()
{
    const QDir root(m_folder.path());
    // Real folders are needed for the starting points below; the chosen files themselves are never
    // created.
    for (const char* name : {"pptf", "decks", "photos"})
        root.mkpath(QString::fromLatin1(name));
    const QString pptf = root.filePath(QStringLiteral("pptf"));
    const QString decks = root.filePath(QStringLiteral("decks"));
    const QString photos = root.filePath(QStringLiteral("photos"));
    m_session->Settings().PPTF_DEFAULT_FOLDER = pptf;
    ScriptedChooser chooser;
    // Each FileSelection call uses up one answer, in this order: slides, slides, images, slides.
    chooser.answers = {{decks + QStringLiteral("/talk.ppt")}, {QStringLiteral("/top.ppt")},
                       {photos + QStringLiteral("/x.jpg")}, {decks + QStringLiteral("/next.ppt")}};
    MainDialog window(*m_session, {&chooser, [] { return false; }});
    QStringList result;
    QVERIFY(window.FileSelection(FileSelectionMode::PowerPoint, result));
    QCOMPARE(m_session->LastPowerPointFolder, decks);
    QVERIFY(window.FileSelection(FileSelectionMode::PowerPoint, result));
    // A file directly below the root leaves "/" as its folder, not an empty string, which would
    // read as nothing remembered.
    QCOMPARE(m_session->LastPowerPointFolder, QStringLiteral("/"));
    // Each mode remembers its own folder within the run.
    QVERIFY(window.FileSelection(FileSelectionMode::Images, result));
    QCOMPARE(m_session->LastImageFolder, photos);
    QVERIFY(window.FileSelection(FileSelectionMode::PowerPoint, result));
    // Traced through: the first request has nothing remembered and takes the configured folder,
    // the second takes the folder of talk.ppt. The fourth is back at "/", because the photo chosen
    // in between changed only the folder for images.
    QCOMPARE(chooser.requests.at(0).startFolder, pptf);
    QCOMPARE(chooser.requests.at(1).startFolder, decks);
    QCOMPARE(chooser.requests.at(2).startFolder, QStringLiteral("/"));   // the last folder chosen for slides
    QCOMPARE(chooser.requests.at(3).startFolder, QStringLiteral("/"));
    // No presentation was chosen, so its folder stays empty and the other modes have not leaked
    // into it.
    QCOMPARE(m_session->LastPresentationFolder, QString());
}

// The folders chosen are kept in the settings file and a selection of the next run starts there.
void MainDialogTest::fileSelectionRemembersFolderNextRun()
{
    const QDir root(m_folder.path());
    root.mkpath(QStringLiteral("decks"));
    root.mkpath(QStringLiteral("shows"));
    const QString decks = root.filePath(QStringLiteral("decks"));
    const QString shows = root.filePath(QStringLiteral("shows"));
    {
        QVERIFY(LoadSettings(m_session->Settings()));
        ScriptedChooser chooser;
        chooser.answers = {{decks + QStringLiteral("/talk.pptx")}, {shows + QStringLiteral("/Show.plf")}};
        MainDialog window(*m_session, {&chooser, [] { return false; }});
        QStringList result;
        QVERIFY(window.FileSelection(FileSelectionMode::PowerPoint, result));
        QVERIFY(window.FileSelection(FileSelectionMode::Presentation, result));
        // The window is still open at this point, so the folders must reach the settings when a
        // file is chosen, not when the window closes.
        SaveSettings(m_session->Settings());
    }
    Session next;
    QVERIFY(LoadSettings(next.Settings()));
    ScriptedChooser chooser;
    // This chooser has no answers queued, so each selection below counts as cancelled, but its
    // request is still recorded.
    MainDialog window(next, {&chooser, [] { return false; }});
    QStringList result;
    QVERIFY(!window.FileSelection(FileSelectionMode::Images, result));
    QVERIFY(!window.FileSelection(FileSelectionMode::PowerPoint, result));
    QVERIFY(!window.FileSelection(FileSelectionMode::Presentation, result));
    // No image was chosen in the first run, so that mode falls back to the folder last used for
    // slides.
    QCOMPARE(chooser.requests.at(0).startFolder, decks);
    QCOMPARE(chooser.requests.at(1).startFolder, decks);
    QCOMPARE(chooser.requests.at(2).startFolder, shows);
}

// A folder that is gone (or a documents folder never made) is not where a dialog starts.
void MainDialogTest::fileSelectionStartsInAnExistingFolder()
{
    const QDir root(m_folder.path());
    // Neither configured folder is ever made. The second is two levels below the temporary folder,
    // so trying just the direct parent would not be enough.
    m_session->Settings().PPTF_DEFAULT_FOLDER = root.filePath(QStringLiteral("Documents"));
    m_session->Settings().HOLD_DEFAULT_FOLDER = root.filePath(QStringLiteral("Documents/Korvantaplex_Files"));
    ScriptedChooser chooser;
    MainDialog window(*m_session, {&chooser, [] { return false; }});
    QStringList result;
    QVERIFY(!window.FileSelection(FileSelectionMode::PowerPoint, result));
    QVERIFY(!window.FileSelection(FileSelectionMode::Presentation, result));
    // A remembered folder gets the same check as a configured one; both of its last two levels are
    // missing here.
    m_session->LastImageFolder = root.filePath(QStringLiteral("unplugged/stick"));
    QVERIFY(!window.FileSelection(FileSelectionMode::Images, result));
    for (const FileChooserRequest& request : std::as_const(chooser.requests))
        QCOMPARE(request.startFolder, m_folder.path());
}

// The real dialog, looked at before it is shown: every kind first, an existing folder, an empty
// name box, and size, type and date columns as wide as their contents.
void MainDialogTest::fileDialogShowsEverything()
{
    const QDir root(m_folder.path());
    root.mkpath(QStringLiteral("photos"));
    // A long name and a size of several digits give the columns something to be too narrow for.
    QFile photo(root.filePath(QStringLiteral("photos/a-photo-with-a-name-of-some-length.jpg")));
    QVERIFY(photo.open(QIODevice::WriteOnly));
    photo.write(QByteArray(123456, 'x'));
    photo.close();
    FileChooserRequest request;
    request.title = TextTable::BuiltIn()->Text(186);
    request.allKindsFilter = ExtensionsFilter(*TextTable::BuiltIn(), 1240, ImageExtensions());
    request.filter = TextTable::BuiltIn()->Text(125);
    request.multiple = true;
    // The folder "gone" does not exist, so the dialog has to open in "photos", its parent.
    request.startFolder = root.filePath(QStringLiteral("photos/gone"));

    QFileDialog dialog;
    // The dialog is prepared and shown without exec(), so the test keeps control and can inspect
    // it while it is open.
    PrepareFileDialog(dialog, request);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The child widgets looked up below by name exist only in Qt's own dialog; a native one would
    // have none of them.
    QCOMPARE(dialog.testOption(QFileDialog::DontUseNativeDialog), true);
    QCOMPARE(dialog.windowTitle(), TextTable::BuiltIn()->Text(186));
    QCOMPARE(dialog.nameFilters().size(), 2);
    QVERIFY(dialog.nameFilters().first().startsWith(dialog.selectedNameFilter()));
    QVERIFY(dialog.selectedNameFilter().contains(QStringLiteral("*.heic")));
    QCOMPARE(dialog.directory().absolutePath(), root.filePath(QStringLiteral("photos")));
    QCOMPARE(dialog.fileMode(), QFileDialog::ExistingFiles);
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    QCOMPARE(name->text(), QString());

    auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    QVERIFY(details);
    // The file system model reads folders in the background, so the one row may turn up only after
    // a while.
    QTRY_COMPARE(details->model()->rowCount(details->rootIndex()), 1);
    QHeaderView* header = details->header();
    // Starts at 1 because column 0, the name, is measured separately at the end.
    for (int column = 1; column < header->count(); ++column) {
        // The cast is needed because QTreeView makes sizeHintForColumn protected, while it is
        // public in QAbstractItemView. Contents and heading are checked apart, since either may be
        // the wider one.
        QTRY_VERIFY2(header->sectionSize(column) >= static_cast<QAbstractItemView*>(details)->sizeHintForColumn(column)
                         && header->sectionSize(column) >= header->sectionSizeHint(column),
                     qPrintable(QStringLiteral("column %1 is cut").arg(column)));
    }
    // All four fit beside each other, the name column with room for a long name.
    int total = 0;
    for (int column = 0; column < header->count(); ++column)
        total += header->sectionSize(column);
    // A total within the viewport means that no column has to be scrolled to.
    QVERIFY(total <= details->viewport()->width());
    QVERIFY(header->sectionSize(0) >= details->fontMetrics().horizontalAdvance(QFileInfo(photo).fileName()));
}

void MainDialogTest::fileSelectionCancelled()
{
    ScriptedChooser chooser;
    // An empty list of files plays the part of a dialog closed with Cancel.
    chooser.answers = {{}};
    MainDialog window(*m_session, {&chooser, [] { return false; }});
    QStringList result;
    QVERIFY(!window.FileSelection(FileSelectionMode::Presentation, result));
    QVERIFY(result.isEmpty());
    // Cancelling must not overwrite the remembered folder either.
    QCOMPARE(m_session->LastPresentationFolder, QString());
}

void MainDialogTest::imageLimitAsksAgain()
{
    TestMessageSink sink(*m_session);
    ScriptedChooser chooser;
    const QString shots = m_folder.filePath(QStringLiteral("shots"));
    const QString few = m_folder.filePath(QStringLiteral("few"));
    QVERIFY(QDir().mkpath(shots) && QDir().mkpath(few));
    QStringList ten;
    for (int i = 0; i < 10; ++i)
        ten << shots + QStringLiteral("/%1.jpg").arg(i);
    QStringList five = ten.mid(0, 5);
    // The smaller choice gets the same file names in another folder, so the paths in the result
    // tell which of the two choices was taken.
    for (QString& path : five)
        path.replace(shots, few);
    chooser.answers = {ten, five};
    MainDialog window(*m_session, {&chooser, [] { return false; }});
    // The document starts at 495 images. Ten more would make 505 and are refused; five more make
    // exactly 500 and pass.
    for (int i = 0; i < 495; ++i)
        m_session->Document().AppendPlain(QStringLiteral("x%1.jpg").arg(i), 0, 0);

    QStringList result;
    QVERIFY(window.FileSelection(FileSelectionMode::Images, result));
    QCOMPARE(sink.numbers(), QList<int>{177});
    // Two requests from a single FileSelection call: the second question is asked inside it, after
    // the message.
    QCOMPARE(chooser.requests.size(), 2);
    QCOMPARE(chooser.requests.at(1).startFolder, shots);   // the folder just used
    QCOMPARE(result, five);   // the refused choice is gone
    QCOMPARE(m_session->LastImageFolder, few);

    // Exactly 500 is allowed; cancelling after the message returns false.
    sink.clear();
    // FileSelection only returns paths and adds nothing to the document, which therefore still
    // holds 495 images and refuses ten again. The empty second answer then cancels.
    chooser.answers = {ten, {}};
    result.clear();
    QVERIFY(!window.FileSelection(FileSelectionMode::Images, result));
    QCOMPARE(sink.numbers(), QList<int>{177});
    QVERIFY(result.isEmpty());
    sink.clear();
    chooser.answers = {five};
    QVERIFY(window.FileSelection(FileSelectionMode::Images, result));
    QVERIFY(sink.numbers().isEmpty());
}

void MainDialogTest::ctrlNotHeld()
{
    ScriptedChooser chooser;
    bool ctrl = true;
    chooser.answers = {{QStringLiteral("/a/1.jpg")}, {QStringLiteral("/a/2.jpg")}};
    // The lambda captures ctrl by reference, so changing the variable between two selections acts
    // like pressing or releasing the key.
    MainDialog window(*m_session, {&chooser, [&] { return ctrl; }});
    QStringList result;
    bool held = false;
    QVERIFY(window.FileSelection(FileSelectionMode::Images, result, &held));
    QVERIFY(held);
    // held is still true from the first selection, so the next call has to write false into it and
    // not merely leave it alone.
    ctrl = false;
    QVERIFY(window.FileSelection(FileSelectionMode::Images, result, &held));
    QVERIFY(!held);
}

void MainDialogTest::sortByName_data()
{
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<QStringList>("sorted");
    QTest::newRow("empty") << QStringList() << QStringList();
    QTest::newRow("one") << QStringList{QStringLiteral("b")} << QStringList{QStringLiteral("b")};
    // By character code the capitals would come first: A, B, a, b. Here the letter decides first,
    // and lower case goes before upper case.
    QTest::newRow("display order, not code order")
        << QStringList{QStringLiteral("/p/b.jpg"), QStringLiteral("/p/B.jpg"), QStringLiteral("/p/a.jpg"),
                       QStringLiteral("/p/A.jpg")}
        << QStringList{QStringLiteral("/p/a.jpg"), QStringLiteral("/p/A.jpg"), QStringLiteral("/p/b.jpg"),
                       QStringLiteral("/p/B.jpg")};
    // Names are compared character by character, not by number: "10" goes before "9" because 1 is
    // less than 9.
    QTest::newRow("digits are characters") << QStringList{QStringLiteral("10.jpg"), QStringLiteral("9.jpg"),
                                                          QStringLiteral("1.jpg")}
                                           << QStringList{QStringLiteral("1.jpg"), QStringLiteral("10.jpg"),
                                                          QStringLiteral("9.jpg")};
    // Canonically equal spellings compare equal: they keep the order they came in.
    const QString composed = QStringLiteral("\u00e9.jpg"), decomposed = QStringLiteral("e\u0301.jpg");
    QTest::newRow("equal keep order") << QStringList{decomposed, QStringLiteral("a.jpg"), composed}
                                      << QStringList{QStringLiteral("a.jpg"), decomposed, composed};
    // Together with the row above this covers both orders of the two spellings. A comparison that
    // ranked one before the other would fail one of the rows.
    QTest::newRow("equal keep order, reversed") << QStringList{composed, decomposed} << QStringList{composed, decomposed};
    QTest::newRow("already sorted") << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}
                                    << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
}

void MainDialogTest::sortByName()
{
    QFETCH(QStringList, input);
    QFETCH(QStringList, sorted);
    // The order of letters depends on the locale, so it is fixed here and the result does not vary
    // with the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Sorts the list in place; no window is needed for it.
    MainDialog::SortByName(input);
    QCOMPARE(input, sorted);
}

void MainDialogTest::dropTargetTakesLocalFiles()
{
    MainDialog window(*m_session);
    window.show();
    QSignalSpy dropped(window.DropTarget(), &DropErea::FilesDropped);
    // The web address in the middle is left out and the two local files keep the order they were
    // dropped in, b before a. The signal's second argument carries the state of Ctrl.
    QVERIFY(DropFiles(window.DropTarget(),
                      {QUrl::fromLocalFile(QStringLiteral("/photos/b.jpg")), QUrl(QStringLiteral("https://example.org/x.jpg")),
                       QUrl::fromLocalFile(QStringLiteral("/photos/a.ppt"))},
                      Qt::ControlModifier));
    QCOMPARE(dropped.size(), 1);
    QCOMPARE(dropped.first().at(0).toStringList(),
             (QStringList{QStringLiteral("/photos/b.jpg"), QStringLiteral("/photos/a.ppt")}));
    QCOMPARE(dropped.first().at(1).toBool(), true);

    // Nothing local: the drop is not taken.
    QVERIFY(!DropFiles(window.DropTarget(), {QUrl(QStringLiteral("https://example.org/x.jpg"))}));
    // Still the one signal from the first drop.
    QCOMPARE(dropped.size(), 1);
}

// The thumbnails wholly inside the strip's viewport.
static int VisibleThumbnails(const CIkThumb& list)
{
    int visible = 0;
    for (int row = 0; row < list.model()->rowCount(); ++row) {
        // visualRect is given in viewport coordinates, so the two can be compared directly. A
        // thumbnail cut off at an edge is not contained and does not count.
        if (list.viewport()->rect().contains(list.visualRect(list.model()->index(row, 0))))
            ++visible;
    }
    return visible;
}

namespace {

// Counts the paint events of the window it is installed on.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false passes the event on, so the window is still painted as usual.
        return false;
    }
};

} // namespace

void MainDialogTest::repaintedWhenADialogCloses_data()
{
    QTest::addColumn<bool>("box");
    QTest::newRow("file dialog") << false;
    QTest::newRow("message box") << true;
}

// The window is painted again as the dialog over it closes, before the work that follows it
// runs: no dialog's pixels are left on it meanwhile.
void MainDialogTest::repaintedWhenADialogCloses()
{
    QFETCH(bool, box);
    MainDialog window(*m_session);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    PaintCounter counter;
    window.installEventFilter(&counter);
    // Stays at -1 if the callback never runs, which the check after the dialogs would catch.
    int paintsWhenClosed = -1;
    if (box) {
        // Has to be set up before the box is shown, because Show returns only once the box is
        // closed.
        WhenModal<QDialog>([&](QDialog* dialog) {
            // Handles the paints still waiting from the opening of the box, so that the number
            // taken next leaves them out and a later rise comes from the closing.
            QApplication::processEvents();
            paintsWhenClosed = counter.paints;
            dialog->reject();
        });
        QtMessageSink().Show(QStringLiteral("Korvantaplex"), QStringLiteral("text"), MessageStyles::WarningOk, 0);
    } else {
        WhenModal<QFileDialog>([&](QFileDialog* dialog) {
            QApplication::processEvents();
            paintsWhenClosed = counter.paints;
            dialog->reject();
        });
        QStringList files;
        // The same steps with the real file dialog, which also blocks until the callback has
        // closed it.
        QtFileChooser().Choose(&window, FileChooserRequest{QStringLiteral("Open"), {}, {}, m_folder.path(), false}, &files);
    }
    QVERIFY(paintsWhenClosed >= 0);
    // No events are processed between the return of the dialog call and this line, so the repaint
    // must have happened inside that call. A paint merely queued would not be counted yet.
    QVERIFY2(counter.paints > paintsWhenClosed, qPrintable(QString::number(counter.paints)));
    window.removeEventFilter(&counter);
}

// A first-time user reads what to do over the picture; it goes when there are images.
void MainDialogTest::emptyWindowSaysWhatToDo()
{
    m_session->SetWorkingFolder(m_folder.path());
    MainDialog window(*m_session);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QLabel* hint = window.EmptyHint();
    QVERIFY(hint);
    QTRY_VERIFY(hint->isVisible());
    QCOMPARE(hint->text(), QStringLiteral("スライド資料を変換する（ファイル メニュー）か、写真を追加する（編集 メニュー）か、ここにファイルをドロップしてください。"));
    // Whole and inside the picture, also at the smallest window.
    QVERIFY(window.EmptyPicture()->rect().contains(hint->geometry()));
    // The text wraps, so the height it needs depends on its width; a lower label would cut off the
    // last line.
    QVERIFY(hint->height() >= hint->heightForWidth(hint->width()));
    ImageFixtures::FillPresentation(m_session->Document(), m_folder.path(), 2);
    TestSessionState::Put(*m_session, AppState::Unsaved);
    // The window is told the state after the session holds it. The hint must be gone when this
    // call returns, as the check below does not wait.
    window.CommandState(AppState::Unsaved);
    QVERIFY(!hint->isVisible());
}

// The arrangement keeps its size as the smallest; a larger window shows more of the strip, with
// the row in its middle, and a larger picture while the window is empty.
void MainDialogTest::windowGrows()
{
    m_session->SetWorkingFolder(m_folder.path());
    MainDialog window(*m_session);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // The size on first showing serves as the base for all the sizes that follow.
    const QSize smallest = window.size();
    QCOMPARE(window.minimumSize(), smallest);
    QCOMPARE(window.ThumbnailList()->size(), QSize(610, 225));
    QCOMPARE(window.EmptyPicture()->size(), QSize(610, 225));
    // The device-independent size is used because on a high-density screen the pixmap holds more
    // pixels than the label's nominal size.
    QCOMPARE(window.EmptyPicture()->pixmap().deviceIndependentSize().toSize(), QSize(610, 225));

    // The empty window's picture is drawn at the size it gets.
    window.resize(smallest + QSize(400, 300));
    // The whole increase goes to the picture: 610 + 400 = 1010 and 225 + 300 = 525.
    QTRY_COMPARE(window.EmptyPicture()->size(), QSize(1010, 525));
    QCOMPARE(window.EmptyPicture()->pixmap().deviceIndependentSize().toSize(), QSize(1010, 525));
    window.resize(smallest);
    QTRY_COMPARE(window.EmptyPicture()->size(), QSize(610, 225));

    // Twenty images are more than fit at any size used here, so the counts below are limited by
    // the strip and not by the document.
    ImageFixtures::FillPresentation(m_session->Document(), m_folder.path(), 20);
    TestSessionState::Put(*m_session, AppState::Unsaved);
    window.CommandState(AppState::Unsaved);
    // The spy is connected before the reload starts, so the signal cannot be missed.
    QSignalSpy ready(window.ThumbnailList(), &CIkThumb::ThumbnailsReady);
    window.Thumbnails().ReloadThumbnails(0);
    QVERIFY(ready.wait(10000));
    CIkThumb& list = *window.ThumbnailList();
    const int before = VisibleThumbnails(list);
    QCOMPARE(before, 3);

    // Wider: more of the strip.
    window.resize(smallest.width() + 700, smallest.height());
    QTRY_COMPARE(list.width(), 610 + 700);
    // The strip is now 1310 wide instead of 610 at the same height, so the cards keep their size
    // and seven fit whole instead of three.
    QCOMPARE(VisibleThumbnails(list), 7);
    // Kept from before the window gets taller, as the measure for how much the cards grow.
    const QRect small = list.visualRect(list.model()->index(0, 0));

    // Taller too: the cards grow with it (the thumbnails were made with the pixels for it),
    // one row in the middle of the strip.
    window.resize(smallest.width() + 700, smallest.height() + 250);
    QTRY_COMPARE(list.height(), 225 + 250);
    const QRect first = list.visualRect(list.model()->index(0, 0));
    const QRect second = list.visualRect(list.model()->index(1, 0));
    QVERIFY2(first.width() >= small.width() + 150, qPrintable(QStringLiteral("%1 -> %2").arg(small.width()).arg(first.width())));
    // An equal top edge means that the second card is beside the first and has not moved to a
    // second row.
    QCOMPARE(second.top(), first.top());
    // Two pixels are allowed for rounding when the row is centred.
    QVERIFY(std::abs(first.center().y() - list.viewport()->rect().center().y()) <= 2);
    // With the larger cards the same 1310 pixels hold only three whole ones again.
    QCOMPARE(VisibleThumbnails(list), 3);
    const QPixmap thumbnail = list.model()->index(0, 0).data(Qt::DecorationRole).value<QPixmap>();
    // At least 320 pixels wide or 240 high. One side is enough, since the shape of the image
    // decides which of them is filled.
    QVERIFY2(thumbnail.width() >= 2 * 160 || thumbnail.height() >= 2 * 120, qPrintable(QString::number(thumbnail.width())));

    window.resize(QSize(100, 100));
    // The request for 100 by 100 is held at the minimum size, so the window ends where it started.
    QTRY_COMPARE(window.size(), smallest);
    QCOMPARE(VisibleThumbnails(list), before);
}

// The size and the maximised state are kept in the settings file and the next window takes them.
void MainDialogTest::windowSizeRemembered()
{
    QSize smallest;
    QSize chosen;
    {
        QVERIFY(LoadSettings(m_session->Settings()));
        MainDialog window(*m_session);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        smallest = window.size();
        // Width and height grow by different amounts, so a mix-up of the two would show.
        chosen = smallest + QSize(123, 45);
        window.resize(chosen);
        QTRY_COMPARE(window.size(), chosen);
        // Closing is what puts the size into the settings; SaveSettings below then writes them to
        // the file.
        QVERIFY(window.close());
        QCOMPARE(m_session->Settings().WINDOW_WIDTH, chosen.width());
        QCOMPARE(m_session->Settings().WINDOW_HEIGHT, chosen.height());
        QCOMPARE(m_session->Settings().WINDOW_MAXIMISED, 0);
        SaveSettings(m_session->Settings());
    }
    {
        Session next;
        QVERIFY(LoadSettings(next.Settings()));
        MainDialog window(next);
        // Checked before show(): the kept size is already applied when the window is constructed.
        QCOMPARE(window.size(), chosen);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.showMaximized();
        // The window system may maximise the window with some delay, hence the wait before
        // closing.
        QTRY_VERIFY(window.isMaximized());
        QVERIFY(window.close());
        // Maximised, the size to return to is the one kept.
        QCOMPARE(next.Settings().WINDOW_WIDTH, chosen.width());
        // Written back with the normal size, so the next start knows both how to open and what to
        // return to.
        QCOMPARE(next.Settings().WINDOW_MAXIMISED, 1);
        SaveSettings(next.Settings());
    }
    Session last;
    QVERIFY(LoadSettings(last.Settings()));
    MainDialog window(last);
    // This window is never shown. The maximised state is already set on it, while size() still
    // gives the normal size to return to.
    QVERIFY(window.windowState().testFlag(Qt::WindowMaximized));
    QCOMPARE(window.size(), chosen);

    // A size smaller than the arrangement is never taken.
    last.Settings().WINDOW_WIDTH = 10;
    last.Settings().WINDOW_HEIGHT = 10;
    // The maximised state has to be cleared as well, as it was loaded as 1 and the last window
    // should open at a normal size.
    last.Settings().WINDOW_MAXIMISED = 0;
    MainDialog small(last);
    // Ten by ten is raised to the smallest size, the one measured at the first start.
    QCOMPARE(small.size(), smallest);
}

// QApplication is named because widgets cannot be created without one.
KV_TEST_MAIN(MainDialogTest, QApplication)
#include "MainDialogTest.moc"
