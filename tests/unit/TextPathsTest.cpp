/*
 * Compares the results of FolderOfPath, FileNameOfPath, ExtensionOfPath and WithoutExtension with
 * a table that lists, for each path, the four pieces expected from it. Qt Test runs splits_data
 * first and then splits once per row.
 */
#include "TestEnvironment.h"
#include "app/TextPaths.h"

#include <QCoreApplication>
#include <QTest>

// Paths are split in one place: a dot in a folder's name is never taken for an extension.
class TextPathsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void splits_data();
    void splits();
};

void TextPathsTest::splits_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("withoutExtension");
    QTest::newRow("plain") << "/media/stick/Talk/Talk.plf" << "/media/stick/Talk" << "Talk.plf" << ".plf"
                           << "/media/stick/Talk/Talk";
    QTest::newRow("dotted folder, no extension") << "/media/usb.stick/Talk" << "/media/usb.stick" << "Talk" << ""
                                                 << "/media/usb.stick/Talk";
    // The last dot alone starts the extension, so .v2 stays part of the name.
    QTest::newRow("two dots") << "/home/ann/deck.v2.pptx" << "/home/ann" << "deck.v2.pptx" << ".pptx"
                              << "/home/ann/deck.v2";
    // A file in the root has the slash itself as its folder; elsewhere the folder comes without a
    // closing slash.
    QTest::newRow("in the root") << "/Talk.plf" << "/" << "Talk.plf" << ".plf" << "/Talk";
    // Without a slash the folder is empty, and the extension keeps its upper case.
    QTest::newRow("bare name") << "Talk.PLF" << "" << "Talk.PLF" << ".PLF" << "Talk";
    QTest::newRow("trailing dot") << "/a/Talk." << "/a" << "Talk." << "." << "/a/Talk";
}

void TextPathsTest::splits()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(QString, fileName);
    QFETCH(QString, extension);
    QFETCH(QString, withoutExtension);
    QCOMPARE(FolderOfPath(path), folder);
    QCOMPARE(FileNameOfPath(path), fileName);
    QCOMPARE(ExtensionOfPath(path), extension);
    QCOMPARE(WithoutExtension(path), withoutExtension);
}

KV_TEST_MAIN(TextPathsTest, QCoreApplication)
#include "TextPathsTest.moc"
