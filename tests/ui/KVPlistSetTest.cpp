/*
 * Checks the slide show settings dialog: how stored interval, repeat and effect values appear in
 * its controls, and how the user's choice gets back into a Presentation. Most tests build a
 * presentation, hand its settings to the dialog and work the controls, either with mouse clicks or
 * with short text scripts run by Perform. The dialog only offers its Choice();
 * ApplySlideShowChoice stores it and returns the document's new state. Further tests cover the
 * keyboard filter that is in force while the dialog is up, and the layout when a language pack
 * brings a long effect name.
 */
#include "ScriptedDialogs.h"
#include "TestEnvironment.h"
#include "session/AppState.h"
#include "app/TextTable.h"
#include "document/Presentation.h"
#include "ui/DigitKeyFilter.h"
#include "ui/KVPlistSet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Takes the values as they are stored: the interval in seconds with 0 for manual, repeat as 0 or
// 1, and the effect as its code with 0 for none. They are not list positions; those appear only in
// the scripts for Perform.
Presentation WithSettings(int interval, int repeat, int effect)
{
    Presentation presentation;
    presentation.SetInterval(interval);
    presentation.SetRepeat(repeat);
    presentation.SetEffect(effect);
    return presentation;
}

// What the user does in the dialog, as one short script: "manual", "auto:<index>", "repeat:on",
// "repeat:off", "effect:off", "effect:<index>", "intervalList:<index>" (the list alone, even
// while it is disabled), "effectList:<index>".
void Perform(KVPlistSet& dialog, const QStringList& steps)
{
    for (const QString& step : steps) {
        // Takes what follows the first colon, so "auto:3" gives "3". A step without a colon gives
        // an empty value, which its branch does not use.
        const QString value = step.section(QLatin1Char(':'), 1);
        if (step == QLatin1String("manual")) {
            // click() and setCurrentIndex() act on the widgets directly and need no visible
            // window, so scripts can run on a dialog that was never shown.
            dialog.ManualButton()->click();
        } else if (step.startsWith(QLatin1String("auto:"))) {
            dialog.AutomaticButton()->click();
            dialog.IntervalList()->setCurrentIndex(value.toInt());
        } else if (step == QLatin1String("repeat:on")) {
            dialog.RepeatOnButton()->click();
        } else if (step == QLatin1String("repeat:off")) {
            dialog.RepeatOffButton()->click();
        } else if (step == QLatin1String("effect:off")) {
            // This exact match has to come before the test for the prefix "effect:". Otherwise
            // "off" would be read as an index, toInt() would give 0, and the step would switch the
            // first effect on.
            dialog.EffectOffButton()->click();
        } else if (step.startsWith(QLatin1String("effect:"))) {
            dialog.EffectOnButton()->click();
            dialog.EffectList()->setCurrentIndex(value.toInt());
        } else if (step.startsWith(QLatin1String("intervalList:"))) {
            // setCurrentIndex() works on a disabled list too, which no user could do by hand. That
            // is how a list gets moved while its radio button is off.
            dialog.IntervalList()->setCurrentIndex(value.toInt());
        } else if (step.startsWith(QLatin1String("effectList:"))) {
            dialog.EffectList()->setCurrentIndex(value.toInt());
        } else {
            // QFAIL marks the running test as failed and returns from this function only; the
            // calling test goes on to its own checks.
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }
}

QStringList Steps(const char* steps)
{
    // Skipping empty parts turns "" into an empty list, so Perform does nothing. Otherwise it
    // would be a single empty step and end as an unknown one.
    return QString::fromUtf8(steps).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

// Each test creates its own presentation and dialog, so the slots can run alone or in any order.
class KVPlistSetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void texts();
    void startValues_data();
    void startValues();
    void radioButtonsEnableTheLists();
    void choices_data();
    void choices();
    void cancelChangesNothing();
    void keyboardLetsOnlyDigitsThrough();
    void typedTexts_data();
    void typedTexts();
    void longEffectNamesWidenTheDialog();
};

void KVPlistSetTest::texts()
{
    Presentation presentation;
    KVPlistSet dialog(*TextTable::BuiltIn(), presentation.Settings());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("プレゼンテーションファイル設定"));
    QCOMPARE(dialog.IntervalGroup()->title(), QStringLiteral(" 表示間隔 "));
    QCOMPARE(dialog.RepeatGroup()->title(), QStringLiteral(" リピート指定 "));
    QCOMPARE(dialog.EffectGroup()->title(), QStringLiteral(" 表示切替効果 "));
    QCOMPARE(dialog.ManualButton()->text(), QStringLiteral("手動"));
    QCOMPARE(dialog.AutomaticButton()->text(), QStringLiteral("自動"));
    QCOMPARE(dialog.RepeatOnButton()->text(), QStringLiteral("オン"));
    QCOMPARE(dialog.EffectOffButton()->text(), QStringLiteral("オフ"));
    QCOMPARE(dialog.OkButton()->text(), QStringLiteral("OK"));
    QCOMPARE(dialog.CancelButton()->text(), QStringLiteral("キャンセル"));
    // The default button is the one Enter presses, so Enter accepts the dialog.
    QVERIFY(dialog.OkButton()->isDefault());

    // The order of the items matters as much as their texts, because the scripts choose by index:
    // interval 3 is one minute, effect 8 the dissolve.
    QStringList intervals;
    for (int i = 0; i < dialog.IntervalList()->count(); ++i)
        intervals << dialog.IntervalList()->itemText(i);
    QCOMPARE(intervals, QStringList({QStringLiteral("5秒"), QStringLiteral("10秒"), QStringLiteral("30秒"),
                                     QStringLiteral("1分"), QStringLiteral("5分")}));
    QStringList effects;
    for (int i = 0; i < dialog.EffectList()->count(); ++i)
        effects << dialog.EffectList()->itemText(i);
    // The gap is an ideographic space.
    QCOMPARE(effects, QStringList({QStringLiteral("スライドイン\u3000左から右"),
                                   QStringLiteral("スライドイン\u3000右から左"),
                                   QStringLiteral("スライドイン\u3000上から下"),
                                   QStringLiteral("スライドイン\u3000下から上"),
                                   QStringLiteral("ワイプ\u3000左から右"), QStringLiteral("ワイプ\u3000右から左"),
                                   QStringLiteral("ワイプ\u3000上から下"), QStringLiteral("ワイプ\u3000下から上"),
                                   QStringLiteral("ディゾルブ")}));
}

void KVPlistSetTest::startValues_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("repeat");
    QTest::addColumn<int>("effect");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<QString>("intervalShown");
    QTest::addColumn<bool>("repeatOn");
    QTest::addColumn<bool>("effectOn");
    QTest::addColumn<QString>("effectShown");

    // With the effect off the list is disabled but not blank: it shows its first entry.
    const QString first = QStringLiteral("スライドイン\u3000左から右");
    QTest::newRow("manual shows 5 s, disabled") << 0 << 0 << 0 << false << "5秒" << false << false << first;
    QTest::newRow("5 s") << 5 << 1 << 0 << true << "5秒" << true << false << first;
    QTest::newRow("10 s") << 10 << 0 << 0 << true << "10秒" << false << false << first;
    QTest::newRow("30 s") << 30 << 1 << 0 << true << "30秒" << true << false << first;
    QTest::newRow("60 s") << 60 << 0 << 0 << true << "1分" << false << false << first;
    QTest::newRow("300 s") << 300 << 1 << 0 << true << "5分" << true << false << first;
    // 1283 is the first entry, which is also shown when there is no effect. Only effectOn tells
    // this row from the ones with effect 0.
    QTest::newRow("1283") << 0 << 0 << 1283 << false << "5秒" << false << true << first;
    // The codes do not follow the list in numeric order: entries 0 to 3 are 1283, 1281, 1284 and
    // 1282, entries 4 to 7 are 2819, 2817, 2820 and 2818, and entry 8 is 1537. A mapping that just
    // counted up would fail in these rows.
    QTest::newRow("1281") << 0 << 0 << 1281 << false << "5秒" << false << true << "スライドイン\u3000右から左";
    QTest::newRow("1284") << 0 << 0 << 1284 << false << "5秒" << false << true << "スライドイン\u3000上から下";
    QTest::newRow("1282") << 0 << 0 << 1282 << false << "5秒" << false << true << "スライドイン\u3000下から上";
    QTest::newRow("2819") << 0 << 0 << 2819 << false << "5秒" << false << true << "ワイプ\u3000左から右";
    QTest::newRow("2817") << 0 << 0 << 2817 << false << "5秒" << false << true << "ワイプ\u3000右から左";
    QTest::newRow("2820") << 0 << 0 << 2820 << false << "5秒" << false << true << "ワイプ\u3000上から下";
    QTest::newRow("2818") << 0 << 0 << 2818 << false << "5秒" << false << true << "ワイプ\u3000下から上";
    QTest::newRow("1537") << 60 << 1 << 1537 << true << "1分" << true << true << "ディゾルブ";
}

void KVPlistSetTest::startValues()
{
    QFETCH(int, interval);
    QFETCH(int, repeat);
    QFETCH(int, effect);
    QFETCH(bool, automatic);
    QFETCH(QString, intervalShown);
    QFETCH(bool, repeatOn);
    QFETCH(bool, effectOn);
    QFETCH(QString, effectShown);

    Presentation presentation = WithSettings(interval, repeat, effect);
    // Makes sure the presentation kept the code unchanged. If it had not, the checks below would
    // say nothing about the dialog.
    QCOMPARE(presentation.Settings().Effect, std::uint16_t(effect));
    KVPlistSet dialog(*TextTable::BuiltIn(), presentation.Settings());
    QCOMPARE(dialog.AutomaticButton()->isChecked(), automatic);
    QCOMPARE(dialog.ManualButton()->isChecked(), !automatic);
    QCOMPARE(dialog.IntervalList()->currentText(), intervalShown);
    QCOMPARE(dialog.IntervalList()->isEnabled(), automatic);
    QCOMPARE(dialog.RepeatOnButton()->isChecked(), repeatOn);
    QCOMPARE(dialog.RepeatOffButton()->isChecked(), !repeatOn);
    QCOMPARE(dialog.EffectOnButton()->isChecked(), effectOn);
    QCOMPARE(dialog.EffectOffButton()->isChecked(), !effectOn);
    QCOMPARE(dialog.EffectList()->currentText(), effectShown);
    QCOMPARE(dialog.EffectList()->isEnabled(), effectOn);
}

void KVPlistSetTest::radioButtonsEnableTheLists()
{
    Presentation presentation;
    KVPlistSet dialog(*TextTable::BuiltIn(), presentation.Settings());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    ClickMark(dialog.AutomaticButton());
    QVERIFY(dialog.IntervalList()->isEnabled());
    ClickMark(dialog.ManualButton());
    QVERIFY(!dialog.IntervalList()->isEnabled());
    ClickMark(dialog.EffectOnButton());
    QVERIFY(dialog.EffectList()->isEnabled());
    ClickMark(dialog.EffectOffButton());
    QVERIFY(!dialog.EffectList()->isEnabled());
    // The two lists' groups are independent: repeat does not switch either list.
    ClickMark(dialog.AutomaticButton());
    ClickMark(dialog.RepeatOnButton());
    QVERIFY(dialog.IntervalList()->isEnabled());
    // Radio buttons in one exclusive group uncheck each other. If repeat shared a group with the
    // interval, clicking it would have cleared the automatic choice.
    QVERIFY(dialog.AutomaticButton()->isChecked());
}

void KVPlistSetTest::choices_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("repeat");
    QTest::addColumn<int>("effect");
    QTest::addColumn<AppState>("state");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("storedInterval");
    QTest::addColumn<int>("storedRepeat");
    QTest::addColumn<int>("storedEffect");
    QTest::addColumn<AppState>("stateAfter");

    const auto saved = AppState::Saved;
    const auto modified = AppState::Modified;
    // A row reads: the three start values, the document state, the script, the three stored values
    // and the state afterwards. For "automatic, 1 minute" the script picks interval entry 3, so 0
    // becomes 60 and Saved becomes Modified.
    QTest::newRow("nothing changed") << 30 << 1 << 2819 << saved << Steps("") << 30 << 1 << 2819 << saved;
    QTest::newRow("automatic, 1 minute") << 0 << 0 << 0 << saved << Steps("auto:3") << 60 << 0 << 0 << modified;
    QTest::newRow("manual") << 300 << 0 << 0 << saved << Steps("manual") << 0 << 0 << 0 << modified;
    QTest::newRow("only repeat") << 5 << 0 << 1283 << saved << Steps("repeat:on") << 5 << 1 << 1283 << modified;
    QTest::newRow("repeat off") << 5 << 1 << 0 << saved << Steps("repeat:off") << 5 << 0 << 0 << modified;
    QTest::newRow("effect off") << 0 << 0 << 2820 << saved << Steps("effect:off") << 0 << 0 << 0 << modified;
    QTest::newRow("dissolve") << 0 << 0 << 0 << saved << Steps("effect:8") << 0 << 0 << 1537 << modified;
    QTest::newRow("first effect") << 0 << 0 << 1537 << saved << Steps("effect:0") << 0 << 0 << 1283
                                  << modified;
    // The list passes through 30 seconds and comes back to the 10 it started with. The state stays
    // Saved, so it is the final values that count and not whether a control was touched.
    QTest::newRow("same value chosen again") << 10 << 0 << 0 << saved << Steps("auto:2 auto:1") << 10
                                             << 0 << 0 << saved;
    // The list is left on entry 4, but with the effect off the choice is 0 again, equal to the
    // start.
    QTest::newRow("there and back") << 0 << 0 << 0 << saved << Steps("effect:4 effect:off") << 0 << 0 << 0
                                    << saved;
    // A list moved while its choice is off does not count.
    QTest::newRow("interval list while manual") << 0 << 0 << 0 << saved << Steps("intervalList:3") << 0 << 0
                                                << 0 << saved;
    QTest::newRow("effect list while off") << 0 << 0 << 0 << saved << Steps("effectList:5") << 0 << 0 << 0
                                           << saved;
    // The new values 300, 1 and 2817 are stored, yet the state must not turn into Modified: a
    // document that is Unsaved remains so.
    QTest::newRow("unsaved stays unsaved") << 0 << 0 << 0 << AppState::Unsaved
                                           << Steps("auto:4 repeat:on effect:5") << 300 << 1 << 2817
                                           << AppState::Unsaved;
    // OK without a change must not turn Modified back into Saved either.
    QTest::newRow("modified stays modified") << 5 << 0 << 0 << modified << Steps("") << 5 << 0 << 0 << modified;
    QTest::newRow("all three") << 5 << 0 << 0 << saved << Steps("auto:1 repeat:on effect:7") << 10 << 1
                               << 2818 << modified;
}

void KVPlistSetTest::choices()
{
    QFETCH(int, interval);
    QFETCH(int, repeat);
    QFETCH(int, effect);
    QFETCH(AppState, state);
    QFETCH(QStringList, steps);
    QFETCH(int, storedInterval);
    QFETCH(int, storedRepeat);
    QFETCH(int, storedEffect);
    QFETCH(AppState, stateAfter);

    Presentation presentation = WithSettings(interval, repeat, effect);
    KVPlistSet dialog(*TextTable::BuiltIn(), presentation.Settings());
    Perform(dialog, steps);
    dialog.OkButton()->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // What the controller does with the choice.
    QCOMPARE(ApplySlideShowChoice(presentation, state, dialog.Choice()), stateAfter);
    // Read only after ApplySlideShowChoice has run, since that call is what brings the choice into
    // the presentation.
    QCOMPARE(int(presentation.Settings().Interval), storedInterval);
    QCOMPARE(int(presentation.Settings().Repeat), storedRepeat);
    QCOMPARE(int(presentation.Settings().Effect), storedEffect);
}

void KVPlistSetTest::cancelChangesNothing()
{
    // All three values start switched on and the script below switches all of them off, so a
    // change to any one of them would be noticed.
    Presentation presentation = WithSettings(30, 1, 2820);
    presentation.AppendPlain(QStringLiteral("a.jpg"), 0, 0);
    // A copy, not a reference, so it keeps the old values even if the presentation were changed.
    const SlideShowSettings before = presentation.Settings();
    KVPlistSet dialog(*TextTable::BuiltIn(), presentation.Settings());
    Perform(dialog, Steps("manual repeat:off effect:off"));
    dialog.CancelButton()->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // Nothing here applies the choice, so this also shows that the dialog does not write to the
    // presentation while its controls are being worked.
    QVERIFY(presentation.Settings() == before);
    QCOMPARE(presentation.Count(), 1);
}

// A letter typed into a list would pick the first item it starts; only digits and backspace may
// reach the controls while the dialog is up, and the rest of the program is free again after it.
void KVPlistSetTest::keyboardLetsOnlyDigitsThrough()
{
    Presentation presentation = WithSettings(5, 0, 1283);
    // Created on the heap so that closing and destroying it are separate steps, and the time
    // between them can be tested.
    auto* dialog = new KVPlistSet(*TextTable::BuiltIn(), presentation.Settings());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));

    QComboBox* effects = dialog->EffectList();
    QCOMPARE(effects->currentIndex(), 0);
    // The kana is sent as an event with a text, as there is no key code for it. Unfiltered, it
    // would jump to entry 4, the first one that starts with it.
    QTest::sendKeyEvent(QTest::Click, effects, Qt::Key_unknown, QStringLiteral("ワ"), Qt::NoModifier);
    QCOMPARE(effects->currentIndex(), 0);

    QComboBox* intervals = dialog->IntervalList();
    QCOMPARE(intervals->currentIndex(), 0);
    // The list is enabled because the interval starts at 5. Only "30秒" begins with a 3, so the
    // digit has to select that entry.
    QTest::keyClick(intervals, Qt::Key_3);
    QCOMPARE(intervals->currentText(), QStringLiteral("30秒"));
    // Keys that type nothing keep working: the arrow moves the list.
    QTest::keyClick(intervals, Qt::Key_Down);
    QCOMPARE(intervals->currentText(), QStringLiteral("1分"));

    // Closed but not yet destroyed, as after exec() returns.
    dialog->reject();
    QComboBox other;
    other.addItems({QStringLiteral("スライドイン"), QStringLiteral("ワイプ")});
    // The same key now has to select the second item. Had the filter stayed until the dialog was
    // destroyed, the index would still be 0.
    QTest::sendKeyEvent(QTest::Click, &other, Qt::Key_unknown, QStringLiteral("ワ"), Qt::NoModifier);
    QCOMPARE(other.currentIndex(), 1);
    delete dialog;
}

void KVPlistSetTest::typedTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("dropped");
    // The texts are what a key event carries: a control character for backspace, Enter, Escape and
    // Tab, and nothing for keys such as the arrows.
    QTest::newRow("digit") << QStringLiteral("7") << false;
    QTest::newRow("backspace") << QStringLiteral("\b") << false;
    QTest::newRow("letter") << QStringLiteral("a") << true;
    QTest::newRow("kana") << QStringLiteral("ワ") << true;
    // This is a digit to Unicode, so a test with QChar::isDigit() would let it through. Only the
    // ASCII digits 0 to 9 may pass.
    QTest::newRow("full-width digit") << QStringLiteral("５") << true;
    QTest::newRow("sign") << QStringLiteral("-") << true;
    // These move between and press the controls; they type nothing.
    QTest::newRow("space") << QStringLiteral(" ") << false;
    QTest::newRow("enter") << QStringLiteral("\r") << false;
    QTest::newRow("escape") << QStringLiteral("\x1b") << false;
    QTest::newRow("tab") << QStringLiteral("\t") << false;
    QTest::newRow("no text") << QString() << false;
}

void KVPlistSetTest::typedTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, dropped);
    // The rule is asked directly, with no dialog, event or installed filter involved.
    QCOMPARE(DigitKeyFilter::Drops(text), dropped);
}

// A language pack with a long effect name: the list grows to show it whole, and the three groups
// grow with it so their right edges stay in line.
void KVPlistSetTest::longEffectNamesWidenTheDialog()
{
    QTemporaryDir pack;
    QFile builtIn(TextTable::BuiltIn()->ResourcePath(QStringLiteral("strings.tsv")));
    QVERIFY(builtIn.open(QIODevice::ReadOnly));
    QByteArray table = builtIn.readAll();
    const QString longName = QStringLiteral("スライドイン\u3000左から右へ、ゆっくりと画面の端から端まで");
    // An entry is a number, a tab and the text. The newline in front keeps it on a line of its own
    // even if the built-in table does not end with one. Entry 205 is the text of the last effect,
    // so the check on item 8 below shows that the appended line is the one used.
    table += "\n205\t" + longName.toUtf8() + "\n";
    QFile file(QDir(pack.path()).filePath(QStringLiteral("strings.tsv")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(table);
    // Closing writes out what is still buffered, which has to happen before ReadFrom reads the
    // table.
    file.close();

    Presentation presentation;
    // Declared outside the blocks, because the first dialog is destroyed at the end of its block
    // and only its width is needed for the comparison.
    int normalWidth = 0;
    {
        KVPlistSet dialog(*TextTable::BuiltIn(), presentation.Settings());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        normalWidth = dialog.width();
    }
    {
        KVPlistSet dialog(*TextTable::ReadFrom(pack.path()), presentation.Settings());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QComboBox* list = dialog.EffectList();
        QCOMPARE(list->itemText(8), longName);
        // Measured with the list's own font, so the check holds whatever font the test machine
        // uses. The list must be at least 31 pixels wider than the name.
        QVERIFY(list->width() >= list->fontMetrics().horizontalAdvance(longName) + 31);
        QVERIFY(dialog.width() > normalWidth);
        // The right edge of one group serves as the measure for the other two. If only the effect
        // group grew with its list, these comparisons would fail.
        const int right = dialog.EffectGroup()->geometry().right();
        QCOMPARE(dialog.IntervalGroup()->geometry().right(), right);
        QCOMPARE(dialog.RepeatGroup()->geometry().right(), right);
        // geometry() counts from the parent widget, so the list's right edge is compared with the
        // group's width and not with its right edge in the dialog.
        QVERIFY(list->geometry().right() < dialog.EffectGroup()->width());
        // The button may reach one pixel past the groups, but it must not be left outside the
        // widened layout.
        QVERIFY(dialog.CancelButton()->geometry().right() <= right + 1);
    }
}

KV_TEST_MAIN(KVPlistSetTest, QApplication)
#include "KVPlistSetTest.moc"
