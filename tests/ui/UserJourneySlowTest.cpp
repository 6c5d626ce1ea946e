#include "FakeXdgMime.h"
#include "ImageFixtures.h"
#include "ImageTestTools.h"
#include "ScopedTmpfs.h"
#include "ScriptedDialogs.h"
#include "ScriptedOfficeEngine.h"
#include "TestDecks.h"
#include "TestEnvironment.h"
#include "TestMessageSink.h"
#include "WhenModal.h"
#include "session/Session.h"
#include "app/TextTable.h"
#include "app/WorkingFolder.h"
#include "conversion/LibreOfficeEngine.h"
#include "document/PresentationFile.h"
#include "document/StoredPresentationCheck.h"
#include "ui/CIkThumb.h"
#include "ui/CommandIds.h"
#include "ui/DestinationDialog.h"
#include "ui/KVPlistSet.h"
#include "ui/MainDialog.h"
#include "ui/ThumbnailModel.h"
#include "ui/ThumbnailOperations.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace ImageTestTools;

// The destination is chosen from a script, or in the program's own browser while real is set.
class JourneyDestinations final : public DestinationChooser {
public:
    explicit JourneyDestinations(std::function<QString()> working) : m_real(std::move(working), m_messages) {}
    bool real = false;
    ScriptedDestinations scripted;

    bool Choose(QWidget* owner, const QString& title, QString* folder) override
    {
        return real ? m_real.Choose(owner, title, folder) : scripted.Choose(owner, title, folder);
    }

private:
    const Messenger m_messages;   // the real browser's, printed
    DestinationDialogChooser m_real;
};

// One person's afternoon with the window, start to end: a file that is no deck refused and the
// deck converted after it, help asked for on a computer without a browser, photos added after
// the selected slide, one deleted and brought back, one dragged to the front, the slide show
// set, a save onto a stick that fills up, a save onto one with room chosen in the program's own
// folder browser (Ctrl+Shift+S) and saved again with Ctrl+S, the stored presentation opened
// again and the window cleared. What is checked is what the person sees: the title, the
// counter, the thumbnails, which commands are offered, the files on the stick.
class UserJourneySlowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void journey();

private:
    // The presentation as letters: 's' a slide, 'p' a photo.
    QString Layout() const;
    void CheckStrip(int count, int selected);
    void CheckCommands(const char* step, bool convert, bool save, bool undo);
    QHash<QString, QByteArray> WorkingImages() const;
    QPoint CentreOf(int position) const;
    void PressOnWindow(const QKeySequence& keys);

    QTemporaryDir m_dir;
    QString m_working;
    QString m_deck;
    QStringList m_photos;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<MainDialog> m_window;
    ScriptedChooser m_chooser;
    ScriptedNames m_names;
    JourneyDestinations m_destinations{[this] { return m_working; }};
    QString m_notADeck;
    bool m_refuseNextDeck = false;   // the scripted office's answer to the file that is no deck
};

void UserJourneySlowTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(CreateWorkingFolderIn(Messenger(), m_dir.path(), m_dir.filePath(QStringLiteral("fallback")), &m_working));
    m_session = std::make_unique<Session>();
    m_session->SetWorkingFolder(m_working);
    m_session->PowerPointAvailable = true;

    // A deck of three slides with text, made and converted by the real office where there is
    // one; else a scripted office stands in for it and the rest of the afternoon is the same.
    using TestDecks::Slide;
    QString error;
    const bool office = !LibreOfficeEngine::FindProgram().isEmpty();
    if (office) {
        const QStringList made = TestDecks::MakeDecks(
            {{QStringLiteral("Quarterly"),
              TestDecks::FlatPresentation(25.4, 19.05, {Slide{{QStringLiteral("One")}}, Slide{{QStringLiteral("Two")}},
                                                        Slide{{QStringLiteral("Three")}}})}},
            QStringLiteral("pptx"), &error);
        QVERIFY2(made.size() == 1, qPrintable(error));
        m_deck = made.first();
        m_session->SetOfficeEngineMaker(
            [] { return std::make_unique<LibreOfficeEngine>(QString(), TestDecks::ProfileFolder()); });
    } else {
        qInfo("no office suite: a scripted office converts the deck");
        m_deck = m_dir.filePath(QStringLiteral("Quarterly.ppt"));
        QVERIFY(WriteBytes(m_deck, "a deck"));
        m_session->SetOfficeEngineMaker([this] {
            auto engine = std::make_unique<ScriptedOfficeEngine>();
            engine->noisySlides = {1, 2, 3};
            if (std::exchange(m_refuseNextDeck, false))
                engine->openStatus = OfficeStatus::NotAPresentation;
            return engine;
        });
    }
    // A file named like a deck that is none: a list of names saved with the wrong ending.
    m_notADeck = m_dir.filePath(QStringLiteral("Guests.pptx"));
    QVERIFY(WriteBytes(m_notADeck, "Anna\nBoris\nChiara\n"));
    for (const QString& name : {QStringLiteral("hills.jpg"), QStringLiteral("beach.jpg")}) {
        m_photos << m_dir.filePath(QStringLiteral("photos/") + name);
        QVERIFY(QDir().mkpath(QFileInfo(m_photos.last()).path()));
        QVERIFY(DetailedPicture(1600, 1200).save(m_photos.last(), "JPEG", 92));
    }

    MainDialog::Services services;
    services.chooser = &m_chooser;
    services.ctrlHeld = [] { return false; };
    services.nameAsker = &m_names;
    services.destinations = &m_destinations;
    m_window = std::make_unique<MainDialog>(*m_session, services);
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

QString UserJourneySlowTest::Layout() const
{
    QString layout;
    for (const ImageEntry& entry : m_session->Document().Entries())
        layout += entry.FileName.startsWith(QStringLiteral("PPTConvD-")) ? u's' : u'p';
    return layout;
}

// The strip shows count thumbnails, every one drawn, and the counter the selection.
void UserJourneySlowTest::CheckStrip(int count, int selected)
{
    CIkThumb* list = m_window->ThumbnailList();
    QCOMPARE(list->Count(), count);
    QTRY_VERIFY_WITH_TIMEOUT(!list->IsLoading(), 30000);
    for (int row = 0; row < count; ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        QCOMPARE(index.data(ThumbnailModel::StateRole).toInt(), int(ThumbnailModel::State::Ready));
        QVERIFY(!index.data(Qt::DecorationRole).value<QPixmap>().isNull());
    }
    QCOMPARE(m_window->Thumbnails().FirstSelectedThumbnail(), selected);
    QCOMPARE(m_window->Counter()->text(), QStringLiteral("( %1 / %2 )").arg(selected + 1).arg(count));
    QVERIFY(!m_window->EmptyPicture()->isVisible());
}

void UserJourneySlowTest::CheckCommands(const char* step, bool convert, bool save, bool undo)
{
    QVERIFY2(m_window->MenuAction(CommandId::Convert)->isEnabled() == convert, step);
    QVERIFY2(m_window->MenuAction(CommandId::SaveAs)->isEnabled() == save, step);
    QVERIFY2(m_window->SaveButton()->isEnabled() == save, step);
    QVERIFY2(m_window->MenuAction(CommandId::Undo)->isEnabled() == undo, step);
    QVERIFY2(m_window->MenuAction(CommandId::AddImages)->isEnabled(), step);
}

QHash<QString, QByteArray> UserJourneySlowTest::WorkingImages() const
{
    QHash<QString, QByteArray> images;
    for (const ImageEntry& entry : m_session->Document().Entries())
        images.insert(entry.FileName, ReadBytes(QDir(m_working).filePath(entry.FileName)));
    return images;
}

QPoint UserJourneySlowTest::CentreOf(int position) const
{
    CIkThumb* list = m_window->ThumbnailList();
    return list->visualRect(list->model()->index(position, 0)).center();
}

// As the person presses keys: on the window, which has come to the front again after the
// dialogs of the step before.
void UserJourneySlowTest::PressOnWindow(const QKeySequence& keys)
{
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTest::keySequence(m_window.get(), keys);
}

void UserJourneySlowTest::journey()
{
    TestMessageSink sink(*m_session);
    const QString program = TextTable::BuiltIn()->Text(102);
    CIkThumb* list = m_window->ThumbnailList();
    QWidget* viewport = list->viewport();

    // The empty window: nothing to save, a deck or photos to start with.
    QCOMPARE(m_window->windowTitle(), program);
    QCOMPARE(m_window->Counter()->text(), QString());
    QVERIFY(m_window->EmptyPicture()->isVisible());
    QVERIFY(m_window->EmptyHint()->isVisible());
    QCOMPARE(m_window->EmptyHint()->text(), TextTable::BuiltIn()->Text(1506));
    CheckCommands("empty window", true, false, false);

    // Convert a file that is no deck: the person is told, and the window is empty and ready
    // for the next one.
    m_refuseNextDeck = true;
    m_chooser.answers = {{m_notADeck}};
    m_window->RunCommand(CommandId::Convert);
    QCOMPARE(sink.numbers().size(), 1);
    QVERIFY2(QList<int>({188, 1330, 1122, 1000}).contains(sink.numbers().first()), qPrintable(sink.shown().first().text));
    sink.clear();
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_session->State(), AppState::Empty);
    QCOMPARE(m_window->windowTitle(), program);
    QVERIFY(m_window->EmptyPicture()->isVisible());
    CheckCommands("deck refused", true, false, false);

    // Convert the deck: three slides, the first selected, named after the deck.
    m_chooser.answers = {{m_deck}};
    m_window->RunCommand(CommandId::Convert);
    QCOMPARE(sink.numbers(), QList<int>());
    QCOMPARE(m_session->State(), AppState::Unsaved);
    QCOMPARE(Layout(), QStringLiteral("sss"));
    const QString deckTitle = QFileInfo(m_deck).completeBaseName() + QStringLiteral(".plf");
    QVERIFY2(m_window->windowTitle().contains(deckTitle), qPrintable(m_window->windowTitle()));
    CheckStrip(3, 0);
    CheckCommands("converted", false, true, false);
    QVERIFY(!m_window->MenuAction(CommandId::MoveEarlier)->isEnabled());
    QVERIFY(m_window->MenuAction(CommandId::MoveLater)->isEnabled());

    // F1 on a computer with no browser: the program says where the guide is.
    {
        const FakeXdgMime noBrowser("");
        PressOnWindow(QKeySequence(Qt::Key_F1));
    }
    QCOMPARE(sink.shown().size(), 1);
    QVERIFY2(sink.shown().first().text.contains(QStringLiteral("/index.html")), qPrintable(sink.shown().first().text));
    sink.clear();

    // Click the second slide and add two photos: they follow it, in name order, the last selected.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, CentreOf(1));
    QCOMPARE(m_window->Counter()->text(), QStringLiteral("( 2 / 3 )"));
    m_chooser.answers = {m_photos};
    m_window->RunCommand(CommandId::AddImages);
    QCOMPARE(sink.numbers(), QList<int>());
    QCOMPARE(Layout(), QStringLiteral("sspps"));
    QCOMPARE(m_session->State(), AppState::Unsaved);
    CheckStrip(5, 3);
    CheckCommands("photos added", false, true, true);
    const QString beach = m_session->Document().Entry(2).FileName;
    const QString hills = m_session->Document().Entry(3).FileName;
    QCOMPARE(QImage(QDir(m_working).filePath(beach)).size(), QSize(1024, 768));

    // Delete the selected photo, then take it back.
    m_window->RunCommand(CommandId::Delete);
    QCOMPARE(Layout(), QStringLiteral("ssps"));
    QCOMPARE(list->Count(), 4);
    QVERIFY(m_window->Counter()->text().endsWith(QStringLiteral(" / 4 )")));
    QVERIFY(m_window->MenuAction(CommandId::Undo)->isEnabled());
    m_window->RunCommand(CommandId::Undo);
    QCOMPARE(Layout(), QStringLiteral("sspps"));
    QCOMPARE(m_session->Document().Entry(3).FileName, hills);
    QCOMPARE(list->Count(), 5);

    // Drag the beach photo to the front of the strip.
    list->horizontalScrollBar()->setValue(0);
    const QPoint start = CentreOf(2);
    const QRect first = list->visualRect(list->model()->index(0, 0));
    const QPoint end(first.left() + 10, first.center().y());
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    QTest::mouseMove(viewport, start + QPoint(QApplication::startDragDistance() + 1, 0));
    QTest::mouseMove(viewport, end);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
    QCOMPARE(Layout(), QStringLiteral("pssps"));
    QCOMPARE(m_session->Document().Entry(0).FileName, beach);
    CheckStrip(5, 0);
    QVERIFY(!m_window->MenuAction(CommandId::MoveEarlier)->isEnabled());

    // Set the slide show: a new picture every minute, over and over, with a transition.
    WhenModal<KVPlistSet>([](KVPlistSet* dialog) {
        dialog->AutomaticButton()->click();
        dialog->IntervalList()->setCurrentIndex(3);
        dialog->RepeatOnButton()->click();
        dialog->EffectOnButton()->click();
        dialog->EffectList()->setCurrentIndex(8);
        dialog->OkButton()->click();
    });
    m_window->MenuAction(CommandId::PresentationSettings)->trigger();
    const SlideShowSettings settings = m_session->Document().Settings();
    QCOMPARE(int(settings.Interval), 60);
    QCOMPARE(int(settings.Repeat), 1);
    QCOMPARE(int(settings.Effect), 1537);
    QCOMPARE(m_session->State(), AppState::Unsaved);

    // Save as onto a stick that fills up: the person is told, and nothing is lost.
    const QList<ImageEntry> entries = m_session->Document().Entries();
    const QHash<QString, QByteArray> images = WorkingImages();
    const QString title = m_window->windowTitle();
    {
        ScopedTmpfs small("size=96k");
        if (small.Mounted()) {
            m_names.answers = {QStringLiteral("Talk")};
            m_destinations.scripted.answers = {small.Path()};
            m_window->RunCommand(CommandId::SaveAs);
            QCOMPARE(sink.numbers(), QList<int>{185});
            sink.clear();
            QCOMPARE(m_session->State(), AppState::Unsaved);
            QCOMPARE(m_window->windowTitle(), title);
            QCOMPARE(m_session->Document().Entries(), entries);
            QVERIFY(m_session->Document().Settings() == settings);
            QCOMPARE(WorkingImages(), images);
            QCOMPARE(QDir(small.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
            CheckCommands("full stick", false, true, true);
        } else {
            qInfo("not root: the full stick is left out");
        }
    }

    // Ctrl+Shift+S onto a stick with room, chosen in the program's own browser: it opens on the
    // person's documents folder (no medium is in), shown and selected; the stick's folder is
    // picked from there. The presentation is stored, fit to play.
    const QString stick = m_dir.filePath(QStringLiteral("stick"));
    QVERIFY(QDir().mkpath(stick));
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("home"))));
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("home/Documents"))));
    const QString startFolder = DestinationStartFolder(*TextTable::BuiltIn());
    QString startShown;
    bool startInSight = false;
    WhenModal<DestinationDialog>([&](DestinationDialog* dialog) {
        startShown = dialog->SelectedFolder();
        QTreeView* tree = dialog->Tree();
        startInSight = tree->currentIndex().isValid() && tree->selectionModel()->isSelected(tree->currentIndex())
                       && tree->isExpanded(tree->currentIndex().parent());
        dialog->SelectFolder(stick);
        dialog->OkButton()->click();
    });
    m_names.answers = {QStringLiteral("Talk")};
    m_destinations.real = true;
    PressOnWindow(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    m_destinations.real = false;
    qputenv("HOME", home);
    QCOMPARE(startShown, startFolder);
    if (startFolder == m_dir.filePath(QStringLiteral("home/Documents")))
        QVERIFY(startInSight);
    else
        qInfo("a removable medium is in: the browser started on %s", qPrintable(startFolder));
    QCOMPARE(sink.numbers(), QList<int>());
    QCOMPARE(m_session->State(), AppState::Saved);
    QCOMPARE(m_window->windowTitle(), program + QStringLiteral("  -  [ Talk.plf ]"));
    const QString stored = stick + QStringLiteral("/Talk");
    QCOMPARE(QDir(stored).entryList(QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("Talk-001.jpg"), QStringLiteral("Talk-002.jpg"), QStringLiteral("Talk-003.jpg"),
                          QStringLiteral("Talk-004.jpg"), QStringLiteral("Talk-005.jpg"), QStringLiteral("Talk.plf")}));
    QCOMPARE(ReadBytes(stored + QStringLiteral("/Talk-001.jpg")), images.value(beach));
    QCOMPARE(ReadBytes(stored + QStringLiteral("/Talk-004.jpg")), images.value(hills));
    const StoredCheck check = CheckStoredPresentation(stored);
    QCOMPARE(check.images, 5);
    QCOMPARE(check.problems.size(), 0);
    CheckCommands("stored", false, true, true);   // the drag can still be taken back

    // Ctrl+S stores it again where it is, asking nothing.
    const qsizetype asked = m_names.asked.size();
    PressOnWindow(QKeySequence(Qt::CTRL | Qt::Key_S));
    QCOMPARE(sink.numbers(), QList<int>());
    QCOMPARE(m_names.asked.size(), asked);
    QCOMPARE(m_session->State(), AppState::Saved);
    QCOMPARE(CheckStoredPresentation(stored).images, 5);

    // Open it again, as on another day: the same pictures in the same order, the same show.
    m_window->RunCommand(CommandId::Clear);
    QCOMPARE(m_session->State(), AppState::Empty);
    m_chooser.answers = {{stored + QStringLiteral("/Talk.plf")}};
    m_window->RunCommand(CommandId::Open);
    QCOMPARE(sink.numbers(), QList<int>());
    QCOMPARE(m_session->State(), AppState::Saved);
    QCOMPARE(m_window->windowTitle(), program + QStringLiteral("  -  [ Talk.plf ]"));
    QCOMPARE(m_session->Document().Count(), 5);
    QVERIFY(m_session->Document().Settings() == settings);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(ReadBytes(QDir(m_working).filePath(m_session->Document().Entry(i).FileName)),
                 images.value(entries.at(i).FileName));
    }
    CheckStrip(5, 0);

    // Clear: the empty window again; the stick keeps what was stored.
    m_window->RunCommand(CommandId::Clear);
    QCOMPARE(sink.numbers(), QList<int>());
    QCOMPARE(m_session->State(), AppState::Empty);
    QCOMPARE(m_window->windowTitle(), program);
    QCOMPARE(m_window->Counter()->text(), QString());
    QCOMPARE(list->Count(), 0);
    QVERIFY(m_window->EmptyPicture()->isVisible());
    CheckCommands("cleared", true, false, false);
    QCOMPARE(CheckStoredPresentation(stored).problems.size(), 0);
}

KV_TEST_MAIN(UserJourneySlowTest, QApplication)
#include "UserJourneySlowTest.moc"
