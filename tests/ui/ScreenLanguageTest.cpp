/*
 * Runs two data-driven checks, once with the built-in Japanese texts and once with the English
 * pack, in a process whose environment is German. Each check gives a fresh session its texts,
 * installs the matching Qt translation, then reads the wording off real Qt widgets: an unshown
 * message box, a file dialog, and modal boxes answered from a timer. The translator is the one
 * object shared between rows, so it is taken out of the application after each of them.
 */
#include "JapaneseText.h"
#include "TestEnvironment.h"
#include "app/LanguageResources.h"
#include "app/MessageSink.h"
#include "app/Messages.h"
#include "session/Session.h"
#include "ui/FileChooser.h"
#include "ui/MainDialog.h"
#include "ui/QtFileChooser.h"
#include "ui/QtMessageSink.h"
#include "ui/ScreenLanguage.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>

// One language on a German desktop: Qt's own buttons and dialogs speak the language of the
// program's texts (Japanese built in, the English pack's English), never the desktop's German,
// and every message box carries the window's caption.
class ScreenLanguageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void qtTextsFollowTheTexts_data();
    void qtTextsFollowTheTexts();
    void messageBoxesTakeTheWindowCaption_data();
    void messageBoxesTakeTheWindowCaption();

private:
    // The application does not take ownership of an installed translator, so it lives here,
    // outlasting the rows that use it.
    QTranslator m_translator;
};

namespace {

// Gives the session the texts of the row: the program's own, or the English pack the German
// desktop gets.
bool UseTexts(Session& session, bool englishPack)
{
    if (englishPack)
        session.UseLanguagePack(LanguagePack::ChooseFor(LanguagePackFolder(), QLocale::system()));
    // Fails the Japanese row if a pack is present and the English row if none was taken, so
    // neither can pass with the other's texts.
    return bool(session.Pack()) == englishPack;
}

// The box is never shown. Qt words a standard button when it is created, so call this after the
// translation is installed.
QString YesText()
{
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    return box.button(QMessageBox::Yes)->text();
}

} // namespace

// QTest calls this after every row, even a failed one. Left installed, the Japanese row's
// translator would still be there when the English row expects "&Yes".
void ScreenLanguageTest::cleanup()
{
    QCoreApplication::removeTranslator(&m_translator);
}

void ScreenLanguageTest::qtTextsFollowTheTexts_data()
{
    QTest::addColumn<bool>("englishPack");
    QTest::newRow("built-in Japanese") << false;
    QTest::newRow("English pack") << true;
}

void ScreenLanguageTest::qtTextsFollowTheTexts()
{
    QFETCH(bool, englishPack);
    QCOMPARE(QLocale::system().language(), QLocale::German);
    Session session;
    QVERIFY(UseTexts(session, englishPack));
    QCOMPARE(session.LanguageOfTexts(), englishPack ? QStringLiteral("en") : QStringLiteral("ja"));
    // True is expected for Japanese and false for English, whose wording is already Qt's
    // untranslated source text.
    QCOMPARE(InstallQtTranslation(m_translator, session), !englishPack);

    const QString yes = YesText();
    QVERIFY2(yes != QStringLiteral("&Ja") && !yes.contains(QStringLiteral("Ja")), qPrintable(yes));
    if (englishPack)
        QCOMPARE(yes, QStringLiteral("&Yes"));
    else
        QVERIFY2(yes.contains(QStringLiteral("はい")), qPrintable(yes));

    FileChooserRequest request;
    request.title = session.Text(186);
    request.filter = session.Text(125);
    QFileDialog dialog;
    PrepareFileDialog(dialog, request);
    for (const char* name : {"fileTypeLabel", "fileNameLabel", "lookInLabel"}) {
        auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(name));
        QVERIFY(label);
        // Checks both ways: Japanese must appear in the first row and must be absent in the
        // second.
        QVERIFY2(HasJapanese(label->text()) == !englishPack, qPrintable(label->text()));
    }
    if (englishPack)
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("fileTypeLabel"))->text(), QStringLiteral("Files of type:"));
}

void ScreenLanguageTest::messageBoxesTakeTheWindowCaption_data()
{
    qtTextsFollowTheTexts_data();
}

void ScreenLanguageTest::messageBoxesTakeTheWindowCaption()
{
    QFETCH(bool, englishPack);
    Session session;
    QVERIFY(UseTexts(session, englishPack));
    InstallQtTranslation(m_translator, session);
    QtMessageSink sink;
    session.SetMessages(Messenger(sink, QStringLiteral("korvantaplex")));
    SpeakInBoxes(session, sink);
    MainDialog window(session);
    QCOMPARE(window.windowTitle(), session.Text(102));

    QString caption;
    QString no;
    // Queued before Show, which blocks until the box is answered: the lambda runs inside the box's
    // own event loop. It reads the texts first, because the click ends the box.
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        caption = box->windowTitle();
        no = box->button(QMessageBox::No)->text();
        box->button(QMessageBox::No)->click();
    });
    QCOMPARE(session.Messages().Show(180), int(IDNO));
    QCOMPARE(caption, window.windowTitle());
    if (englishPack)
        QCOMPARE(no, QStringLiteral("&No"));
    else
        QVERIFY2(no.contains(QStringLiteral("いいえ")), qPrintable(no));

    // The program's own button texts come from the session's texts too.
    QString cancel;
    // The first timer fired once only, so the second box needs its own.
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        cancel = box->button(QMessageBox::Cancel)->text();
        box->button(QMessageBox::Cancel)->click();
    });
    QCOMPARE(session.Messages().Show(227), int(IDCANCEL));
    QCOMPARE(cancel, englishPack ? QStringLiteral("Cancel") : QStringLiteral("キャンセル"));
}

KV_TEST_ENTRY(ScreenLanguageTest)
{
    TestEnvironment environment;
    // A German desktop.
    qputenv("LC_ALL", "de_DE.UTF-8");
    qputenv("LANGUAGE", "de");
    // Constructed after the variables are set, so that Qt starts up with the German locale.
    QApplication app(argc, argv);
    ScreenLanguageTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "ScreenLanguageTest.moc"
