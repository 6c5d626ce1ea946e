/*
 * Drives the conversion options dialog through whole rounds: settings become options, the dialog
 * shows them, simulated clicks change them, and KeepChoice writes them back only after OK. The
 * table-driven tests compare the settings after such a round with expected values, for the picture
 * quality and for leaving out hidden slides. The remaining tests cover the Japanese texts and
 * moving the quality choice by keyboard alone. Each test builds its own AppSettings and dialog, so
 * none depends on what another left behind.
 */
#include "ScriptedDialogs.h"
#include "TestEnvironment.h"
#include "app/AppSettings.h"
#include "ui/KVOPONLY.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// What the options command does once the dialog has ended: OK keeps the choice in the settings.
void KeepChoice(const KVOPONLY& dialog, AppSettings& settings)
{
    // A cancelled dialog still has whatever the user clicked in its controls, so the result
    // decides here and Choice() is not even asked for after Cancel.
    if (dialog.result() == QDialog::Accepted)
        ApplyConversionOptions(settings, dialog.Choice());
}

} // namespace

// QtTest runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once for each row.
class KVOPONLYTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void texts();
    void choice_data();
    void choice();
    void hiddenSlidesChoice_data();
    void hiddenSlidesChoice();
    void keyboardReachesTheChoice_data();
    void keyboardReachesTheChoice();
};

void KVOPONLYTest::texts()
{
    AppSettings settings;
    KVOPONLY dialog(*TextTable::BuiltIn(), ConversionOptionsOf(settings));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("オプション"));
    QCOMPARE(dialog.HighQualityButton()->text(), QStringLiteral("高画質"));
    QCOMPARE(dialog.StandardButton()->text(), QStringLiteral("標準"));
    // The lookup by type gives null when there is no group box; QVERIFY then leaves the test
    // before title() is called on it.
    auto* group = dialog.findChild<QGroupBox*>();
    QVERIFY(group);
    QCOMPARE(group->title(), QStringLiteral(" PowerPointファイルの変換 "));
    QCOMPARE(dialog.OkButton()->text(), QStringLiteral("OK"));
    QCOMPARE(dialog.CancelButton()->text(), QStringLiteral("キャンセル"));
    QCOMPARE(dialog.LeaveOutHiddenBox()->text(), QStringLiteral("非表示スライドを変換しない"));
}

void KVOPONLYTest::choice_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("highShown");
    QTest::addColumn<bool>("chooseHigh");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("formatAfter");

    // Format 1 is high quality and 2 is standard. In "high to standard, cancelled" the setting
    // starts at 1, the standard button is clicked, Cancel is pressed, and the setting must still
    // be 1.
    QTest::newRow("high, kept") << 1 << true << true << true << 1;
    QTest::newRow("high to standard") << 1 << true << false << true << 2;
    QTest::newRow("standard to high") << 2 << false << true << true << 1;
    QTest::newRow("standard, kept") << 2 << false << false << true << 2;
    QTest::newRow("high to standard, cancelled") << 1 << true << false << false << 1;
    QTest::newRow("standard to high, cancelled") << 2 << false << true << false << 2;
}

void KVOPONLYTest::choice()
{
    QFETCH(int, format);
    QFETCH(bool, highShown);
    QFETCH(bool, chooseHigh);
    QFETCH(bool, ok);
    QFETCH(int, formatAfter);

    AppSettings settings;
    settings.CONV_DEFAULT_FORMAT = std::uint8_t(format);
    // Copied before the dialog runs, because KeepChoice writes into settings itself.
    const AppSettings before = settings;
    KVOPONLY dialog(*TextTable::BuiltIn(), ConversionOptionsOf(settings));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.HighQualityButton()->isChecked(), highShown);
    QCOMPARE(dialog.StandardButton()->isChecked(), !highShown);
    ClickMark(chooseHigh ? dialog.HighQualityButton() : dialog.StandardButton());
    QTest::mouseClick(ok ? dialog.OkButton() : dialog.CancelButton(), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(ok ? QDialog::Accepted : QDialog::Rejected));
    KeepChoice(dialog, settings);
    QCOMPARE(int(settings.CONV_DEFAULT_FORMAT), formatAfter);
    // Nothing else in the settings moves.
    QCOMPARE(settings.QUALITY_H, before.QUALITY_H);
    QCOMPARE(settings.QUALITY_M, before.QUALITY_M);
    QCOMPARE(settings.PPTF_DEFAULT_FOLDER, before.PPTF_DEFAULT_FOLDER);
}

void KVOPONLYTest::keyboardReachesTheChoice_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("high checked") << 1;
    QTest::newRow("standard checked") << 2;
}

// Tab into the quality choice lands on the checked button, not on the group's first one, and
// the arrow keys move the choice.
void KVOPONLYTest::keyboardReachesTheChoice()
{
    QFETCH(int, format);
    AppSettings settings;
    settings.CONV_DEFAULT_FORMAT = std::uint8_t(format);
    KVOPONLY dialog(*TextTable::BuiltIn(), ConversionOptionsOf(settings));
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // Without an active window no widget has the keyboard focus: focusWidget() would give null and
    // the Tab keys below would have no target.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QRadioButton* checked = format == 1 ? dialog.HighQualityButton() : dialog.StandardButton();
    QRadioButton* other = format == 1 ? dialog.StandardButton() : dialog.HighQualityButton();
    dialog.OkButton()->setFocus(Qt::TabFocusReason);
    QWidget* reached = nullptr;
    // reached starts as null, so at least one Tab is sent. The limit of six makes a dialog whose
    // radio buttons cannot be reached fail in the comparison below instead of looping forever.
    for (int i = 0; i < 6 && !qobject_cast<QRadioButton*>(reached); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached = QApplication::focusWidget();
    }
    QCOMPARE(reached, static_cast<QWidget*>(checked));
    // Within a group of radio buttons an arrow key moves the focus and the check mark together, so
    // both are checked on the other button.
    QTest::keyClick(reached, format == 1 ? Qt::Key_Down : Qt::Key_Up);
    QVERIFY(other->isChecked());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(other));
}

void KVOPONLYTest::hiddenSlidesChoice_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<bool>("click");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("after");
    // 0 converts hidden slides and 1 leaves them out, which is the checked box. The rows without a
    // click show that OK alone writes back the value the dialog started with.
    QTest::newRow("taken, left as it is") << 0 << false << true << 0;
    QTest::newRow("taken, now left out") << 0 << true << true << 1;
    QTest::newRow("left out, now taken") << 1 << true << true << 0;
    QTest::newRow("left out, kept") << 1 << false << true << 1;
    QTest::newRow("taken, changed and cancelled") << 0 << true << false << 0;
    QTest::newRow("left out, changed and cancelled") << 1 << true << false << 1;
}

void KVOPONLYTest::hiddenSlidesChoice()
{
    QFETCH(int, before);
    QFETCH(bool, click);
    QFETCH(bool, ok);
    QFETCH(int, after);
    AppSettings settings;
    settings.SKIP_HIDDEN_SLIDES = std::uint8_t(before);
    settings.CONV_DEFAULT_FORMAT = 1;
    KVOPONLY dialog(*TextTable::BuiltIn(), ConversionOptionsOf(settings));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCheckBox* box = dialog.LeaveOutHiddenBox();
    QVERIFY(box->isVisible());
    // Shown whole, inside the dialog.
    QVERIFY(dialog.rect().contains(QRect(box->mapTo(&dialog, QPoint(0, 0)), box->size())));
    // The size hint has room for the mark and the whole caption, so a narrower box would cut the
    // text off.
    QVERIFY(box->width() >= box->sizeHint().width());
    QCOMPARE(box->isChecked(), before == 1);
    if (click)
        ClickMark(box);
    QTest::mouseClick(ok ? dialog.OkButton() : dialog.CancelButton(), Qt::LeftButton);
    KeepChoice(dialog, settings);
    QCOMPARE(int(settings.SKIP_HIDDEN_SLIDES), after);
    // The quality choice is a choice of its own.
    QCOMPARE(int(settings.CONV_DEFAULT_FORMAT), 1);
}

KV_TEST_MAIN(KVOPONLYTest, QApplication)
#include "KVOPONLYTest.moc"
