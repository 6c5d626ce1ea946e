/*
 * Plays strings of next and previous moves on a SlideShowSequence and checks the image index after
 * each one. A data row gives the image count, the repeat setting, the moves and the expected
 * indices, which count from 0, with -1 for no image.
 */
#include "TestEnvironment.h"
#include "document/SlideShowSequence.h"

#include <QTest>

class SlideShowSequenceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void steps_data();
    void steps();
};

void SlideShowSequenceTest::steps_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<QString>("moves");       // n next, p previous
    QTest::addColumn<QList<int>>("visited");  // the image after each move

    QTest::newRow("stops at the end") << 3 << false << "nnnn" << QList<int>{1, 2, 2, 2};
    QTest::newRow("wraps at the end") << 3 << true << "nnnn" << QList<int>{1, 2, 0, 1};
    QTest::newRow("stops at the start") << 3 << false << "pnp" << QList<int>{0, 1, 0};
    QTest::newRow("wraps at the start") << 3 << true << "ppn" << QList<int>{2, 1, 2};
    QTest::newRow("one image, repeat") << 1 << true << "npn" << QList<int>{0, 0, 0};
    QTest::newRow("no images") << 0 << true << "np" << QList<int>{-1, -1};
}

void SlideShowSequenceTest::steps()
{
    QFETCH(int, count);
    QFETCH(bool, repeat);
    QFETCH(QString, moves);
    QFETCH(QList<int>, visited);

    SlideShowSequence sequence(count, repeat);
    QCOMPARE(sequence.Current(), count > 0 ? 0 : -1);
    QList<int> seen;
    for (const QChar move : moves) {
        const int before = sequence.Current();
        const bool moved = move == QLatin1Char('n') ? sequence.Next() : sequence.Previous();
        // The return value must agree with a real change of index: one image with repeat on stays
        // at 0, so the move has to return false.
        QCOMPARE(moved, sequence.Current() != before);
        seen.append(sequence.Current());
    }
    QCOMPARE(seen, visited);
    // The show has a next image exactly when Next would move.
    SlideShowSequence probe = sequence;
    // Next may move its object and the two arguments have no fixed order of evaluation, hence the
    // copy.
    QCOMPARE(sequence.HasNext(), probe.Next());
}

KV_TEST_MAIN(SlideShowSequenceTest, QCoreApplication)
#include "SlideShowSequenceTest.moc"
