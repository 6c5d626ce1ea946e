/*
 * Follows a message from its number to the box the user would see: the string table gives the text
 * and the box, places in the text are filled with arguments, and the result goes to a sink.
 * TestMessageSink takes the place of a real box, records the caption, text, style and help context
 * it was given, and returns scripted answers. The table's parser and the formatter are also tested
 * alone, on short inputs. One test scans the program's sources for the numbers they show, so a
 * change there can fail here too.
 */
#include "ShownMessages.h"
#include "TestEnvironment.h"
#include "TestMessageSink.h"
#include "app/JobMessage.h"
#include "app/MessageFormat.h"
#include "app/Messages.h"
#include "app/StringTable.h"
#include "app/TextTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The data tables below have a column of this type, and Qt Test stores and fetches columns through
// Qt's meta type system.
Q_DECLARE_METATYPE(MessageStyle)

class MessagesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void builtInTexts_data();
    void builtInTexts();
    void onlyTableNumbersHaveTexts();
    void showMessage_data();
    void showMessage();
    void stringTableRows_data();
    void stringTableRows();
    void builtInTableHasNoFaultyRow();
    void everyMessageShownByNumberHasABox();
    void boxesStayTheBuiltInTablesUnderAPack();
    void showTextHasNoHelpContext();
    void formatMessageText_data();
    void formatMessageText();
    void jobMessagesAreShownAsTheirNumberSays();
};

// The rows pin texts whose exact characters matter: doubled, leading and trailing spaces, the wide
// ideographic space and typographic quotes. A parser that trimmed or simplified white space would
// fail here.
void MessagesTest::builtInTexts_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("title") << 102 << QStringLiteral("Korvantaplex trial");
    QTest::newRow("title format, two spaces around the dash") << 123
        << QStringLiteral("Korvantaplex trial  -  [ %s%s ]");
    QTest::newRow("ideographic space") << 197 << QStringLiteral("スライドイン\u3000左から右");
    QTest::newRow("right quotes with one space") << 172
        << QStringLiteral("\u201D %s \u201D は変更されています。保存しますか？");
    QTest::newRow("group caption keeps its spaces") << 212
        << QStringLiteral(" PowerPointファイルの変換 ");
    QTest::newRow("image filter") << 125
        << QStringLiteral("画像ファイル（*.jpg;*.jpeg;*.bmp）|*.jpg;*.jpeg;*.bmp||");
    QTest::newRow("counter") << 174 << QStringLiteral("( %d / %d )");
    // A number without a text gives an empty string, not an error; QCOMPARE treats null and empty
    // strings as equal.
    QTest::newRow("no text") << 115 << QString();
}

void MessagesTest::builtInTexts()
{
    QFETCH(int, number);
    QFETCH(QString, text);
    QCOMPARE(TextTable::BuiltIn()->Text(number), text);
}

void MessagesTest::onlyTableNumbersHaveTexts()
{
    int count = 0;
    // The loop reaches beyond both ends of the allowed range, so a stray text at 101 or 229 is
    // caught as well.
    for (int n = 100; n <= 240; ++n) {
        if (!TextTable::BuiltIn()->Text(n).isEmpty()) {
            QVERIFY2(n >= 102 && n <= 228, qPrintable(QString::number(n)));
            ++count;
        }
    }
    // Adding a text to this range or removing one changes the count, which must then be changed
    // here too.
    QCOMPARE(count, 81);   // 80 texts of the table and the web address of 119
}

void MessagesTest::showMessage_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QList<int>>("script");
    QTest::addColumn<int>("expected");
    QTest::addColumn<MessageStyle>("style");
    QTest::addColumn<QString>("text");
    // Left empty, it makes showMessage look the text up itself, so the rows need no change when a
    // wording does.
    const QString own;   // the table's text of the number
    // With an empty script the sink answers IDOK by itself; the question rows need a scripted
    // answer.
    QTest::newRow("error box returns OK") << 169 << QList<int>{} << int(IDOK) << MessageStyles::ErrorOk << own;
    QTest::newRow("warning box") << 105 << QList<int>{} << int(IDOK) << MessageStyles::WarningOk << own;
    QTest::newRow("question yes") << 180 << QList<int>{IDYES} << int(IDYES) << MessageStyles::QuestionYesNo << own;
    QTest::newRow("question no") << 180 << QList<int>{IDNO} << int(IDNO) << MessageStyles::QuestionYesNo << own;
    QTest::newRow("information") << 1180 << QList<int>{} << int(IDOK)
                                 << MessageStyle{MessageIcon::Information, MessageButtons::Ok} << own;
    // A number without a box is a fault of the caller's (everyMessageShownByNumberHasABox finds
    // them); the user still reads what it says, as a warning, instead of nothing.
    QTest::newRow("a text without a box") << 106 << QList<int>{} << int(IDOK) << MessageStyles::WarningOk << own;
    QTest::newRow("outside the table") << 999 << QList<int>{} << int(IDOK) << MessageStyles::WarningOk << own;
}

void MessagesTest::showMessage()
{
    QFETCH(int, number);
    QFETCH(QList<int>, script);
    QFETCH(int, expected);
    QFETCH(MessageStyle, style);
    QFETCH(QString, text);
    TestMessageSink sink;
    sink.ScriptAnswers(script);
    // The caption is handed over when the messages are made, not with the number, and must reach
    // the box unchanged.
    QCOMPARE(sink.Messages(QStringLiteral("korvantaplex")).Show(number), expected);
    QCOMPARE(sink.shown().size(), 1);
    QCOMPARE(sink.shown().first().caption, QStringLiteral("korvantaplex"));
    // An empty text column stands for the built-in text of the number.
    QCOMPARE(sink.shown().first().text, text.isEmpty() ? TextTable::BuiltIn()->Text(number) : text);
    QCOMPARE(sink.shown().first().style, style);
    // The help context of a message shown by number is that same number, also for one without a
    // box.
    QCOMPARE(sink.shown().first().helpContext, number);
}

// A row is a number, a tab and the text, with an optional box name and another tab between them.
// The sample tables are read for number 5 only.
void MessagesTest::stringTableRows_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QString>("text");         // of number 5
    QTest::addColumn<bool>("boxed");
    QTest::addColumn<MessageStyle>("box");
    QTest::addColumn<int>("problems");
    const MessageStyle none;
    // Only the line end is cut off; the spaces next to the tab and at the end belong to the text.
    QTest::newRow("a text") << QByteArray("5\t a text \n") << QStringLiteral(" a text ") << false << none << 0;
    QTest::newRow("a message with its box") << QByteArray("5\terror-ok\tgone") << QStringLiteral("gone") << true
                                            << MessageStyles::ErrorOk << 0;
    // A carriage return before the line feed belongs to the line end, so it must not show up in
    // the text.
    QTest::newRow("each box name") << QByteArray("5\twarning-yes-no-cancel\tsave?\r\n") << QStringLiteral("save?")
                                   << true << MessageStyles::WarningYesNoCancel << 0;
    // The parser accepts a box with nothing to say. For the built-in table
    // builtInTableHasNoFaultyRow is stricter and demands a text.
    QTest::newRow("an empty text with a box") << QByteArray("5\tquestion-yes-no\t") << QString() << true
                                              << MessageStyles::QuestionYesNo << 0;
    // A misspelt box is found, and the line reads as a text with a tab, as before boxes existed.
    QTest::newRow("a box the table does not know") << QByteArray("5\twarning\tgone") << QStringLiteral("warning\tgone")
                                                   << false << none << 1;
    // Two lines are counted as problems, the one starting with x and the one starting with a tab.
    // The comment line is not one, and the faulty first line does not stop 5 from being read.
    QTest::newRow("a line without a number") << QByteArray("x\ty\n5\tz\n\ttab first\n# comment\n")
                                             << QStringLiteral("z") << false << none << 2;
}

void MessagesTest::stringTableRows()
{
    QFETCH(QByteArray, table);
    QFETCH(QString, text);
    QFETCH(bool, boxed);
    QFETCH(MessageStyle, box);
    QFETCH(int, problems);
    const StringTable parsed = ParseStringTableRows(table);
    QCOMPARE(parsed.texts.value(5), text);
    QCOMPARE(parsed.boxes.contains(5), boxed);
    // A missing key would yield a default style, so the box is compared only where one is
    // expected.
    if (boxed)
        QCOMPARE(parsed.boxes.value(5), box);
    QCOMPARE(parsed.problems.size(), problems);
    // The function that returns only the texts must agree with the full parser on every table,
    // faulty ones included.
    QCOMPARE(ParseStringTable(table), parsed.texts);
}

void MessagesTest::builtInTableHasNoFaultyRow()
{
    TextTable::BuiltIn()->Text(102);
    QFile file(QStringLiteral(":/kv/strings.tsv"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const StringTable table = ParseStringTableRows(file.readAll());
    QVERIFY2(table.problems.isEmpty(), qPrintable(table.problems.join(u'\n')));
    // Without this floor an empty or unread table would pass, since the loop below would have
    // nothing to check. It is a lower bound, not the exact number of boxes.
    QVERIFY(table.boxes.size() > 40);
    for (auto it = table.boxes.cbegin(); it != table.boxes.cend(); ++it)
        QVERIFY2(!table.texts.value(it.key()).isEmpty(), qPrintable(QString::number(it.key())));
}

// Every message the sources show by its number has its box in the table: a new message written
// without one fails here, not silently in front of a user.
void MessagesTest::everyMessageShownByNumberHasABox()
{
    QStringList unknown;
    // kvpx check's problems are lines of its report, never a box.
    const QSet<int> shown = MessagesInSources(MessageNames(), ShownByNumber(), false, &unknown,
                                              {QStringLiteral("/src/imaging/StoredImageCheck.cpp")});
    // Whatever the scan could not resolve fails the test first: the set of numbers would otherwise
    // be incomplete and the check below would prove too little.
    QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(u'\n')));
    QVERIFY(shown.contains(169));   // the scan finds what it must
    QStringList without;
    for (int number : shown) {
        MessageStyle style;
        // Numbers for which KvpxLine is true are excused from having a box. For the others the
        // start of the text is listed beside the number, so that the message can be recognised.
        if (!KvpxLine(number) && !MessageBoxStyleFor(number, &style))
            without << QString::number(number) + QLatin1Char(' ') + TextTable::BuiltIn()->Text(number).left(30);
    }
    // A QSet has no fixed order, so the list is sorted to read the same on each run. It sorts as
    // text, which puts 1180 before 169.
    without.sort();
    QVERIFY2(without.isEmpty(), qPrintable(QStringLiteral("shown without a box in resources/strings/strings.tsv:\n")
                                           + without.join(u'\n')));
}

// A language pack gives texts; the box stays the program's, even where a pack writes one.
void MessagesTest::boxesStayTheBuiltInTablesUnderAPack()
{
    // ReadFrom takes a folder with a plain strings.tsv, so no compiled pack is needed here.
    QTemporaryDir pack;
    QFile file(QDir(pack.path()).filePath(QStringLiteral("strings.tsv")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Both rows contradict the built-in table: 169 is an error box with OK there, and 106 has no
    // box at all.
    file.write("169\tquestion-yes-no\tConversion failed\n106\terror-ok\tNew\n");
    // Closing writes the buffered rows to disk; ReadFrom opens the file anew and would otherwise
    // find it empty.
    file.close();
    const auto texts = TextTable::ReadFrom(pack.path());
    // The box name is still recognised as a column of its own, so it does not end up in the text.
    QCOMPARE(texts->Text(169), QStringLiteral("Conversion failed"));
    MessageStyle style;
    QVERIFY(!MessageBoxStyleFor(106, &style));
    TestMessageSink sink;
    // No answer is scripted, so IDOK comes from the sink. The style checked below tells the two
    // tables apart: following the pack would give QuestionYesNo.
    QCOMPARE(sink.Messages().Speaking(texts).Show(169), int(IDOK));
    QCOMPARE(sink.shown().first().text, QStringLiteral("Conversion failed"));
    QCOMPARE(sink.shown().first().style, MessageStyles::ErrorOk);
}

void MessagesTest::showTextHasNoHelpContext()
{
    TestMessageSink sink;
    sink.ScriptAnswers({IDCANCEL});
    // A text without a number has no box in the table, so the caller names the style. The user's
    // answer comes back as it is, here IDCANCEL.
    QCOMPARE(sink.Messages().ShowText(QStringLiteral("x"), MessageStyles::WarningYesNoCancel), int(IDCANCEL));
    // Zero stands for no help topic, as there is no number to take one from.
    QCOMPARE(sink.shown().first().helpContext, 0);
    QCOMPARE(sink.shown().first().style, MessageStyles::WarningYesNoCancel);
}

void MessagesTest::formatMessageText_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QString>("expected");
    QTest::newRow("counter") << QStringLiteral("( %d / %d )") << QVariantList{3, 12} << QStringLiteral("( 3 / 12 )");
    QTest::newRow("title") << QStringLiteral("[ %s%s ]") << QVariantList{QStringLiteral("a"), QStringLiteral(".plf")}
                           << QStringLiteral("[ a.plf ]");
    QTest::newRow("a number given as text") << QStringLiteral("%d") << QVariantList{QStringLiteral("7")} << QStringLiteral("7");
    // The format is gone through once and inserted text is not read again. The first place
    // receives the characters %s, and b goes to the second place of the format, not into the
    // inserted one.
    QTest::newRow("argument holding a place is not filled again")
        << QStringLiteral("%s and %s") << QVariantList{QStringLiteral("%s"), QStringLiteral("b")} << QStringLiteral("%s and b");
    // A doubled percent sign becomes a single one and uses up no argument, so 5 is left for %d.
    QTest::newRow("percent sign") << QStringLiteral("100%% %d") << QVariantList{5} << QStringLiteral("100% 5");
    QTest::newRow("missing argument leaves the place empty") << QStringLiteral("%d/%d") << QVariantList{1} << QStringLiteral("1/");
    QTest::newRow("lone percent at the end") << QStringLiteral("50%") << QVariantList{} << QStringLiteral("50%");
    // An unknown letter is copied with its percent sign and takes no argument, so y goes to %s.
    QTest::newRow("other letters stay") << QStringLiteral("%x %s") << QVariantList{QStringLiteral("y")} << QStringLiteral("%x y");
}

void MessagesTest::formatMessageText()
{
    QFETCH(QString, format);
    QFETCH(QVariantList, arguments);
    QFETCH(QString, expected);
    QCOMPARE(FormatMessageText(format, arguments), expected);
}

void MessagesTest::jobMessagesAreShownAsTheirNumberSays()
{
    TestMessageSink sink;
    // A job message holds a number, the arguments for its text and, in the last one, the number of
    // a second text that gives the reason. They must be shown in the order of the list.
    sink.Messages().ShowAll({JobMessage{169, {}}, JobMessage{182, {4}}, JobMessage{1260, {QStringLiteral("a.jpg")}, 1113}});
    const QList<TestMessageSink::Shown> shown = sink.shown();
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[0].helpContext, 169);
    QCOMPARE(shown[0].style, MessageStyles::ErrorOk);
    QCOMPARE(shown[1].text, QStringLiteral("4ページ目は変換できませんでした。"));
    // Unlike 169 above, this message, whose text has a place filled in, is shown without a help
    // context.
    QCOMPARE(shown[1].helpContext, 0);
    QCOMPARE(shown[1].style, MessageStyles::WarningOk);
    // A reason goes on a line of its own below the text, in the box of the text's number.
    QCOMPARE(shown[2].text, QStringLiteral("” a.jpg ” の変換に失敗しました。\nファイルが途中で切れています。"));
    QCOMPARE(shown[2].style, MessageStyles::ErrorOk);
}

KV_TEST_MAIN(MessagesTest, QCoreApplication)
#include "MessagesTest.moc"
