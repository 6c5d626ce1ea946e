/*
 * Tests the name dialog and the destination dialog by themselves, with key presses and clicks sent
 * to their widgets. The dialogs are opened without blocking, so a test can act on them and then
 * read the finished signal, the chosen value and the recorded messages. Temporary folders stand in
 * for the working folder and the medium. A refused input has to leave the dialog open, and trying
 * out a name must leave no file behind.
 */
#include "ImageTestTools.h"
#include "TestEnvironment.h"
#include "TestMessageSink.h"
#include "app/MessageSink.h"
#include "ui/DestinationDialog.h"
#include "ui/KVSaveDlg.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace ImageTestTools;

// The two dialogs of a save under a new name: the name and the destination folder.
class SaveDialogsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nameDialogStartsWithTheName();
    void nameDialogOk_data();
    void nameDialogOk();
    void nameDialogCancelLeavesNothing();
    void destinationOk_data();
    void destinationOk();
    void destinationStartsOnItsFolder();
    void destinationWithoutStartChoosesNothing();
    void destinationPlaces();
    void destinationNewFolder();
};

void SaveDialogsTest::nameDialogStartsWithTheName()
{
    QTemporaryDir working;
    KVSaveDlg dialog(QStringLiteral("Talk.plf"), working.path(), Messenger());
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("保存名"));
    QCOMPARE(dialog.OkButton()->text(), QStringLiteral("OK"));
    QCOMPARE(dialog.CancelButton()->text(), QStringLiteral("キャンセル"));
    QCOMPARE(dialog.NameEdit()->text(), QStringLiteral("Talk"));
    // The whole name is selected, so typing replaces it; the .plf ending is not shown.
    QCOMPARE(dialog.NameEdit()->selectedText(), QStringLiteral("Talk"));
    QCOMPARE(dialog.NameEdit()->maxLength(), 251);
}

// Message 0 marks a name that is accepted. The edit box takes up to 251 characters, so the 61 of
// the "too long" row can be typed and are refused when OK is pressed.
void SaveDialogsTest::nameDialogOk_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("accepted");   // empty when refused
    QTest::addColumn<int>("message");
    QTest::newRow("plain") << QStringLiteral("Talk") << QStringLiteral("Talk") << 0;
    QTest::newRow(".plf typed") << QStringLiteral("Talk.plf") << QStringLiteral("Talk") << 0;
    QTest::newRow("too long") << QString(61, u'a') << QString() << 228;
    QTest::newRow("separator") << QStringLiteral("a/b") << QString() << 192;
    // The slash occurs twice but is reported once, and the tab, which could not be seen in a
    // message, is written as U+0009.
    QTest::newRow("separators and a tab") << QStringLiteral("a/b\\c/d\te") << QString() << 192;
    QTest::newRow("device name") << QStringLiteral("nul") << QString() << 1201;
    QTest::newRow("trailing dot") << QStringLiteral("a.") << QString() << 1202;
    // A name already taken by a file in the working folder is refused with the same number as a
    // forbidden character.
    QTest::newRow("file of the working folder") << QStringLiteral("thumbnail.dat") << QString() << 192;
}

void SaveDialogsTest::nameDialogOk()
{
    QFETCH(QString, typed);
    QFETCH(QString, accepted);
    QFETCH(int, message);
    QTemporaryDir working;
    QVERIFY(WriteBytes(working.filePath(QStringLiteral("thumbnail.dat")), "cache"));
    TestMessageSink sink;
    KVSaveDlg dialog(QStringLiteral("Old.plf"), working.path(), sink.Messages());
    // Connected before the dialog opens, so no finished signal can be missed.
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.open();
    dialog.NameEdit()->setText(typed);
    // Clears the selection, so that finding the text selected after a refusal shows that the
    // dialog did it, ready for typing over.
    dialog.NameEdit()->deselect();
    // Enter in the edit box presses OK.
    QTest::keyClick(dialog.NameEdit(), Qt::Key_Return);
    if (message == 0) {
        QCOMPARE(sink.numbers(), QList<int>());
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), int(IDOK));
        QCOMPARE(dialog.Name(), accepted);
    } else {
        QCOMPARE(sink.numbers(), QList<int>{message});
        // Which characters, where characters are the fault.
        if (typed == QStringLiteral("a/b"))
            QCOMPARE(sink.shown().first().text, QStringLiteral("ファイル名に使用できない文字が入力されています。\n使えない文字: /"));
        if (typed.contains(u'\t'))
            QVERIFY2(sink.shown().first().text.endsWith(QStringLiteral("\n使えない文字: / \\ U+0009")), qPrintable(sink.shown().first().text));
        QCOMPARE(finished.size(), 0);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.NameEdit()->selectedText(), typed);
    }
    // Whether the name was taken or refused, the working folder holds just what it held before.
    QCOMPARE(QDir(working.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("thumbnail.dat")});
}

void SaveDialogsTest::nameDialogCancelLeavesNothing()
{
    QTemporaryDir working;
    KVSaveDlg dialog(QStringLiteral("Talk.plf"), working.path(), Messenger());
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.open();
    QTest::keyClick(dialog.NameEdit(), Qt::Key_Escape);
    QCOMPARE(finished.size(), 1);
    // Escape has to give the same result value as the Cancel button's id, since callers compare
    // with IDCANCEL.
    QCOMPARE(finished.first().first().toInt(), int(IDCANCEL));
    QVERIFY(QDir(working.path()).isEmpty());
}

void SaveDialogsTest::destinationOk_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("the working folder") << QStringLiteral("TavroKvpxTemp-0") << false;
    QTest::newRow("inside it") << QStringLiteral("TavroKvpxTemp-0/WORK") << false;
    // The path of this folder begins with the working folder's path, so comparing plain text would
    // refuse it; the comparison has to respect where a folder name ends.
    QTest::newRow("a sibling whose name begins like it") << QStringLiteral("TavroKvpxTemp-01") << true;
    QTest::newRow("the folder holding it") << QString() << true;
    QTest::newRow("the medium") << QStringLiteral("stick") << true;
    // Absolute: the system's own folders are never a destination, even for root.
    QTest::newRow("/usr") << QStringLiteral("/usr") << false;
    QTest::newRow("/usr/share") << QStringLiteral("/usr/share") << false;
    QTest::newRow("/etc") << QStringLiteral("/etc") << false;
    QTest::newRow("the root") << QStringLiteral("/") << false;
}

void SaveDialogsTest::destinationOk()
{
    QFETCH(QString, relative);
    QFETCH(bool, enabled);
    QTemporaryDir root;
    for (const char* folder : {"TavroKvpxTemp-0/WORK", "TavroKvpxTemp-01", "stick"})
        QVERIFY(QDir(root.path()).mkpath(QString::fromLatin1(folder)));
    // An empty value means the temporary root, which holds the working folder, and a leading slash
    // means a path taken as it is; anything else lies below the root.
    const QString folder = relative.isEmpty() ? root.path() : relative.startsWith(u'/') ? relative : root.filePath(relative);
    DestinationDialog dialog(QStringLiteral("保存先を選択してください"), root.filePath(QStringLiteral("stick")),
                             root.filePath(QStringLiteral("TavroKvpxTemp-0")), Messenger());
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.open();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("保存先選択"));
    // The dialog starts on the stick, which is allowed, so a disabled OK must come from this
    // selection.
    dialog.SelectFolder(folder);
    QCOMPARE(dialog.SelectedFolder(), folder);
    QCOMPARE(dialog.OkButton()->isEnabled(), enabled);
    // Enter accepts only what OK would; not even a direct accept gets round a disabled OK.
    QTest::keyClick(dialog.Tree(), Qt::Key_Return);
    QCOMPARE(finished.size(), enabled ? 1 : 0);
    if (!enabled) {
        // Calling accept skips the button and the keyboard, so the dialog has to check the folder
        // there as well.
        dialog.accept();
        QCOMPARE(finished.size(), 0);
    }
}

void SaveDialogsTest::destinationStartsOnItsFolder()
{
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("media/STICK")));
    DestinationDialog dialog(QStringLiteral("保存先を選択してください"), root.filePath(QStringLiteral("media/STICK")),
                             root.filePath(QStringLiteral("work")), Messenger());
    dialog.show();
    const QString stick = root.filePath(QStringLiteral("media/STICK"));
    QCOMPARE(dialog.SelectedFolder(), stick);
    QVERIFY(dialog.OkButton()->isEnabled());
    // Shown, not only chosen: every folder above it is open, its row is in sight and selected,
    // and its whole path is written out.
    QTreeView* tree = dialog.Tree();
    const QModelIndex current = tree->currentIndex();
    // Walks up from the chosen row; a single closed folder on the way would hide it, though it is
    // still the current one.
    for (QModelIndex above = current.parent(); above.isValid() && above != tree->rootIndex(); above = above.parent())
        QVERIFY2(tree->isExpanded(above), qPrintable(above.data().toString()));
    QVERIFY(tree->selectionModel()->isSelected(current));
    // Tried repeatedly, because the view may scroll to the row only after events have been
    // handled.
    QTRY_VERIFY(tree->viewport()->rect().contains(tree->visualRect(current)));
    // And still once the folders around it have been read and sorted in the background.
    QTest::qWait(300);
    // The index is fetched again, since a QModelIndex is not meant to be kept while rows are added
    // or sorted.
    QVERIFY(tree->viewport()->rect().contains(tree->visualRect(tree->currentIndex())));
    // Zero-width spaces in the label cannot be seen but would make the comparison with the plain
    // path fail.
    QCOMPARE(dialog.PathLabel()->text().remove(QChar(0x200B)), QStringLiteral("保存先: ") + stick);
    // Focus can be expected only in an active window, and not every platform a test runs on
    // activates it.
    QVERIFY(tree->hasFocus() || !dialog.isActiveWindow());
}

void SaveDialogsTest::destinationWithoutStartChoosesNothing()
{
    // No medium, no documents folder: nothing is chosen silently, not even the tree's first
    // row (/bin) that focus in the tree makes current.
    QTemporaryDir root;
    // The start folder /usr exists but is refused as a destination, so the dialog has to open as
    // if it had been given none.
    DestinationDialog dialog(QStringLiteral("保存先を選択してください"), QStringLiteral("/usr"), root.filePath(QStringLiteral("work")), Messenger());
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    QVERIFY(dialog.SelectedFolder().isEmpty());
    QVERIFY(!dialog.OkButton()->isEnabled());
    dialog.Tree()->setFocus();
    // Moving down and pressing Enter in the tree must neither accept the dialog nor enable a
    // button while no permitted folder has been chosen.
    QTest::keyClick(dialog.Tree(), Qt::Key_Down);
    QTest::keyClick(dialog.Tree(), Qt::Key_Return);
    QCOMPARE(finished.size(), 0);
    QVERIFY(!dialog.OkButton()->isEnabled());
    QVERIFY(!dialog.NewFolderButton()->isEnabled());
}

void SaveDialogsTest::destinationPlaces()
{
    QTemporaryDir root;
    for (const char* folder : {"media/STICK", "Documents"})
        QVERIFY(QDir(root.path()).mkpath(QString::fromLatin1(folder)));
    const QString stick = root.filePath(QStringLiteral("media/STICK"));
    const QString documents = root.filePath(QStringLiteral("Documents"));
    // The last argument lists the places as pairs of a label and a folder. The dialog starts on
    // the first, so clicking the second must visibly change the selection.
    DestinationDialog dialog(QStringLiteral("保存先を選択してください"), stick, root.filePath(QStringLiteral("work")), Messenger(),
                             {{QStringLiteral("STICK"), stick}, {QStringLiteral("ドキュメント"), documents}});
    dialog.show();
    QListWidget* places = dialog.Places();
    QVERIFY(places->isVisible());
    QCOMPARE(places->count(), 2);
    QVERIFY(places->item(0)->text().startsWith(QStringLiteral("STICK")));
    // The rectangle of an item is given in viewport coordinates, so the click goes to the viewport
    // and not to the list itself.
    QTest::mouseClick(places->viewport(), Qt::LeftButton, {}, places->visualItemRect(places->item(1)).center());
    QCOMPARE(dialog.SelectedFolder(), documents);
    QVERIFY(dialog.OkButton()->isEnabled());
}

void SaveDialogsTest::destinationNewFolder()
{
    QTemporaryDir root;
    const QString stick = root.filePath(QStringLiteral("STICK"));
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("STICK")));
    TestMessageSink sink;
    DestinationDialog dialog(QStringLiteral("保存先を選択してください"), stick, root.filePath(QStringLiteral("work")), sink.Messages());
    dialog.show();
    QTest::mouseClick(dialog.NewFolderButton(), Qt::LeftButton);
    // The new folder is made inside the selected one and becomes the selection itself, so OK would
    // save into it.
    QCOMPARE(dialog.SelectedFolder(), stick + QStringLiteral("/新しいフォルダー"));
    QVERIFY(QFileInfo(dialog.SelectedFolder()).isDir());
    QVERIFY(dialog.OkButton()->isEnabled());
    // A second one beside it gets a name of its own.
    dialog.SelectFolder(stick);
    QTest::mouseClick(dialog.NewFolderButton(), Qt::LeftButton);
    QCOMPARE(dialog.SelectedFolder(), stick + QStringLiteral("/新しいフォルダー 2"));
    // A folder gone since it was selected (the medium pulled) says so and makes nothing.
    const QString gone = dialog.SelectedFolder();
    QVERIFY(QDir(gone).removeRecursively());
    // The parent has vanished from the disk while the dialog still has it selected. One message
    // 121 is expected, and the missing folder must not be created again along with the new one.
    QTest::mouseClick(dialog.NewFolderButton(), Qt::LeftButton);
    QCOMPARE(sink.numbers(), QList<int>{121});
    QVERIFY(!QFileInfo::exists(gone));
    QCOMPARE(sink.shown().size(), 1);
}

KV_TEST_MAIN(SaveDialogsTest, QApplication)
#include "SaveDialogsTest.moc"
