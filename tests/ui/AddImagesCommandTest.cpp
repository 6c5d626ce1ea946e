/*
 * Drives a real main window with a scripted file chooser and office engine, and checks what adding
 * images does to the document, the strip, the session state and the files on disk. Before each row
 * init makes a new Session and working folder, then MakeWindow brings the window to its starting
 * point, with a TestMessageSink already in place to collect messages. The photos go in through
 * RunCommand or through the drag events that Drop sends, and Layout turns the outcome into letters
 * to compare. Source photos sit in one folder shared by the whole run.
 */
#include "ImageFixtures.h"
#include "ImageTestTools.h"
#include "ScopedTmpfs.h"
#include "ScriptedOfficeEngine.h"
#include "TestEnvironment.h"
#include "TestMessageSink.h"
#include "session/DropOutcome.h"
#include "app/MessageFormat.h"
#include "session/Session.h"
#include "app/TextTable.h"
#include "app/WorkingFolder.h"
#include "ui/CIkThumb.h"
#include "ui/CommandIds.h"
#include "ui/DropErea.h"
#include "ui/FileChooser.h"
#include "ui/MainDialog.h"
#include "ui/ThumbnailOperations.h"
#include "TestSessionState.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <unistd.h>

using namespace ImageTestTools;

namespace {

// Answers the file dialog from a script of choices (an empty choice is a cancel) and
// remembers what it was asked.
class ScriptedChooser final : public FileChooser {
public:
    // Used from the front. A real choice is taken off the list, but an empty one stays there, so
    // once a cancel is reached it answers the later requests too.
    QList<QStringList> answers;
    QList<FileChooserRequest> asked;
    bool Choose(QWidget*, const FileChooserRequest& request, QStringList* files) override
    {
        // Recorded before the answer is looked at, so a cancelled request is kept as well, and an
        // empty list proves that no file dialog was asked for.
        asked << request;
        if (answers.isEmpty() || answers.first().isEmpty())
            return false;
        *files = answers.takeFirst();
        return true;
    }
};

// The window's state as the tests compare it.
enum class Start { Empty, Saved, Unsaved };

// A message as the tests compare it: its number when it has a box of its own, else its text.
QStringList Told(const TestMessageSink& sink)
{
    QStringList told;
    for (const TestMessageSink::Shown& s : sink.shown())
        told << (s.helpContext ? QString::number(s.helpContext) : s.text);
    return told;
}

// Expected wording comes from the built-in text table with the name filled in, so a reworded
// message needs no change here.
QString Text(int number, const QString& name)
{
    return FormatMessageText(TextTable::BuiltIn()->Text(number), {name});
}

} // namespace

// Adding photos from the window: by the command and by dropping files on the strip, where the
// images go, what is selected afterwards, which state follows, and what a failing working
// folder leaves.
class AddImagesCommandTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Qt Test calls init before and cleanup after each data row, not just once per test function,
    // so rows share nothing but m_dir and the members init leaves alone.
    void init();
    void cleanup();
    void commandPutsImagesWhereThePointerIs_data();
    void commandPutsImagesWhereThePointerIs();
    void fileDialogsOfferOurKinds();
    void commandRefusesAFullPresentation();
    void dropOnTheStrip_data();
    void dropOnTheStrip();
    void dropPastFiveHundredChangesNothing();
    void fullWorkingFolderKeepsThePresentation_data();
    void fullWorkingFolderKeepsThePresentation();

private:
    std::unique_ptr<MainDialog> MakeWindow(Start start, int images, int selected);
    void Drop(MainDialog& window, const QList<QUrl>& urls, bool ctrl);
    // The presentation as letters: 'o' an image it held before, 'n' an added one.
    QString Layout() const;
    QString Photo(const QString& name, QSize size = QSize(320, 240));

    // Lives as long as the test object. It holds the source photos and decks, and normally the
    // working folders too.
    QTemporaryDir m_dir;
    QString m_workingFolder;
    // The window is built on a reference to this session, so a test's window has to be gone before
    // cleanup resets it. Being a local of the test function, it is.
    std::unique_ptr<Session> m_session;
    // The window gets this object's address, which is why init assigns a fresh value to it and the
    // object itself stays in place.
    ScriptedChooser m_chooser;
    // Read through a callback when the window asks, so a test can still change it after
    // MakeWindow.
    bool m_ctrl = false;
    int m_enginesMade = 0;   // by the conversion job, which also ends their life
    QString m_converted;     // the deck the last engine opened
};

void AddImagesCommandTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void AddImagesCommandTest::init()
{
    QVERIFY(CreateWorkingFolderIn(Messenger(), m_dir.path(), m_dir.filePath(QStringLiteral("fallback")), &m_workingFolder));
    m_session = std::make_unique<Session>();
    m_session->SetWorkingFolder(m_workingFolder);
    m_session->PowerPointAvailable = true;
    m_enginesMade = 0;
    // The engine is handed over and destroyed by the job, so it reports the path it opened into
    // m_converted, which outlives it. That value is kept from row to row and means something only
    // together with an m_enginesMade of 1.
    m_session->SetOfficeEngineMaker([this] {
        ++m_enginesMade;
        auto engine = std::make_unique<ScriptedOfficeEngine>();
        engine->openedPathElsewhere = &m_converted;
        return engine;
    });
    m_chooser = ScriptedChooser();
    m_ctrl = false;
}

void AddImagesCommandTest::cleanup()
{
    m_session.reset();
    RemoveWorkingFolder(m_workingFolder);
}

// Makes the photo on first use and returns the same file after that, whatever size is asked for
// then. A test that depends on the size therefore needs names no earlier test has made at another
// size, as dropOnTheStrip has with A.bmp, b.jpg and c.JPEG.
QString AddImagesCommandTest::Photo(const QString& name, QSize size)
{
    const QString path = m_dir.filePath(QStringLiteral("photos/") + name);
    QDir().mkpath(QFileInfo(path).path());
    if (!QFile::exists(path)) {
        const QImage picture = DetailedPicture(size.width(), size.height());
        // The format is named outright from the suffix in lower case: A.bmp is written as BMP,
        // c.JPEG and b.jpg as JPEG.
        const QByteArray format = QFileInfo(name).suffix().toLower() == QStringLiteral("bmp") ? "BMP" : "JPEG";
        picture.save(path, format.constData());
    }
    return path;
}

// Shows the window first and fills it afterwards, because starting up leaves the session Empty.
// For Start::Empty the images and selected arguments are ignored, so the rows can pass 5 there as
// well. A selected of -1 skips the selection step.
std::unique_ptr<MainDialog> AddImagesCommandTest::MakeWindow(Start start, int images, int selected)
{
    auto window = std::make_unique<MainDialog>(*m_session, MainDialog::Services{&m_chooser, [this] { return m_ctrl; }});
    window->show();
    if (start != Start::Empty) {
        // A presentation as opening or converting leaves it.
        ImageFixtures::FillPresentation(m_session->Document(), m_workingFolder, images);
        m_session->PresentationPath = m_dir.filePath(QStringLiteral("Talk/Talk.plf"));
        const AppState state = start == Start::Saved ? AppState::Saved : AppState::Unsaved;
        // Put changes the session alone and CommandState the window's commands, so both are needed
        // to make the two agree.
        TestSessionState::Put(*m_session, state);
        window->CommandState(state);
        window->Thumbnails().ReloadThumbnails(0);
        if (selected >= 0)
            window->Controller().SelectImage(selected);
    }
    return window;
}

// Sends the enter and drop events straight to the strip's drop target, with no real drag. Ctrl
// travels in the events' modifiers; m_ctrl stays false, so a Ctrl drop that lands before the
// selection shows that the event is what counts.
void AddImagesCommandTest::Drop(MainDialog& window, const QList<QUrl>& urls, bool ctrl)
{
    QMimeData data;
    data.setUrls(urls);
    const Qt::KeyboardModifiers modifiers = ctrl ? Qt::ControlModifier : Qt::NoModifier;
    const QPointF centre = QRectF(window.DropTarget()->rect()).center();
    QDragEnterEvent enter(centre.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(window.DropTarget(), &enter);
    // A failed check returns from this helper alone: the drop is not sent and the row is marked
    // failed, but the calling test carries on.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(window.DropTarget(), &drop);
}

// Tells old from new by the file name. Images set up beforehand must start with "img-" and added
// ones must not, or the letters come out wrong.
QString AddImagesCommandTest::Layout() const
{
    QString layout;
    for (const ImageEntry& entry : m_session->Document().Entries())
        layout += entry.FileName.startsWith(QStringLiteral("img-")) ? u'o' : u'n';
    return layout;
}

void AddImagesCommandTest::commandPutsImagesWhereThePointerIs_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("selected");   // of five images; -1: none
    QTest::addColumn<bool>("ctrl");      // held when the choice is confirmed
    QTest::addColumn<QString>("layout");
    // Always the last added image, which is the insertion point plus 2 for three photos.
    QTest::addColumn<int>("selectedAfter");
    QTest::addColumn<int>("state");

    const int saved = int(Start::Saved);
    const int modified = int(AppState::Modified);
    // With image 1 selected the photos start at index 2 and end at 4. With Ctrl, in the next row,
    // they start at 1 and end at 3.
    QTest::newRow("after the second") << saved << 1 << false << "oonnnooo" << 4 << modified;
    QTest::newRow("Ctrl: before the second") << saved << 1 << true << "onnnoooo" << 3 << modified;
    QTest::newRow("Ctrl on the first: before it") << saved << 0 << true << "nnnooooo" << 2 << modified;
    QTest::newRow("after the last") << saved << 4 << false << "ooooonnn" << 7 << modified;
    QTest::newRow("nothing selected: at the end, the last one selected")
        << saved << -1 << false << "ooooonnn" << 7 << modified;
    QTest::newRow("nothing selected, Ctrl") << saved << -1 << true << "ooooonnn" << 7 << modified;
    // A Saved presentation turns Modified, but an Unsaved one keeps its state. Inserting after
    // image 2 puts the photos at 3 to 5.
    QTest::newRow("an unsaved presentation stays unsaved")
        << int(Start::Unsaved) << 2 << false << "ooonnnoo" << 5 << int(AppState::Unsaved);
    QTest::newRow("the empty window: a new presentation")
        << int(Start::Empty) << -1 << false << "nnn" << 2 << int(AppState::Unsaved);
}

void AddImagesCommandTest::commandPutsImagesWhereThePointerIs()
{
    QFETCH(int, start);
    QFETCH(int, selected);
    QFETCH(bool, ctrl);
    QFETCH(QString, layout);
    QFETCH(int, selectedAfter);
    QFETCH(int, state);

    // Made before the window, so messages from its start-up would be caught too.
    TestMessageSink sink(*m_session);
    auto window = MakeWindow(Start(start), 5, selected);
    const QString title = window->windowTitle();
    const QList<ImageEntry> original = m_session->Document().Entries();
    m_ctrl = ctrl;
    // Chosen out of name order. Layout cannot tell one added photo from another, so the order
    // among them is left to dropOnTheStrip, which compares sizes.
    m_chooser.answers = {{Photo(QStringLiteral("c.jpg")), Photo(QStringLiteral("a.jpg")), Photo(QStringLiteral("b.bmp"))}};
    window->RunCommand(CommandId::AddImages);

    QVERIFY(sink.numbers().isEmpty());
    QCOMPARE(Layout(), layout);
    QCOMPARE(int(m_session->State()), state);
    QCOMPARE(window->Thumbnails().FirstSelectedThumbnail(), selectedAfter);
    QCOMPARE(window->ThumbnailList()->Count(), int(layout.size()));
    // The counter is one-based: index 4 of eight images reads "( 5 / 8 )".
    QCOMPARE(window->Counter()->text(),
             QStringLiteral("( %1 / %2 )").arg(selectedAfter + 1).arg(layout.size()));
    QVERIFY(window->SaveButton()->isEnabled());
    QVERIFY(window->isVisible());
    // The moves follow the selection the addition made.
    QCOMPARE(window->MenuAction(CommandId::MoveEarlier)->isEnabled(), selectedAfter != 0);
    // With index 7 of eight selected there is nothing later to move to, so the command is off; at
    // index 4 both moves are on.
    QCOMPARE(window->MenuAction(CommandId::MoveLater)->isEnabled(), selectedAfter != layout.size() - 1);
    if (Start(start) == Start::Empty) {
        // A new presentation in the working folder, with nothing to undo.
        const QString name = TextTable::BuiltIn()->Text(176) + QStringLiteral(".plf");
        // No place has been chosen for the new presentation yet, so its path points into the
        // working folder and the file is already there.
        QCOMPARE(m_session->PresentationPath, m_workingFolder + u'/' + name);
        QVERIFY(QFile::exists(m_session->PresentationPath));
        QVERIFY(window->windowTitle().contains(QStringLiteral("[ ") + name + QStringLiteral(" ]")));
        QVERIFY(!m_session->Document().CanUndo());
        QVERIFY(!window->EmptyPicture()->isVisible());
    } else {
        QCOMPARE(window->windowTitle(), title);
        QVERIFY(m_session->Document().CanUndo());
        // The snapshot is the list from before the addition, the five original images.
        QCOMPARE(m_session->Document().UndoSnapshot().size(), 5);
        QVERIFY(window->MenuAction(CommandId::Undo)->isEnabled());
        // One undo takes the whole addition back.
        window->RunCommand(CommandId::Undo);
        QVERIFY(sink.numbers().isEmpty());
        QCOMPARE(m_session->Document().Entries(), original);
        // Taking the addition back uses up the one undo step.
        QVERIFY(!m_session->Document().CanUndo());
    }
}

// Cancels both file dialogs and compares the requests the chooser recorded, in the order the
// commands were run.
void AddImagesCommandTest::fileDialogsOfferOurKinds()
{
    TestMessageSink sink(*m_session);
    auto window = MakeWindow(Start::Empty, 0, -1);
    // Cancelled: nothing happens.
    m_chooser.answers = {{}, {}};
    window->RunCommand(CommandId::AddImages);
    window->RunCommand(CommandId::Convert);
    QCOMPARE(m_chooser.asked.size(), 2);
    const FileChooserRequest images = m_chooser.asked.at(0);
    QCOMPARE(images.filter, TextTable::BuiltIn()->Text(125));
    // The first filter offers every image the program takes, from the program's one list.
    QStringList patterns;
    for (const QString& extension : ImageExtensions())
        patterns.append(QLatin1Char('*') + extension);
    // The filter has the form "label|pattern;pattern". Section 1 holds the patterns, compared one
    // by one and in order, and section 0 the label, which repeats them inside text 1240.
    QCOMPARE(images.allKindsFilter.section(u'|', 1, 1).split(u';'), patterns);
    QCOMPARE(images.allKindsFilter.section(u'|', 0, 0), FormatMessageText(TextTable::BuiltIn()->Text(1240), {patterns.join(u';')}));
    QCOMPARE(images.title, TextTable::BuiltIn()->Text(186));
    QVERIFY(images.multiple);
    const FileChooserRequest decks = m_chooser.asked.at(1);
    QCOMPARE(decks.filter, TextTable::BuiltIn()->Text(153));
    // QtNameFilters turns the same form into Qt's own, with the patterns separated by spaces in
    // brackets after the label.
    QCOMPARE(QtNameFilters(decks.allKindsFilter),
             QStringList{QStringLiteral("すべてのスライドファイル（*.ppt;*.pptx;*.odp;*.pdf） (*.ppt *.pptx *.odp *.pdf)")});
    QVERIFY(sink.numbers().isEmpty());
    QCOMPARE(m_session->State(), AppState::Empty);
    QCOMPARE(m_enginesMade, 0);
}

void AddImagesCommandTest::commandRefusesAFullPresentation()
{
    TestMessageSink sink(*m_session);
    auto window = MakeWindow(Start::Saved, 0, -1);
    // Plain entries put straight into the document, with no image files behind them, are enough to
    // reach the limit.
    for (int i = 0; i < MaxImages; ++i)
        m_session->Document().AppendPlain(QStringLiteral("img-%1.jpg").arg(i), 0, 0);
    window->RunCommand(CommandId::AddImages);
    QCOMPARE(sink.numbers(), QList<int>{177});
    // The refusal comes before the file dialog, so the user is not made to choose files in vain.
    QVERIFY(m_chooser.asked.isEmpty());
    QCOMPARE(m_session->Document().Count(), MaxImages);
}

void AddImagesCommandTest::dropOnTheStrip_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<QStringList>("names");   // dropped, in the drop's order
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QList<QSize>>("sizes");   // of the added images, in the presentation's order
    QTest::addColumn<QString>("converted");   // the deck converted, if any
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("messages");

    const int empty = int(Start::Empty);
    const int saved = int(Start::Saved);
    // Dropped in the order b, A, c, while the finished order is A, b, c, so a result left in drop
    // order would fail.
    const QStringList images{QStringLiteral("b.jpg"), QStringLiteral("A.bmp"), QStringLiteral("c.JPEG")};
    // The photos are told apart by their finished sizes: A 1024 x 512, b 1024 x 341, c 768 x 768.
    const QList<QSize> inNameOrder{QSize(1024, 512), QSize(1024, 341), QSize(768, 768)};
    QTest::newRow("images on the empty window: a new presentation in name order")
        << empty << -1 << false << images + QStringList{QStringLiteral("notes.txt")} << "nnn" << inNameOrder
        << QString() << int(AppState::Unsaved) << QStringList();
    // Here z.ppt is dropped first but d.pptx comes first by name. In rows that convert a deck the
    // layout and sizes columns are not compared, as the test returns after its own checks of the
    // deck.
    QTest::newRow("decks and images on the empty window: the first deck by name is converted, the rest named")
        << empty << -1 << false << QStringList{QStringLiteral("z.ppt")} + images + QStringList{QStringLiteral("d.pptx")}
        << "nnn" << QList<QSize>{} << "d.pptx" << int(AppState::Unsaved)
        << QStringList{Text(1262, QStringLiteral("d.pptx"))};
    QTest::newRow("one deck alone on the empty window: converted without a word")
        << empty << -1 << false << QStringList{QStringLiteral("d.pptx"), QStringLiteral("notes.txt")} << "nnn"
        << QList<QSize>{} << "d.pptx" << int(AppState::Unsaved) << QStringList();
    QTest::newRow("a deck and images on an open presentation: the images are added, the deck is told")
        << saved << -1 << false << QStringList{QStringLiteral("z.ppt")} + images << "ooooonnn" << inNameOrder
        << QString() << int(AppState::Modified) << QStringList{Text(1261, QStringLiteral("z.ppt"))};
    // With a presentation open the deck is not converted, so the state stays Saved and no engine
    // is made.
    QTest::newRow("a deck alone on an open presentation: nothing changes but it is told")
        << saved << -1 << false << QStringList{QStringLiteral("z.ppt")} << "ooooo" << QList<QSize>{} << QString()
        << int(AppState::Saved) << QStringList{Text(1261, QStringLiteral("z.ppt"))};
    QTest::newRow("Ctrl held: before the selected image")
        << saved << 2 << true << images << "oonnnooo" << inNameOrder << QString() << int(AppState::Modified)
        << QStringList();
    QTest::newRow("only a file of another kind: nothing but the focus")
        << empty << -1 << false << QStringList{QStringLiteral("notes.txt"), QStringLiteral("clip.mp4")} << ""
        << QList<QSize>{} << QString() << int(AppState::Empty) << QStringList();
}

void AddImagesCommandTest::dropOnTheStrip()
{
    QFETCH(int, start);
    QFETCH(int, selected);
    QFETCH(bool, ctrl);
    QFETCH(QStringList, names);
    QFETCH(QString, layout);
    QFETCH(QList<QSize>, sizes);
    QFETCH(QString, converted);
    QFETCH(int, state);
    QFETCH(QStringList, messages);

    TestMessageSink sink(*m_session);
    // Keeps whatever reads the default locale from varying with the machine's settings.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto window = MakeWindow(Start(start), 5, selected);
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // Focus starts away from the strip, so finding it on the thumbnail list afterwards shows that
    // the drop moved it, even in rows that add nothing.
    window->SaveButton()->setFocus();
    // Finished photos fill a 1024 x 768 frame with their proportions kept. A grows by 1024/200 =
    // 5.12 to 1024 x 512, b by 1024/300 to 1024 x 341, and c is held by the height, 768/100 =
    // 7.68, to 768 x 768.
    const QMap<QString, QSize> photoSizes{{QStringLiteral("A.bmp"), QSize(200, 100)},
                                          {QStringLiteral("b.jpg"), QSize(300, 100)},
                                          {QStringLiteral("c.JPEG"), QSize(100, 100)}};
    // A web address leads every drop. It is no local file, and no row expects an image or a
    // message from it.
    QList<QUrl> urls{QUrl(QStringLiteral("https://example.org/d.jpg"))};
    for (const QString& name : names) {
        const QString path = photoSizes.contains(name) ? Photo(name, photoSizes.value(name))
                                                       : m_dir.filePath(QStringLiteral("photos/") + name);
        // Decks and other files all get the same plain bytes, so what tells them apart is the
        // name. The scripted engine needs no real deck.
        if (!QFile::exists(path))
            QVERIFY(WriteBytes(path, QByteArray("a file of its own kind")));
        urls << QUrl::fromLocalFile(path);
    }
    Drop(*window, urls, ctrl);

    QCOMPARE(Told(sink), messages);
    QCOMPARE(int(m_session->State()), state);
    QVERIFY(window->isVisible());
    QCOMPARE(window->focusWidget(), static_cast<QWidget*>(window->ThumbnailList()));
    if (!converted.isEmpty()) {
        QCOMPARE(m_converted, m_dir.filePath(QStringLiteral("photos/") + converted));
        // Even with two decks dropped, one engine is made, for the first by name.
        QCOMPARE(m_enginesMade, 1);
        QCOMPARE(m_session->Document().Entry(0).FileName, QStringLiteral("PPTConvD-001.jpg"));
        QCOMPARE(m_session->Document().Count(), 3);
        // Its presentation file waits in the working folder under the deck's name.
        QVERIFY(QFile::exists(m_workingFolder + QStringLiteral("/d.plf")));
        // The path already names the place beside the deck, although the file checked above is in
        // the working folder.
        QCOMPARE(m_session->PresentationPath, m_dir.filePath(QStringLiteral("photos/d.plf")));
        // A conversion selects its first image, unlike an addition, which selects the last one
        // added.
        QCOMPARE(window->Thumbnails().FirstSelectedThumbnail(), 0);
        return;
    }
    QCOMPARE(m_enginesMade, 0);
    QCOMPARE(Layout(), layout);
    QList<QSize> added;
    for (const ImageEntry& entry : m_session->Document().Entries()) {
        // Reads the finished files in the document's order, so one comparison covers both their
        // scaling and their order.
        if (!entry.FileName.startsWith(QStringLiteral("img-")))
            added << QImage(m_workingFolder + u'/' + entry.FileName).size();
    }
    QCOMPARE(added, sizes);
    // For "oonnnooo" this is 4. For "ooooo" there is no 'n' and lastIndexOf gives -1, which is
    // also the value for no selection.
    if (!layout.isEmpty())
        QCOMPARE(window->Thumbnails().FirstSelectedThumbnail(), int(layout.lastIndexOf(u'n')));
    else
        QVERIFY(window->EmptyPicture()->isVisible());
}

void AddImagesCommandTest::dropPastFiveHundredChangesNothing()
{
    TestMessageSink sink(*m_session);
    auto window = MakeWindow(Start::Saved, 0, -1);
    // Two places are left and three photos are dropped, one too many. The whole drop is refused
    // instead of being cut to fit, with no undo step and no change of state.
    for (int i = 0; i < MaxImages - 2; ++i)
        m_session->Document().AppendPlain(QStringLiteral("img-%1.jpg").arg(i), 0, 0);
    const QList<ImageEntry> before = m_session->Document().Entries();
    Drop(*window, {QUrl::fromLocalFile(Photo(QStringLiteral("a.jpg"))), QUrl::fromLocalFile(Photo(QStringLiteral("b.jpg"))),
                   QUrl::fromLocalFile(Photo(QStringLiteral("c.jpg")))},
         false);
    QCOMPARE(sink.numbers(), QList<int>{177});
    QCOMPARE(m_session->Document().Entries(), before);
    QCOMPARE(m_session->State(), AppState::Saved);
    QVERIFY(!m_session->Document().CanUndo());
}

void AddImagesCommandTest::fullWorkingFolderKeepsThePresentation_data()
{
    QTest::addColumn<int>("start");
    QTest::newRow("a presentation open: it stays as it was") << int(Start::Saved);
    QTest::newRow("the empty window: the program ends") << int(Start::Empty);
}

void AddImagesCommandTest::fullWorkingFolderKeepsThePresentation()
{
    QFETCH(int, start);
    if (::geteuid() != 0)
        QSKIP("needs root to mount a small file system");
    // Room for the presentation and about two finished photos of noise.
    ScopedTmpfs medium("size=2m");
    QVERIFY(medium.Mounted());
    // The folder init made has to go now: the next call overwrites m_workingFolder, and cleanup
    // removes just the folder named there.
    RemoveWorkingFolder(m_workingFolder);
    QVERIFY(CreateWorkingFolderIn(Messenger(), medium.Path(), m_dir.filePath(QStringLiteral("fallback")), &m_workingFolder));
    // The folder must really be on the small file system; in the fallback place there would be
    // room for all the photos and nothing would fail.
    QVERIFY(m_workingFolder.startsWith(medium.Path()));
    m_session->SetWorkingFolder(m_workingFolder);

    QStringList photos;
    // Noise compresses badly, so the finished photos stay large and the eight cannot all fit. The
    // sources are written to m_dir and take no room on the small medium.
    for (int i = 1; i <= 8; ++i) {
        photos << m_dir.filePath(QStringLiteral("noise%1.jpg").arg(i));
        QVERIFY(NoisePicture(QSize(1024, 768), quint32(i)).save(photos.last(), "JPEG", 95));
    }

    TestMessageSink sink(*m_session);
    auto window = MakeWindow(Start(start), 3, 1);
    if (Start(start) == Start::Saved) {
        // An earlier edit that undo must still take back afterwards.
        m_session->Document().Move(0, 2);
        TestSessionState::Put(*m_session, AppState::Modified);
        window->CommandState(AppState::Modified);
    }
    // Everything the failed addition must leave alone is noted here, after the earlier edit, so
    // the snapshot is the one that edit made.
    const QList<ImageEntry> before = m_session->Document().Entries();
    const QList<ImageEntry> snapshot = m_session->Document().UndoSnapshot();
    const AppState stateBefore = m_session->State();
    const auto imageFiles = [this] {
        // Temporary files are listed too, so a half-written photo left behind would show up in the
        // comparison.
        const QStringList names = QDir(m_workingFolder).entryList({QStringLiteral("*.jpg"), QStringLiteral("*.tmp")}, QDir::Files);
        return QSet<QString>(names.begin(), names.end());
    };
    const QSet<QString> filesBefore = imageFiles();
    m_chooser.answers = {photos};
    window->RunCommand(CommandId::AddImages);

    // The photo whose conversion ran out of room is named.
    const QStringList told = Told(sink);
    // Which photo hits the limit depends on the finished sizes, so any of the eight names will do.
    // Just the start of the text is compared, as more may follow it.
    QVERIFY(std::any_of(told.begin(), told.end(), [&photos](const QString& text) {
        return std::any_of(photos.begin(), photos.end(), [&text](const QString& photo) {
            return text.startsWith(Text(1260, QFileInfo(photo).fileName()));
        });
    }));
    QCOMPARE(imageFiles(), filesBefore);
    QCOMPARE(m_session->Document().Entries(), before);
    if (Start(start) == Start::Empty) {
        QCOMPARE(m_session->State(), AppState::Empty);
        // The close arrives through the event loop, so the check waits for it.
        QTRY_VERIFY(!window->isVisible());
        return;
    }
    QCOMPARE(m_session->Document().UndoSnapshot(), snapshot);
    QVERIFY(m_session->Document().CanUndo());
    QCOMPARE(m_session->State(), stateBefore);
    // The selection from before the attempt is still there: index 1 of three, shown as "( 2 / 3
    // )".
    QCOMPARE(window->Thumbnails().FirstSelectedThumbnail(), 1);
    QCOMPARE(window->Counter()->text(), QStringLiteral("( 2 / 3 )"));
    QVERIFY(window->MenuAction(CommandId::AddImages)->isEnabled());
    // The window stays: no close is on its way.
    QCoreApplication::processEvents();
    QVERIFY(window->isVisible());
}

KV_TEST_MAIN(AddImagesCommandTest, QApplication)
#include "AddImagesCommandTest.moc"
