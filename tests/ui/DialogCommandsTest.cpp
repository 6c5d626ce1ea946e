#include "ScriptedDialogs.h"
#include "ScriptedOfficeEngine.h"
#include "SlideFileLayout.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestMessageSink.h"
#include "WhenModal.h"
#include "app/LanguageResources.h"
#include "session/Session.h"
#include "app/TextTable.h"
#include "document/PresentationFile.h"
#include "imaging/JpegEncoder.h"
#include "FakeXdgMime.h"
#include "ui/DesktopOpener.h"
#include "ui/CommandIds.h"
#include "ui/FileChooser.h"
#include "ui/KVOPONLY.h"
#include "ui/KVPlistSet.h"
#include "ui/KVVERONLY.h"
#include "ui/MainDialog.h"
#include "ui/SlideShowPreview.h"
#include "ui/UserGuide.h"
#include "TestSessionState.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>

// Records the addresses the desktop is asked to open, in place of the browser.
class UrlRecorder : public QObject {
    Q_OBJECT

public:
    QList<QUrl> urls;

public Q_SLOTS:
    // QDesktopServices calls this by the name "Open" given to setUrlHandler, so it has to stay a
    // slot taking one QUrl; a rename here must be repeated in those strings.
    void Open(const QUrl& url) { urls.append(url); }
};

// The Tools and Help menus' dialogs and the preview, opened from the window on its session.
class DialogCommandsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void settingsReachThePresentation_data();
    void settingsReachThePresentation();
    void settingsCancelled();
    void optionsDecideTheNextConversion();
    void versionOpensTheMakersPage();
    void previewNeedsImages();
    void previewPlaysThePresentation();
    void helpOpensTheGuide_data();
    void helpOpensTheGuide();
    void guideFoundWhereInstalled();
    void helpWithoutABrowser();
    void desktopHandler_data();
    void desktopHandler();

private:
    std::unique_ptr<MainDialog> MakeWindow();
    void OpenPresentation(AppState state, int images);

    // Made once with the test object, so files stay from one test to the next; images written
    // again under the same name replace the older ones.
    QTemporaryDir m_dir;
    // Windows work on this object by reference. They are local to the tests, so they are gone
    // before init() replaces it.
    std::unique_ptr<Session> m_session;
    OneFileChooser m_chooser;
    // Filled only by windows from MakeWindow(); a window built directly in a test does not record
    // here.
    QList<QUrl> m_opened;
};

// Qt Test runs this before every test function and again before every data row, so no row sees the
// settings, state or recorded addresses of the row before.
void DialogCommandsTest::init()
{
    QVERIFY(m_dir.isValid());
    m_session = std::make_unique<Session>();
    m_session->SetWorkingFolder(m_dir.path());
    m_opened.clear();
}

// The window is returned to the caller, who owns it. Its services capture this test object, and
// addresses it opens end in m_opened without reaching the desktop.
std::unique_ptr<MainDialog> DialogCommandsTest::MakeWindow()
{
    MainDialog::Services services;
    services.chooser = &m_chooser;
    // Ctrl counts as released whatever the real keyboard says, so commands behave the same on each
    // run.
    services.ctrlHeld = [] { return false; };
    services.openUrl = [this](const QUrl& url) {
        m_opened.append(url);
        // Reports success, so that the window takes the address as opened.
        return true;
    };
    auto window = std::make_unique<MainDialog>(*m_session, services);
    window->show();
    return window;
}

// A presentation of this many images in the working folder, as opening or adding leaves it.
void DialogCommandsTest::OpenPresentation(AppState state, int images)
{
    Presentation& document = m_session->Document();
    document.Reset();
    const QColor colours[] = {Qt::red, Qt::blue, Qt::green};
    for (int i = 0; i < images; ++i) {
        // Numbers start at 1 and are padded to three digits: i = 0 gives PRead_D-001.jpg.
        const QString name = QStringLiteral("PRead_D-%1.jpg").arg(i + 1, 3, 10, QLatin1Char('0'));
        QImage image(1024, 768, QImage::Format_RGB32);
        image.fill(colours[i % 3]);
        // A failing QVERIFY here leaves only this helper; the calling test is marked as failed but
        // runs on.
        QVERIFY(image.save(QDir(m_dir.path()).filePath(name), "JPEG"));
        QVERIFY(document.AppendPlain(name, 0, 0));
    }
    // Changes the session only. The callers follow with CommandState() on the window, which brings
    // its commands into line with the state and the image count.
    TestSessionState::Put(*m_session, state);
}

void DialogCommandsTest::settingsReachThePresentation_data()
{
    QTest::addColumn<AppState>("state");
    QTest::addColumn<AppState>("stateAfter");
    // Changed settings make a saved presentation differ from its file, whereas one never saved has
    // no file to differ from and keeps its state.
    QTest::newRow("saved becomes modified") << AppState::Saved << AppState::Modified;
    QTest::newRow("unsaved stays unsaved") << AppState::Unsaved << AppState::Unsaved;
}

void DialogCommandsTest::settingsReachThePresentation()
{
    QFETCH(AppState, state);
    QFETCH(AppState, stateAfter);
    auto window = MakeWindow();
    OpenPresentation(state, 2);
    window->CommandState(state);
    QAction* item = window->MenuAction(CommandId::PresentationSettings);
    QVERIFY(item->isEnabled());

    // Registered before the item is triggered: trigger() does not return while the dialog is open,
    // so a callback set afterwards would come too late.
    WhenModal<KVPlistSet>([](KVPlistSet* dialog) {
        dialog->AutomaticButton()->click();
        // The list works by position: index 3 is the fourth entry and arrives in the settings as
        // 60, just as effect index 8 below arrives as 1537.
        dialog->IntervalList()->setCurrentIndex(3);
        dialog->RepeatOnButton()->click();
        dialog->EffectOnButton()->click();
        dialog->EffectList()->setCurrentIndex(8);
        dialog->OkButton()->click();
    });
    item->trigger();
    QCOMPARE(m_session->State(), stateAfter);
    const SlideShowSettings& settings = m_session->Document().Settings();
    QCOMPARE(int(settings.Interval), 60);
    QCOMPARE(int(settings.Repeat), 1);
    QCOMPARE(int(settings.Effect), 1537);

    // What the next save writes into the .plf.
    Presentation stored;
    // Writes the presentation to bytes and parses them into an empty one, so both the settings and
    // the two images must survive the round trip without a file on disk.
    QVERIFY(ParsePresentationFile(PresentationFileBytes(m_session->Document()), stored));
    QVERIFY(stored.Settings() == settings);
    QCOMPARE(stored.Count(), 2);
}

void DialogCommandsTest::settingsCancelled()
{
    auto window = MakeWindow();
    OpenPresentation(AppState::Saved, 1);
    window->CommandState(AppState::Saved);
    // Changes controls before cancelling; with nothing changed, the test would pass even if Cancel
    // stored the dialog's values.
    WhenModal<KVPlistSet>([](KVPlistSet* dialog) {
        dialog->AutomaticButton()->click();
        dialog->EffectOnButton()->click();
        dialog->CancelButton()->click();
    });
    window->RunCommand(CommandId::PresentationSettings);
    QCOMPARE(m_session->State(), AppState::Saved);
    // The session is new and its document was reset, so untouched settings equal
    // default-constructed ones.
    QVERIFY(m_session->Document().Settings() == SlideShowSettings());
}

// Standard quality chosen in the options: the next conversion encodes with quality 75 for the
// thumbnails and QUALITY_M for the slides, seen in the files' quantisation tables.
void DialogCommandsTest::optionsDecideTheNextConversion()
{
    TestMessageSink sink(*m_session);
    m_session->Settings().CONV_DEFAULT_FORMAT = HighQualityFormat;
    // 97, 81 and the thumbnails' 75 all differ, so a quantisation table shows which quality was
    // really used.
    m_session->Settings().QUALITY_H = 97;
    m_session->Settings().QUALITY_M = 81;
    m_session->SetOfficeEngineMaker([] {
        auto engine = std::make_unique<ScriptedOfficeEngine>();
        engine->slideCount = 1;
        engine->noisySlides = {1};
        return engine;
    });
    m_session->PowerPointAvailable = true;
    auto window = MakeWindow();

    // Cancel keeps high quality.
    bool highShown = false;
    // The value is carried out of the callback and checked later, since a failing QVERIFY inside
    // the lambda would leave only the lambda. It is read before the click on Standard changes the
    // buttons.
    WhenModal<KVOPONLY>([&highShown](KVOPONLY* dialog) {
        highShown = dialog->HighQualityButton()->isChecked();
        dialog->StandardButton()->click();
        dialog->CancelButton()->click();
    });
    window->MenuAction(CommandId::Options)->trigger();
    QVERIFY(highShown);
    QCOMPARE(int(m_session->Settings().CONV_DEFAULT_FORMAT), int(HighQualityFormat));

    WhenModal<KVOPONLY>([](KVOPONLY* dialog) {
        dialog->StandardButton()->click();
        dialog->OkButton()->click();
    });
    window->MenuAction(CommandId::Options)->trigger();
    QCOMPARE(int(m_session->Settings().CONV_DEFAULT_FORMAT), int(StandardFormat));

    // Only the path is given, no such file is written here; the scripted engine supplies the
    // single slide that the count below expects.
    m_chooser.answer = QDir(m_dir.path()).filePath(QStringLiteral("talk.ppt"));
    window->RunCommand(CommandId::Convert);
    QCOMPARE(m_session->Document().Count(), 1);
    const QByteArray file = ReadBytes(QDir(m_dir.path()).filePath(QStringLiteral("PPTConvD-001.jpg")));
    // The quantisation table follows from the quality and not from the picture, so a tiny image
    // whose pixels are never set serves as reference for any slide.
    const QImage probe(16, 16, QImage::Format_RGB32);
    QCOMPARE(FirstQuantisationTable(EmbeddedThumbnail(file)), FirstQuantisationTable(EncodeJpeg(probe, 75)));
    QCOMPARE(FirstQuantisationTable(SlideJpeg(file)), FirstQuantisationTable(EncodeJpeg(probe, 81)));
    // Shows that the comparison can tell the qualities apart: if 81 and 97 gave equal tables, the
    // check above would prove nothing.
    QVERIFY(FirstQuantisationTable(SlideJpeg(file)) != FirstQuantisationTable(EncodeJpeg(probe, 97)));
}

void DialogCommandsTest::versionOpensTheMakersPage()
{
    auto window = MakeWindow();
    QAction* item = window->MenuAction(CommandId::Version);
    QVERIFY(item->isEnabled());
    QString line;
    bool stayedOpen = false;
    WhenModal<KVVERONLY>([&](KVVERONLY* dialog) {
        line = dialog->VersionLabel()->text();
        QTest::mouseClick(dialog->MakerLabel(), Qt::LeftButton);
        // Read between the click on the maker's label and the click on OK, so it tells whether the
        // link itself closed the dialog.
        stayedOpen = dialog->isVisible();
        dialog->OkButton()->click();
    });
    item->trigger();
    // No language pack in the tests: the line ends with the program's version.
    QCOMPARE(line, QStringLiteral("Korvantaplex trial Ver.") + ProgramVersion());
    QVERIFY(stayedOpen);
    // Comparing the whole list also proves that one click opened exactly one address.
    QCOMPARE(m_opened, QList<QUrl>{QUrl(TextTable::BuiltIn()->Text(119))});
}

void DialogCommandsTest::previewNeedsImages()
{
    auto window = MakeWindow();
    QVERIFY(!window->MenuAction(CommandId::Preview)->isEnabled());
    // The same state is used with no image and then with one, so the only thing that can switch
    // the preview on is the image count.
    OpenPresentation(AppState::Saved, 0);
    window->CommandState(AppState::Saved);
    QVERIFY(!window->MenuAction(CommandId::Preview)->isEnabled());
    QVERIFY(!window->ToolbarAction(CommandId::Preview)->isEnabled());
    OpenPresentation(AppState::Saved, 1);
    window->CommandState(AppState::Saved);
    QVERIFY(window->MenuAction(CommandId::Preview)->isEnabled());
    QVERIFY(window->ToolbarAction(CommandId::Preview)->isEnabled());
}

void DialogCommandsTest::previewPlaysThePresentation()
{
    auto window = MakeWindow();
    OpenPresentation(AppState::Modified, 3);
    // Repeat lets Back() wrap round: from slide 0 of 3 it goes to slide 2, as checked below. The
    // effect gives the first slide the transition that InTransition() looks for.
    m_session->Document().SetRepeat(1);
    m_session->Document().SetEffect(0x0B04);
    window->CommandState(AppState::Modified);
    // Unlike the dialogs, the preview does not hold up trigger(), so the test handles it directly
    // instead of through WhenModal.
    window->ToolbarAction(CommandId::Preview)->trigger();

    // A QPointer turns null when its widget is destroyed, which is how the end of the test sees
    // that the preview was deleted and not merely hidden.
    QPointer<SlideShowPreview> preview;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* candidate = qobject_cast<SlideShowPreview*>(widget))
            preview = candidate;
    }
    QVERIFY(preview);
    QVERIFY(preview->isVisible());
    QVERIFY(preview->isFullScreen());
    QCOMPARE(preview->windowModality(), Qt::ApplicationModal);
    QCOMPARE(preview->CurrentSlide(), 0);
    QVERIFY(preview->InTransition());
    preview->Back();
    QCOMPARE(preview->CurrentSlide(), 2);
    // The preview only reads: the presentation and its state stay as they were.
    QCOMPARE(m_session->State(), AppState::Modified);
    QCOMPARE(m_session->Document().Count(), 3);
    QTest::keyClick(preview.data(), Qt::Key_Escape);
    // Waits with the event loop running, because the deletion need not be finished when the key
    // press returns.
    QTRY_VERIFY(preview.isNull());
}


void DialogCommandsTest::helpOpensTheGuide_data()
{
    QTest::addColumn<bool>("englishPack");
    QTest::addColumn<QString>("language");
    QTest::newRow("built-in Japanese") << false << QStringLiteral("ja");
    QTest::newRow("English pack") << true << QStringLiteral("en");
}

// Help > Open Help asks the desktop to open the guide in the language of the texts; the guide was
// built beside the program with its pictures and the program's own message texts.
void DialogCommandsTest::helpOpensTheGuide()
{
    QFETCH(bool, englishPack);
    QFETCH(QString, language);
    if (englishPack) {
        // Chosen before the window is built and before text 169 is read, so the expected text is
        // in the language of the guide.
        m_session->UseLanguagePack(LanguagePack::ChooseFor(LanguagePackFolder(), QLocale(QStringLiteral("en_US"))));
        QVERIFY(m_session->Pack());
    }
    const QString conversionFailed = m_session->Text(169).toHtmlEscaped();
    TestMessageSink sink(*m_session);
    UrlRecorder browser;
    const FakeXdgMime desktop("browser.desktop");
    // The handler is process-wide and refers to a local object. It is removed before the checks,
    // because a failing check returns at once and would leave it pointing at a destroyed recorder.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &browser, "Open");
    {
        // Built without an openUrl service, unlike in MakeWindow(), so the request takes the
        // program's own way through QDesktopServices to the recorder.
        MainDialog window(*m_session, {&m_chooser, [] { return false; }});
        QVERIFY(window.MenuAction(CommandId::Help)->isEnabled());
        window.MenuAction(CommandId::Help)->trigger();
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    QVERIFY(sink.numbers().isEmpty());
    QCOMPARE(browser.urls.size(), 1);
    const QDir guide(QCoreApplication::applicationDirPath() + QStringLiteral("/guide/") + language);
    QCOMPARE(browser.urls.first().toLocalFile(), guide.canonicalPath() + QStringLiteral("/index.html"));
    const QString page = QString::fromUtf8(ReadBytes(guide.filePath(QStringLiteral("index.html"))));
    QVERIFY(page.contains(QStringLiteral("<html lang=\"%1\"").arg(language)));
    QVERIFY(page.contains(QStringLiteral("<td>169</td><td>") + conversionFailed + QStringLiteral("</td>")));
    for (const char* picture : {"window-empty.png", "window-images.png", "settings.png", "options.png", "add-images.png"}) {
        QVERIFY2(page.contains(QString::fromLatin1(picture)), picture);
        // A null image means that the file is absent or cannot be decoded, so a picture named in
        // the page but not built is caught too.
        QVERIFY2(!QImage(guide.filePath(QString::fromLatin1(picture))).isNull(), picture);
    }
}

// No application for web pages: the desktop's launcher would report success and show nothing,
// so the program says where the guide is.
void DialogCommandsTest::helpWithoutABrowser()
{
    TestMessageSink sink(*m_session);
    UrlRecorder browser;
    const FakeXdgMime desktop("");
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &browser, "Open");
    {
        MainDialog window(*m_session, {&m_chooser, [] { return false; }});
        window.MenuAction(CommandId::Help)->trigger();
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // The desktop must not even be asked; the single message takes the place of the opened page.
    QVERIFY(browser.urls.isEmpty());
    QCOMPARE(sink.shown().size(), 1);
    QCOMPARE(sink.shown().first().style, MessageStyles::WarningOk);   // the box of its row
    const QString guide = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/guide/ja")).canonicalPath();
    QVERIFY2(sink.shown().first().text.contains(guide + QStringLiteral("/index.html")), qPrintable(sink.shown().first().text));
}

void DialogCommandsTest::desktopHandler_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("handler");
    QTest::newRow("an application") << QByteArray("firefox-esr.desktop") << 0 << true << true;
    QTest::newRow("none") << QByteArray() << 0 << true << false;
    QTest::newRow("only blanks") << QByteArray("   ") << 0 << true << false;
    // The answer names an application, so only the exit code 3 can make this row come out as no
    // handler.
    QTest::newRow("the query fails") << QByteArray("x.desktop") << 3 << true << false;
    QTest::newRow("no xdg-mime") << QByteArray() << 0 << false << false;
}

void DialogCommandsTest::desktopHandler()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, exitCode);
    QFETCH(bool, present);
    QFETCH(bool, handler);
    const FakeXdgMime desktop(answer, exitCode, present);
    QCOMPARE(DesktopHasHandler(QUrl(QStringLiteral("https://example.org/"))), handler);
    // Expected alike in every row, also without xdg-mime: the type is worked out from the address,
    // not from the tool's answer.
    QCOMPARE(DesktopHandlerType(QUrl(QStringLiteral("https://example.org/"))), QStringLiteral("x-scheme-handler/https"));
    const QString page = m_dir.filePath(QStringLiteral("index.html"));
    QVERIFY(WriteBytes(page, "<html></html>"));
    QCOMPARE(DesktopHandlerType(QUrl::fromLocalFile(page)), QStringLiteral("text/html"));
}

void DialogCommandsTest::guideFoundWhereInstalled()
{
    // Installed: the programs in lib/korvantaplex, the guide in share/korvantaplex/guide.
    const QDir root(m_dir.path());
    QVERIFY(root.mkpath(QStringLiteral("lib/korvantaplex")));
    QVERIFY(root.mkpath(QStringLiteral("share/korvantaplex/guide/en")));
    const QString program = root.filePath(QStringLiteral("lib/korvantaplex"));
    // The language folder exists but holds no page yet, so a folder alone must not count as a
    // guide.
    QCOMPARE(UserGuidePath(QStringLiteral("en"), program), QString());
    QFile page(root.filePath(QStringLiteral("share/korvantaplex/guide/en/index.html")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.close();
    // Taken after the page was created, since canonicalFilePath() returns an empty string for a
    // file that does not exist.
    const QString english = QFileInfo(page).canonicalFilePath();
    QCOMPARE(UserGuidePath(QStringLiteral("en"), program), english);
    QCOMPARE(UserGuidePath(QStringLiteral("de_DE"), program), english);   // no German guide: English
    // Japanese does not fall back to the English page as German does; with no Japanese guide the
    // path stays empty.
    QCOMPARE(UserGuidePath(QStringLiteral("ja"), program), QString());
}

KV_TEST_MAIN(DialogCommandsTest, QApplication)
#include "DialogCommandsTest.moc"
