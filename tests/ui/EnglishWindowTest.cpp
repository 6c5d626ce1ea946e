/*
 * Opens a window with the English language pack next to one with the built-in texts, gathers the
 * title, Save button, menu and toolbar texts of the English one, and checks that none is empty or
 * contains Japanese.
 */
#include "JapaneseText.h"
#include "TestEnvironment.h"
#include "app/LanguageResources.h"
#include "app/TextTable.h"
#include "session/Session.h"
#include "ui/CommandIds.h"
#include "ui/MainDialog.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

// The window under an English locale: the English pack beside the program gives every text.
class EnglishWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyTextInEnglish();
};

void EnglishWindowTest::everyTextInEnglish()
{
    Session session;
    session.UseLanguagePack(LanguagePack::ChooseFor(LanguagePackFolder(), QLocale(QStringLiteral("en_US"))));
    QVERIFY(session.Pack());
    // A window of another session, open at the same time, keeps the program's own texts.
    Session japanese;
    // The first session already uses its pack here, so a pack that applied to the whole program
    // instead of one session would fail the next two checks.
    MainDialog other(japanese);
    QCOMPARE(other.windowTitle(), TextTable::BuiltIn()->Text(102));
    QVERIFY(HasJapanese(other.SaveButton()->text()));
    MainDialog window(session);
    QStringList texts{window.windowTitle(), window.SaveButton()->text()};
    const QList<QAction*> menus = window.MenuBarActions();
    QCOMPARE(menus.size(), 4);
    for (QAction* menu : menus) {
        texts << menu->text();
        for (QAction* item : menu->menu()->actions()) {
            if (!item->isSeparator())
                texts << item->text();
        }
    }
    for (QAction* tool : window.ToolBar()->actions()) {
        if (!tool->isSeparator())
            texts << tool->toolTip();
    }
    for (const QString& text : texts) {
        QVERIFY2(!text.isEmpty(), "a text is missing");
        QVERIFY2(!HasJapanese(text), qPrintable(text));
    }
    // The loop accepts any text without Japanese, so a few are compared exactly.
    QCOMPARE(window.windowTitle(), QStringLiteral("Korvantaplex trial"));
    QCOMPARE(menus.first()->text(), QStringLiteral("&File"));
    // The part after the tab is only the displayed key; the shortcut that works is a separate
    // property and is checked by itself.
    QCOMPARE(window.MenuAction(CommandId::Undo)->text(), QStringLiteral("&Undo\tCtrl+Z"));
    QCOMPARE(window.MenuAction(CommandId::Undo)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(window.ToolbarAction(CommandId::AddImages)->toolTip(), QStringLiteral("Add"));
}

KV_TEST_MAIN(EnglishWindowTest, QApplication)
#include "EnglishWindowTest.moc"
