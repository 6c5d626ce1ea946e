/*
 * A single table drives ChooseDropOutcome, which gets the window's state, whether an office
 * program is present, and the dropped files sorted into decks, presentations and images. Each row
 * states the one action expected and the full list of notices. The paths are plain strings, and
 * the test creates no files for them.
 */
#include "TestEnvironment.h"
#include "session/DropOutcome.h"

#include <QTest>

// What a drop (or files handed over from the command line or a later copy) does, and what the
// user is told about the decks it does not convert.
class DropOutcomeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void choosesAndTells_data();
    void choosesAndTells();
};

void DropOutcomeTest::choosesAndTells_data()
{
    // State and action travel as int and are cast where needed, so a mismatch is printed as a
    // number.
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("office");
    QTest::addColumn<QStringList>("decks");
    QTest::addColumn<QStringList>("presentations");
    QTest::addColumn<QStringList>("images");
    QTest::addColumn<int>("action");
    QTest::addColumn<JobMessages>("notices");

    using Action = DropOutcome::Action;
    const QStringList none;
    const QStringList talk{QStringLiteral("/home/u/Talk.pptx")};
    const QStringList twoDecks{QStringLiteral("/home/u/Talk.pptx"), QStringLiteral("/home/u/Zoo.odp")};
    const QStringList photo{QStringLiteral("/home/u/a.jpg")};
    const QStringList stored{QStringLiteral("/media/s/Talk/Talk.plf")};
    // Notices carry the file name without its folder: /home/u/Talk.pptx is told as Talk.pptx.
    const JobMessage notIntoOpen{1261, {QStringLiteral("Talk.pptx")}};
    const JobMessage onlyFirst{1262, {QStringLiteral("Talk.pptx")}};
    const JobMessage noOffice{1263, {QStringLiteral("Talk.pptx")}};

    QTest::newRow("one deck, empty window") << int(AppState::Empty) << true << talk << none << none
                                            << int(Action::ConvertDeck) << JobMessages{};
    // The notice names Talk.pptx, the deck that is converted, and not Zoo.odp, which is left out.
    QTest::newRow("two decks, empty window: the others are left out, said once")
        << int(AppState::Empty) << true << twoDecks << none << none << int(Action::ConvertDeck) << JobMessages{onlyFirst};
    // A photo left out beside a deck raises the same notice as a second deck.
    QTest::newRow("a deck and a photo, empty window")
        << int(AppState::Empty) << true << talk << none << photo << int(Action::ConvertDeck) << JobMessages{onlyFirst};
    // The action is AddImages even with no image to add; all the user sees of the drop is the
    // notice.
    QTest::newRow("a deck on a saved presentation") << int(AppState::Saved) << true << talk << none << none
                                                    << int(Action::AddImages) << JobMessages{notIntoOpen};
    // Two refused decks still give one notice, with the first deck's name.
    QTest::newRow("decks and a photo on a modified presentation: the photo goes in")
        << int(AppState::Modified) << true << twoDecks << none << photo << int(Action::AddImages)
        << JobMessages{notIntoOpen};
    // The open presentation is the reason given, not the missing office program: 1261 comes before
    // 1263.
    QTest::newRow("a deck on an unsaved presentation without office")
        << int(AppState::Unsaved) << false << talk << none << none << int(Action::AddImages) << JobMessages{notIntoOpen};
    // Without office the deck cannot be converted, so the drop falls back to its photo and the
    // notice explains the deck.
    QTest::newRow("a deck on the empty window without office")
        << int(AppState::Empty) << false << talk << none << photo << int(Action::AddImages) << JobMessages{noOffice};
    // A presentation outranks the decks and images beside it, and they are dropped without notice
    // 1261.
    QTest::newRow("a stored presentation's folder: its own files go without a word")
        << int(AppState::Saved) << true << talk << stored << photo << int(Action::OpenPresentation) << JobMessages{};
    QTest::newRow("photos only") << int(AppState::Saved) << true << none << none << photo << int(Action::AddImages)
                                 << JobMessages{};
    // The same deck and photo on an empty window would be converted with a notice; a running job
    // suppresses both.
    QTest::newRow("during a job: nothing is done, nothing said")
        << int(AppState::Converting) << true << talk << none << photo << int(Action::FocusOnly) << JobMessages{};
}

void DropOutcomeTest::choosesAndTells()
{
    QFETCH(int, state);
    QFETCH(bool, office);
    QFETCH(QStringList, decks);
    QFETCH(QStringList, presentations);
    QFETCH(QStringList, images);
    QFETCH(int, action);
    QFETCH(JobMessages, notices);

    const DropOutcome outcome = ChooseDropOutcome(AppState(state), office, decks, presentations, images);
    QCOMPARE(int(outcome.action), action);
    // Compares the whole list, so number, arguments, order and any surplus notice count.
    QCOMPARE(outcome.notices, notices);
}

KV_TEST_MAIN(DropOutcomeTest, QCoreApplication)
#include "DropOutcomeTest.moc"
