/*
 * Passes typed names to CheckSaveName and compares the name it hands back and the message number,
 * where 0 stands for an accepted name. The rows go by rule: removal of .plf, length, forbidden
 * characters, empty and dot names, endings, reserved device names and names taken in the working
 * folder. Each row gets a fresh working folder with one file and one folder in it, whose listing
 * must be the same afterwards.
 */
#include "ImageTestTools.h"
#include "TestEnvironment.h"
#include "document/SaveName.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace ImageTestTools;

class SaveNameTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void check_data();
    void check();
};

// The ending .plf comes off first, in any case of letters, and the other rules look at what is
// left. A refused name is handed back without it too.
void SaveNameTest::check_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("accepted");   // the name handed back
    QTest::addColumn<int>("message");

    QTest::newRow("plain") << QStringLiteral("Talk") << QStringLiteral("Talk") << 0;
    QTest::newRow("Japanese") << QStringLiteral("会議資料") << QStringLiteral("会議資料") << 0;
    QTest::newRow(".plf removed") << QStringLiteral("Talk.plf") << QStringLiteral("Talk") << 0;
    QTest::newRow(".PLF removed") << QStringLiteral("Talk.PLF") << QStringLiteral("Talk") << 0;
    QTest::newRow("other extension kept") << QStringLiteral("Talk.txt") << QStringLiteral("Talk.txt") << 0;
    // One ending is removed, not all of them, so a.plf.plf keeps its first one.
    QTest::newRow("only the last .plf") << QStringLiteral("a.plf.plf") << QStringLiteral("a.plf") << 0;
    QTest::newRow("dot inside") << QStringLiteral("v1.2 final") << QStringLiteral("v1.2 final") << 0;
    QTest::newRow("leading space") << QStringLiteral(" Talk") << QStringLiteral(" Talk") << 0;

    QTest::newRow("60 characters") << QString(60, u'a') << QString(60, u'a') << 0;
    QTest::newRow("61 characters") << QString(61, u'a') << QString(61, u'a') << 228;
    // 64 characters are typed, but the limit of 60 applies after the ending is gone.
    QTest::newRow("60 with .plf") << QString(60, u'a') + QStringLiteral(".plf") << QString(60, u'a') << 0;
    QTest::newRow("61 wide characters") << QString(61, u'\u30B9') << QString(61, u'\u30B9') << 228;

    // Each of the nine characters stands in the middle of a name, so no rule about beginnings or
    // endings can cause the refusal.
    for (const QChar c : QStringView(u"\\/:*?\"<>|")) {
        const QString name = QStringLiteral("Ta") + c + QStringLiteral("lk");
        QTest::newRow(qPrintable(QStringLiteral("character ") + c)) << name << name << 192;
    }
    QTest::newRow("tab") << QStringLiteral("Ta\tlk") << QStringLiteral("Ta\tlk") << 192;
    QTest::newRow("line break") << QStringLiteral("Ta\nlk") << QStringLiteral("Ta\nlk") << 192;

    QTest::newRow("empty") << QString() << QString() << 192;
    QTest::newRow("only .plf") << QStringLiteral(".plf") << QString() << 192;
    QTest::newRow("dot") << QStringLiteral(".") << QStringLiteral(".") << 192;
    QTest::newRow("dot dot") << QStringLiteral("..") << QStringLiteral("..") << 192;
    // Without its last four characters this is "..", so it gets the same number as the row above.
    QTest::newRow("dot dot .plf") << QStringLiteral("...plf") << QStringLiteral("..") << 192;
    // The names "." and ".." end in a dot as well but give 192, so that check has to come before
    // this one.
    QTest::newRow("ends in a dot") << QStringLiteral("Talk.") << QStringLiteral("Talk.") << 1202;
    QTest::newRow("ends in a space") << QStringLiteral("Talk ") << QStringLiteral("Talk ") << 1202;
    QTest::newRow("space before .plf") << QStringLiteral("Talk .plf") << QStringLiteral("Talk ") << 1202;

    // Windows reserves these device names whatever extension follows. The part before the first
    // dot decides, so aux.tar.gz is refused, with case ignored and spaces before the dot dropped,
    // as in "CON .txt".
    QTest::newRow("CON") << QStringLiteral("CON") << QStringLiteral("CON") << 1201;
    QTest::newRow("con") << QStringLiteral("con") << QStringLiteral("con") << 1201;
    QTest::newRow("Nul.txt") << QStringLiteral("Nul.txt") << QStringLiteral("Nul.txt") << 1201;
    QTest::newRow("PRN.plf") << QStringLiteral("PRN.plf") << QStringLiteral("PRN") << 1201;
    QTest::newRow("aux.tar.gz") << QStringLiteral("aux.tar.gz") << QStringLiteral("aux.tar.gz") << 1201;
    QTest::newRow("COM1") << QStringLiteral("COM1") << QStringLiteral("COM1") << 1201;
    QTest::newRow("lpt9.jpg") << QStringLiteral("lpt9.jpg") << QStringLiteral("lpt9.jpg") << 1201;
    QTest::newRow("CON .txt") << QStringLiteral("CON .txt") << QStringLiteral("CON .txt") << 1201;
    // The accepted neighbours of the rule: COM takes one digit from 1 to 9, a longer word is no
    // device, and a device name after the dot does not count.
    QTest::newRow("COM0 is a name") << QStringLiteral("COM0") << QStringLiteral("COM0") << 0;
    QTest::newRow("COM10 is a name") << QStringLiteral("COM10") << QStringLiteral("COM10") << 0;
    QTest::newRow("CONSOLE is a name") << QStringLiteral("CONSOLE") << QStringLiteral("CONSOLE") << 0;
    QTest::newRow("x.CON is a name") << QStringLiteral("x.CON") << QStringLiteral("x.CON") << 0;

    // Refused only because check creates entries with these names in the working folder; the names
    // themselves break no other rule.
    QTest::newRow("a file of the working folder") << QStringLiteral("thumbnail.dat") << QStringLiteral("thumbnail.dat") << 192;
    QTest::newRow("a folder of the working folder") << QStringLiteral("WORK") << QStringLiteral("WORK") << 192;
}

void SaveNameTest::check()
{
    QFETCH(QString, typed);
    QFETCH(QString, accepted);
    QFETCH(int, message);
    QTemporaryDir working;
    QVERIFY(WriteBytes(working.filePath(QStringLiteral("thumbnail.dat")), "cache"));
    QVERIFY(QDir(working.path()).mkdir(QStringLiteral("WORK")));

    const SaveNameCheck check = CheckSaveName(typed, working.path(), *TextTable::BuiltIn());
    QCOMPARE(check.name, accepted);
    QCOMPARE(check.message, message);
    // The probe leaves nothing behind.
    QCOMPARE(QDir(working.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList{QStringLiteral("WORK"), QStringLiteral("thumbnail.dat")}));
}

KV_TEST_MAIN(SaveNameTest, QCoreApplication)
#include "SaveNameTest.moc"
