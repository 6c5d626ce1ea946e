/*
 * Drives the name dialog and the folder dialog through their widgets: the tests set a text or a
 * folder, press Enter or Escape, and read back the result. A refusal shows in two places, the
 * message number that the sink records and the spy on finished, which stays empty as long as the
 * dialog is open. Temporary folders give each test a disk state of its own, so the name tests can
 * also check that the dialog neither adds nor removes files.
 */
#include "ImageTestTools.h"
#include "TestEnvironment.h"
#include "TestMessageSink.h"
#include "app/MessageSink.h"
#include "ui/DestinationDialog.h"
#include "ui/KVSaveDlg.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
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
};

void SaveDialogsTest::nameDialogStartsWithTheName()
{
    QTemporaryDir working;
    // The dialog gets the full file name but offers it without .plf, and with all of it selected,
    // so that typing replaces it.
    KVSaveDlg dialog(QStringLiteral("Talk.plf"), working.path());
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("保存名"));
    QCOMPARE(dialog.OkButton()->text(), QStringLiteral("OK"));
    QCOMPARE(dialog.CancelButton()->text(), QStringLiteral("キャンセル"));
    QCOMPARE(dialog.NameEdit()->text(), QStringLiteral("Talk"));
    QCOMPARE(dialog.NameEdit()->selectedText(), QStringLiteral("Talk"));
    // The box takes more than OK accepts: the 61 letters of the "too long" row fit in it and are
    // refused only afterwards, with message 228.
    QCOMPARE(dialog.NameEdit()->maxLength(), 251);
}

void SaveDialogsTest::nameDialogOk_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("accepted");   // empty when refused
    // 0 means that no message may appear and the dialog must close.
    QTest::addColumn<int>("message");
    QTest::newRow("plain") << QStringLiteral("Talk") << QStringLiteral("Talk") << 0;
    QTest::newRow(".plf typed") << QStringLiteral("Talk.plf") << QStringLiteral("Talk") << 0;
    QTest::newRow("too long") << QString(61, u'a') << QString() << 228;
    QTest::newRow("separator") << QStringLiteral("a/b") << QString() << 192;
    // Lower case on purpose: the refusal must not depend on the case of the device name.
    QTest::newRow("device name") << QStringLiteral("nul") << QString() << 1201;
    QTest::newRow("trailing dot") << QStringLiteral("a.") << QString() << 1202;
    // nameDialogOk() puts a file of this name into the working folder first. The answer is 192, as
    // for a separator.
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
    KVSaveDlg dialog(QStringLiteral("Old.plf"), working.path());
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.open();
    dialog.NameEdit()->setText(typed);
    // Leaves nothing selected, so a selection found after a refusal can only have been made by the
    // dialog.
    dialog.NameEdit()->deselect();
    // Enter in the edit box presses OK.
    QTest::keyClick(dialog.NameEdit(), Qt::Key_Return);
    if (message == 0) {
        QCOMPARE(sink.numbers(), QList<int>());
        QCOMPARE(finished.size(), 1);
        // The first argument of the first emission is the dialog's result code.
        QCOMPARE(finished.first().first().toInt(), int(IDOK));
        QCOMPARE(dialog.Name(), accepted);
    } else {
        QCOMPARE(sink.numbers(), QList<int>{message});
        QCOMPARE(finished.size(), 0);
        QVERIFY(dialog.isVisible());
        // A refused name stays in the box, selected as a whole, ready to be typed over.
        QCOMPARE(dialog.NameEdit()->selectedText(), typed);
    }
    // Holds for both outcomes: the dialog only settles a name, and the file written above is still
    // the only entry.
    QCOMPARE(QDir(working.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("thumbnail.dat")});
}

void SaveDialogsTest::nameDialogCancelLeavesNothing()
{
    QTemporaryDir working;
    KVSaveDlg dialog(QStringLiteral("Talk.plf"), working.path());
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.open();
    QTest::keyClick(dialog.NameEdit(), Qt::Key_Escape);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), int(IDCANCEL));
    QVERIFY(QDir(working.path()).isEmpty());
}

void SaveDialogsTest::destinationOk_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("the working folder") << QStringLiteral("TavroKvpxTemp-0") << false;
    QTest::newRow("inside it") << QStringLiteral("TavroKvpxTemp-0/WORK") << false;
    // Guards against comparing paths as bare text: "TavroKvpxTemp-01" starts with
    // "TavroKvpxTemp-0" but lies beside it, not inside.
    QTest::newRow("a sibling whose name begins like it") << QStringLiteral("TavroKvpxTemp-01") << true;
    QTest::newRow("the folder holding it") << QString() << true;
    QTest::newRow("the medium") << QStringLiteral("stick") << true;
}

void SaveDialogsTest::destinationOk()
{
    QFETCH(QString, relative);
    QFETCH(bool, enabled);
    QTemporaryDir root;
    // Every folder of the rows exists in each run, so the rows differ only in which one is
    // selected.
    for (const char* folder : {"TavroKvpxTemp-0/WORK", "TavroKvpxTemp-01", "stick"})
        QVERIFY(QDir(root.path()).mkpath(QString::fromLatin1(folder)));
    // The empty value of the row stands for the root, the parent of the working folder.
    const QString folder = relative.isEmpty() ? root.path() : root.filePath(relative);
    DestinationDialog dialog(QStringLiteral("保存先を選択してください"), root.filePath(QStringLiteral("stick")),
                             root.filePath(QStringLiteral("TavroKvpxTemp-0")));
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.open();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("保存先選択"));
    dialog.SelectFolder(folder);
    QCOMPARE(dialog.SelectedFolder(), folder);
    QCOMPARE(dialog.OkButton()->isEnabled(), enabled);
    // Enter accepts only what OK would; not even a direct accept gets round a disabled OK.
    QTest::keyClick(dialog.Tree(), Qt::Key_Return);
    QCOMPARE(finished.size(), enabled ? 1 : 0);
    if (!enabled) {
        dialog.accept();
        QCOMPARE(finished.size(), 0);
    }
}

void SaveDialogsTest::destinationStartsOnItsFolder()
{
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("media/STICK")));
    // Only the start folder is made on disk; "work" is just a path here. The start folder lies
    // outside it, so OK is enabled without a click in the tree.
    DestinationDialog dialog(QStringLiteral("保存先を選択してください"), root.filePath(QStringLiteral("media/STICK")),
                             root.filePath(QStringLiteral("work")));
    dialog.show();
    QCOMPARE(dialog.SelectedFolder(), root.filePath(QStringLiteral("media/STICK")));
    QVERIFY(dialog.OkButton()->isEnabled());
}

KV_TEST_MAIN(SaveDialogsTest, QApplication)
#include "SaveDialogsTest.moc"
