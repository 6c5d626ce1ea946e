/*
 * Follows the program's messages from their number to the box: LoadText finds the text,
 * FormatMessageText fills its places, and ShowMessage, ShowText and ShowJobMessages show the
 * result. Tests that show boxes create a TestMessageSink first, which answers from a script and
 * records caption, text, style and help context for the checks. No language pack is loaded here,
 * so the expected strings are the built-in ones and have to match character for character.
 */
#include "TestEnvironment.h"
#include "TestMessageSink.h"
#include "app/JobMessage.h"
#include "app/MessageFormat.h"
#include "app/Messages.h"
#include "app/StringTable.h"

#include <QCoreApplication>
#include <QTest>

class MessagesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void builtInTexts_data();
    void builtInTexts();
    void onlyTableNumbersHaveTexts();
    void showMessage_data();
    void showMessage();
    void showTextHasNoHelpContext();
    void formatMessageText_data();
    void formatMessageText();
    void jobMessagesAreShownAsTheirNumberSays();
};

void MessagesTest::builtInTexts_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("title") << 102 << QStringLiteral("Korvantaplex trial");
    // The spaces are part of the text: a table reader that joined or trimmed them would change the
    // window title.
    QTest::newRow("title format, two spaces around the dash") << 123
        << QStringLiteral("Korvantaplex trial  -  [ %s%s ]");
    // The wide space is written as an escape because it is hard to tell from ordinary spaces in an
    // editor.
    QTest::newRow("ideographic space") << 197 << QStringLiteral("スライドイン\u3000左から右");
    // Both quotes are the closing one, U+201D, in front of the name as well as behind it.
    QTest::newRow("right quotes with one space") << 172
        << QStringLiteral("\u201D %s \u201D は変更されています。保存しますか？");
    QTest::newRow("group caption keeps its spaces") << 212
        << QStringLiteral(" PowerPointファイルの変換 ");
    // Captions and patterns are separated by a bar, and two bars end the list.
    QTest::newRow("image filter") << 125
        << QStringLiteral("画像ファイル（*.jpg;*.jpeg;*.bmp）|*.jpg;*.jpeg;*.bmp||");
    QTest::newRow("counter") << 174 << QStringLiteral("( %d / %d )");
    // A number without a text gives an empty string, not an error.
    QTest::newRow("no text") << 115 << QString();
}

void MessagesTest::builtInTexts()
{
    QFETCH(int, number);
    QFETCH(QString, text);
    QCOMPARE(LoadText(number), text);
}

void MessagesTest::onlyTableNumbersHaveTexts()
{
    int count = 0;
    // The range starts below and ends above the table's 102 to 228, so a text that slipped in just
    // outside it is caught by the check in the loop.
    for (int n = 100; n <= 240; ++n) {
        if (!LoadText(n).isEmpty()) {
            QVERIFY2(n >= 102 && n <= 228, qPrintable(QString::number(n)));
            ++count;
        }
    }
    // Adding a text to the table or removing one means changing this count.
    QCOMPARE(count, 81);   // 80 texts of the table and the web address of 119
}

void MessagesTest::showMessage_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QList<int>>("script");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("shown");
    // With no scripted answer the box returns IDOK.
    QTest::newRow("warning box returns OK") << 169 << QList<int>{} << int(IDOK) << true;
    QTest::newRow("question yes") << 180 << QList<int>{IDYES} << int(IDYES) << true;
    QTest::newRow("question no") << 180 << QList<int>{IDNO} << int(IDNO) << true;
    // 172 has a text but no box of its own, so ShowMessage shows nothing and gives the number
    // back. An unknown number such as 999 is treated the same way.
    QTest::newRow("no box for 172") << 172 << QList<int>{} << 172 << false;
    QTest::newRow("outside the table") << 999 << QList<int>{} << 999 << false;
}

void MessagesTest::showMessage()
{
    QFETCH(int, number);
    QFETCH(QList<int>, script);
    QFETCH(int, expected);
    QFETCH(bool, shown);
    // The caption is the application name, set here so that the check below doesn't depend on what
    // ran before.
    SetApplicationName(QStringLiteral("korvantaplex"));
    TestMessageSink sink;
    sink.ScriptAnswers(script);
    QCOMPARE(ShowMessage(number), expected);
    QCOMPARE(sink.shown().size(), shown ? 1 : 0);
    if (shown) {
        QCOMPARE(sink.shown().first().caption, QStringLiteral("korvantaplex"));
        QCOMPARE(sink.shown().first().text, LoadText(number));
        // The message number doubles as the help context of its box.
        QCOMPARE(sink.shown().first().helpContext, number);
    }
}

void MessagesTest::showTextHasNoHelpContext()
{
    TestMessageSink sink;
    sink.ScriptAnswers({IDCANCEL});
    // ShowText gets a finished text and no number, so there is nothing to use as a help context
    // and it stays 0.
    QCOMPARE(ShowText(QStringLiteral("x"), MessageStyles::WarningYesNoCancel), int(IDCANCEL));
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
    // A text given for %d is put in as it stands.
    QTest::newRow("a number given as text") << QStringLiteral("%d") << QVariantList{QStringLiteral("7")} << QStringLiteral("7");
    // The places are filled in one pass over the format. Were the result searched again after the
    // first argument, its %s would take the b and the outcome would be "b and %s".
    QTest::newRow("argument holding a place is not filled again")
        << QStringLiteral("%s and %s") << QVariantList{QStringLiteral("%s"), QStringLiteral("b")} << QStringLiteral("%s and b");
    QTest::newRow("percent sign") << QStringLiteral("100%% %d") << QVariantList{5} << QStringLiteral("100% 5");
    QTest::newRow("missing argument leaves the place empty") << QStringLiteral("%d/%d") << QVariantList{1} << QStringLiteral("1/");
    QTest::newRow("lone percent at the end") << QStringLiteral("50%") << QVariantList{} << QStringLiteral("50%");
    // An unknown letter uses up no argument, so y is still there for the %s.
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
    // The three entries cover a plain number, a number with one argument, and a number with an
    // argument and the number of a reason, 1113.
    ShowJobMessages({JobMessage{169, {}}, JobMessage{182, {4}}, JobMessage{1260, {QStringLiteral("a.jpg")}, 1113}});
    const QList<TestMessageSink::Shown> shown = sink.shown();
    // QCOMPARE leaves the test on a mismatch, so the indexes below are not reached with a shorter
    // list.
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[0].helpContext, 169);
    QCOMPARE(shown[0].style, MessageStyles::ErrorOk);
    QCOMPARE(shown[1].text, QStringLiteral("4ページ目は変換できませんでした。"));
    // With its place filled, 182 is shown with help context 0, as a box from ShowText is, while
    // the plain 169 above keeps its number.
    QCOMPARE(shown[1].helpContext, 0);
    QCOMPARE(shown[1].style, MessageStyles::WarningOk);
    // A reason goes on a line of its own below the text, in the box of the text's number.
    QCOMPARE(shown[2].text, QStringLiteral("” a.jpg ” の変換に失敗しました。\nファイルが途中で切れています。"));
    QCOMPARE(shown[2].style, MessageStyles::ErrorOk);
}

KV_TEST_MAIN(MessagesTest, QCoreApplication)
#include "MessagesTest.moc"
