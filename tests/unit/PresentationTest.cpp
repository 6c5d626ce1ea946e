/*
 * Runs a Presentation through its setters, list edits and undo, and checks which arguments are
 * accepted, how the list reads afterwards and what the marker, the snapshot and CanUndo then say.
 * Most list tests start from Letters, make an edit and compare Names of the entries or of the
 * snapshot with a short string such as "acbd". Qt Test calls each _data slot before the slot of
 * the same name, which then runs once per row. Restore looks for image files on disk, so the tests
 * that expect it to succeed first create empty ones with Touch in a temporary folder.
 */
#include "TestEnvironment.h"
#include "TestMessageSink.h"
#include "document/Presentation.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// A presentation holding the images "a" .. the count-th letter, each with both bytes 0.
Presentation Letters(int count)
{
    // Built with AppendPlain because that leaves the marker and the snapshot alone: a later
    // snapshot or a set CanUndo can then only come from the edit under test.
    Presentation p;
    for (int i = 0; i < count; ++i)
        p.AppendPlain(QString(QChar(u'a' + i)), 0, 0);
    return p;
}

// Joins the names with nothing between them, which stays readable only while each name is one
// letter. The attribute bytes are not in the result, so a test that cares about them has to
// compare whole entries.
QString Names(const QList<ImageEntry>& entries)
{
    QString names;
    for (const ImageEntry& e : entries)
        names += e.FileName;
    return names;
}

// QVERIFY returns from the function it stands in, so a failed open marks the test as failed but
// the caller still runs on. The file stays empty; it only has to exist.
void Touch(const QString& folder, const QString& name)
{
    QFile f(folder + QLatin1Char('/') + name);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

using Setter = std::function<bool(Presentation&, qint64)>;
using Getter = std::function<int(const Presentation&)>;

} // namespace

// Lets the two function types be columns of a test table and be read back with QFETCH. The macro
// has to stand at global scope, hence after the unnamed namespace that holds the aliases.
Q_DECLARE_METATYPE(Setter)
Q_DECLARE_METATYPE(Getter)

class PresentationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void resetEmptiesEverything();
    void setters_data();
    void setters();
    void effectTable();
    void appendPlain_data();
    void appendPlain();
    void appendAndInsertCheckAttributes_data();
    void appendAndInsertCheckAttributes();
    void insertIndex_data();
    void insertIndex();
    void removeRange_data();
    void removeRange();
    void move_data();
    void move();
    void moveKeepsAttributeBytes();
    void listEditTakesOneSnapshot();
    void addRunTakesOneSnapshot();
    void operationInsideAnotherLeavesMarkerAlone();
    void plainAppendLeavesUndoAlone();
    void restore();
    void restoreSkipsMissingFiles();
    void restoreNeedsAnEdit();
};

// Gives the settings and the list values other than their starting ones first, and makes a move so
// that there is a snapshot to lose. Without this the checks after Reset would also pass on a Reset
// that did nothing.
void PresentationTest::resetEmptiesEverything()
{
    Presentation p = Letters(3);
    QVERIFY(p.SetInterval(10));
    QVERIFY(p.SetRepeat(1));
    QVERIFY(p.SetEffect(1537));
    QVERIFY(p.Move(0, 2));
    QVERIFY(p.CanUndo());
    QVERIFY(p.Reset());
    QCOMPARE(p.Count(), 0);
    QCOMPARE(p.Settings(), SlideShowSettings{});
    QCOMPARE(p.Marker(), UndoMarker::Nothing);
    QVERIFY(!p.CanUndo());
    QVERIFY(p.UndoSnapshot().isEmpty());
}

// Each row carries its setter and the getter of the field it writes, so one test body serves them
// all. The values are qint64 because several rows need numbers wider than the field, to show
// whether a setter narrows before or after it checks.
void PresentationTest::setters_data()
{
    QTest::addColumn<Setter>("set");
    QTest::addColumn<Getter>("get");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("stored");   // the field afterwards; it starts at 0

    const Setter interval = [](Presentation& p, qint64 v) { return p.SetInterval(v); };
    const Getter getInterval = [](const Presentation& p) { return int(p.Settings().Interval); };
    const Setter repeat = [](Presentation& p, qint64 v) { return p.SetRepeat(v); };
    const Getter getRepeat = [](const Presentation& p) { return int(p.Settings().Repeat); };
    const Setter end = [](Presentation& p, qint64 v) { return p.SetEnd(v); };
    const Getter getEnd = [](const Presentation& p) { return int(p.Settings().End); };
    const Setter size = [](Presentation& p, qint64 v) { return p.SetSize(v); };
    const Getter getSize = [](const Presentation& p) { return int(p.Settings().Size); };
    const Setter effect = [](Presentation& p, qint64 v) { return p.SetEffect(v); };
    const Setter effectIndex = [](Presentation& p, qint64 v) { return p.SetEffectByIndex(v); };
    const Getter getEffect = [](const Presentation& p) { return int(p.Settings().Effect); };

    for (int v : {0, 5, 10, 30, 60, 300})
        QTest::addRow("interval %d", v) << interval << getInterval << qint64(v) << true << v;
    QTest::newRow("interval 15") << interval << getInterval << qint64(15) << false << 0;
    QTest::newRow("interval 1") << interval << getInterval << qint64(1) << false << 0;
    // 65541 is 65536 + 5, so its low 16 bits are 5, an accepted interval. The next row reaches the
    // same 5 from below zero: -65531 is -65536 + 5. Both show that the value is narrowed first and
    // checked afterwards.
    QTest::newRow("interval 65541 is 5 in 16 bits") << interval << getInterval << qint64(65541) << true << 5;
    QTest::newRow("interval -65531 is 5 in 16 bits") << interval << getInterval << qint64(-65531) << true << 5;
    QTest::newRow("repeat 1") << repeat << getRepeat << qint64(1) << true << 1;
    QTest::newRow("repeat 2") << repeat << getRepeat << qint64(2) << false << 0;
    // 257 is 256 + 1, so the low byte is 1 and passes, while a plain 2 is refused.
    QTest::newRow("repeat 257 is 1 in 8 bits") << repeat << getRepeat << qint64(257) << true << 1;
    QTest::newRow("end 0") << end << getEnd << qint64(0) << true << 0;
    QTest::newRow("end 1") << end << getEnd << qint64(1) << false << 0;
    // The low byte of 256 is 0, the value that the row for end 0 shows to be accepted.
    QTest::newRow("end 256") << end << getEnd << qint64(256) << true << 0;
    QTest::newRow("size 1") << size << getSize << qint64(1) << false << 0;
    QTest::newRow("size 65536") << size << getSize << qint64(65536) << true << 0;
    QTest::newRow("effect 1283") << effect << getEffect << qint64(1283) << true << 1283;
    QTest::newRow("effect 1285") << effect << getEffect << qint64(1285) << false << 0;
    QTest::newRow("effect 0") << effect << getEffect << qint64(0) << true << 0;
    // Cut to 16 bits this sum would be 1283, a valid code. The refusal shows that SetEffect checks
    // the full value, unlike SetInterval, so the two must not be made to share one narrowing step.
    QTest::newRow("effect compared whole, not in 16 bits") << effect << getEffect
                                                          << qint64(65536 + 1283) << false << 0;
    // 9 is the last index of the effect table and 10 the first one past it.
    QTest::newRow("effect index 9") << effectIndex << getEffect << qint64(9) << true << 1537;
    QTest::newRow("effect index 10") << effectIndex << getEffect << qint64(10) << false << 0;
    // 257 becomes index 1 in 8 bits, and the code at index 1 is 1283. So the index is narrowed
    // before the lookup, while the code given to SetEffect is not.
    QTest::newRow("effect index 257 is 1 in 8 bits") << effectIndex << getEffect << qint64(257) << true << 1283;
}

void PresentationTest::setters()
{
    QFETCH(Setter, set);
    QFETCH(Getter, get);
    QFETCH(qint64, value);
    QFETCH(bool, accepted);
    QFETCH(int, stored);
    Presentation p;
    QCOMPARE(set(p, value), accepted);
    QCOMPARE(get(p), stored);
    // A refusal keeps a value set before.
    if (!accepted && p.SetInterval(30)) {
        set(p, value);
        // The condition has already stored 30. In the interval rows this shows that a refused
        // interval does not overwrite it; in the other rows, that a refused repeat, end, size or
        // effect does not spill into the interval.
        QCOMPARE(p.Settings().Interval, std::uint16_t(30));
    }
}

// Code and IndexOf have to be inverses of each other for every index. The array takes its length
// from EffectTable::Count: a shorter table would not compile with ten values, and a longer one
// would leave a second 0 at the end, for which IndexOf cannot give both positions.
void PresentationTest::effectTable()
{
    const int codes[EffectTable::Count] = {0, 1283, 1281, 1284, 1282, 2819, 2817, 2820, 2818, 1537};
    for (int i = 0; i < EffectTable::Count; ++i) {
        QCOMPARE(int(EffectTable::Code(i)), codes[i]);
        QCOMPARE(EffectTable::IndexOf(codes[i]), i);
        // Index 0 has text number 0; the others run on from 197, so index 1 gives 197 and index 9
        // gives 205.
        QCOMPARE(EffectTable::TextNumber(i), i == 0 ? 0 : 196 + i);
    }
    // A code outside the table gives -1, which cannot be mistaken for index 0, whose code is 0.
    QCOMPARE(EffectTable::IndexOf(1285), -1);
}

// Both attributes must be 0 after they are cut to 8 bits: 256 and 512 pass because their low byte
// is 0, while a 1 in either place refuses the image.
void PresentationTest::appendPlain_data()
{
    QTest::addColumn<qint64>("attribute1");
    QTest::addColumn<qint64>("attribute2");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("0 0") << qint64(0) << qint64(0) << true;
    QTest::newRow("0 1") << qint64(0) << qint64(1) << false;
    QTest::newRow("1 0") << qint64(1) << qint64(0) << false;
    QTest::newRow("256 0 is 0 in 8 bits") << qint64(256) << qint64(0) << true;
    QTest::newRow("0 512") << qint64(0) << qint64(512) << true;
}

void PresentationTest::appendPlain()
{
    QFETCH(qint64, attribute1);
    QFETCH(qint64, attribute2);
    QFETCH(bool, accepted);
    Presentation p;
    QCOMPARE(p.AppendPlain(QStringLiteral("x.jpg"), attribute1, attribute2), accepted);
    QCOMPARE(p.Count(), accepted ? 1 : 0);
    // The entry holds the narrowed bytes, so 256 is stored as 0. The extra parentheses keep the
    // commas inside the braces from being read as further macro arguments.
    if (accepted)
        QCOMPARE(p.Entry(0), (ImageEntry{QStringLiteral("x.jpg"), 0, 0}));
}

// The rows sit on both sides of each limit: the first byte may go up to 3 and the second up to 1.
// One byte too large is enough to refuse the entry.
void PresentationTest::appendAndInsertCheckAttributes_data()
{
    QTest::addColumn<int>("attribute1");
    QTest::addColumn<int>("attribute2");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("0 0") << 0 << 0 << true;
    QTest::newRow("3 1") << 3 << 1 << true;
    QTest::newRow("4 0") << 4 << 0 << false;
    QTest::newRow("0 2") << 0 << 2 << false;
    QTest::newRow("255 255") << 255 << 255 << false;
}

void PresentationTest::appendAndInsertCheckAttributes()
{
    QFETCH(int, attribute1);
    QFETCH(int, attribute2);
    QFETCH(bool, accepted);
    const ImageEntry entry{QStringLiteral("n.jpg"), std::uint8_t(attribute1), std::uint8_t(attribute2)};

    // Append and Insert each get a presentation of their own, so CanUndo tells about that one
    // call. A refused entry must leave the count as it was and take no snapshot. Index 0 is valid
    // in a list of one, so a refused Insert can only be due to the bytes.
    Presentation appended = Letters(1);
    QCOMPARE(appended.Append(entry, false), accepted);
    QCOMPARE(appended.Count(), accepted ? 2 : 1);
    QCOMPARE(appended.CanUndo(), accepted);
    if (accepted)
        QCOMPARE(appended.Entry(1), entry);

    Presentation inserted = Letters(1);
    QCOMPARE(inserted.Insert(0, entry, false), accepted);
    QCOMPARE(inserted.Count(), accepted ? 2 : 1);
    QCOMPARE(inserted.CanUndo(), accepted);
    if (accepted)
        QCOMPARE(inserted.Entry(0), entry);
}

// Insert takes an index from 0 to the count minus one. With three images 3 is refused although it
// would name a position, the end; a caller that wants the end has to use Append.
void PresentationTest::insertIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("names");
    QTest::newRow("first") << 0 << true << QStringLiteral("xabc");
    QTest::newRow("middle") << 1 << true << QStringLiteral("axbc");
    QTest::newRow("before the last") << 2 << true << QStringLiteral("abxc");
    QTest::newRow("at the end is an append") << 3 << false << QStringLiteral("abc");
    QTest::newRow("negative") << -1 << false << QStringLiteral("abc");
}

void PresentationTest::insertIndex()
{
    QFETCH(int, index);
    QFETCH(bool, accepted);
    QFETCH(QString, names);
    Presentation p = Letters(3);
    QCOMPARE(p.Insert(index, ImageEntry{QStringLiteral("x")}, false), accepted);
    QCOMPARE(Names(p.Entries()), names);
    QCOMPARE(p.Marker(), accepted ? UndoMarker::Available : UndoMarker::Nothing);
}

// Both ends belong to the range: 1 to 3 of abcde takes out b, c and d and leaves ae.
void PresentationTest::removeRange_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("names");
    QTest::newRow("one") << 1 << 1 << true << QStringLiteral("acde");
    QTest::newRow("a run") << 1 << 3 << true << QStringLiteral("ae");
    QTest::newRow("all") << 0 << 4 << true << QString();
    QTest::newRow("reversed") << 2 << 1 << false << QStringLiteral("abcde");
    QTest::newRow("no selection") << -1 << -1 << false << QStringLiteral("abcde");
    // A range that is only partly inside is refused as a whole, not cut down to the part that
    // exists, so e stays.
    QTest::newRow("past the end") << 4 << 5 << false << QStringLiteral("abcde");
}

void PresentationTest::removeRange()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(bool, accepted);
    QFETCH(QString, names);
    Presentation p = Letters(5);
    QCOMPARE(p.RemoveRange(first, last), accepted);
    QCOMPARE(Names(p.Entries()), names);
    // Holds for the row that removes all images too: an empty list can still be undone.
    QCOMPARE(p.CanUndo(), accepted);
}

// The second index is the place the image has after the move, not a gap between images counted
// before it. Moving 0 to 3 in abcde gives bcdae, where a stands at index 3.
void PresentationTest::move_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("names");
    QTest::newRow("first to last") << 0 << 4 << true << QStringLiteral("bcdea");
    QTest::newRow("last to first") << 4 << 0 << true << QStringLiteral("eabcd");
    QTest::newRow("one later") << 1 << 2 << true << QStringLiteral("acbde");
    QTest::newRow("one earlier") << 3 << 2 << true << QStringLiteral("abdce");
    QTest::newRow("later, not to the end") << 0 << 3 << true << QStringLiteral("bcdae");
    QTest::newRow("onto the last") << 3 << 4 << true << QStringLiteral("abced");
    // A move that changes nothing counts as refused. It leaves the marker alone, and so does not
    // offer an undo with no visible effect.
    QTest::newRow("same place") << 3 << 3 << false << QStringLiteral("abcde");
    QTest::newRow("before the first") << 0 << -1 << false << QStringLiteral("abcde");
    QTest::newRow("past the last") << 4 << 5 << false << QStringLiteral("abcde");
    QTest::newRow("no selection") << -1 << 0 << false << QStringLiteral("abcde");
}

void PresentationTest::move()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, accepted);
    QFETCH(QString, names);
    Presentation p = Letters(5);
    QCOMPARE(p.Move(from, to), accepted);
    QCOMPARE(Names(p.Entries()), names);
    QCOMPARE(p.Marker(), accepted ? UndoMarker::Available : UndoMarker::Nothing);
    if (accepted)
        QCOMPARE(Names(p.UndoSnapshot()), QStringLiteral("abcde"));
}

// The three images carry different byte pairs, so a pair that was lost or left behind at the old
// position would show. The order goes from abc over bac to cba.
void PresentationTest::moveKeepsAttributeBytes()
{
    Presentation p;
    QVERIFY(p.Append(ImageEntry{QStringLiteral("a"), 3, 1}, false));
    QVERIFY(p.Append(ImageEntry{QStringLiteral("b"), 2, 0}, false));
    QVERIFY(p.Append(ImageEntry{QStringLiteral("c"), 0, 1}, false));
    QVERIFY(p.Move(0, 1));
    QVERIFY(p.Move(2, 0));
    const QList<ImageEntry> expected{{QStringLiteral("c"), 0, 1}, {QStringLiteral("b"), 2, 0},
                                     {QStringLiteral("a"), 3, 1}};
    QCOMPARE(p.Entries(), expected);
}

// Every edit replaces the snapshot with the list from just before it, whatever it does inside.
void PresentationTest::listEditTakesOneSnapshot()
{
    Presentation p = Letters(4);
    QVERIFY(p.Move(1, 2));    // acbd
    QVERIFY(p.Move(2, 3));    // acdb: inside, an append and a removal
    // Were the inner removal to take a snapshot too, this would read acbdb, with b at its old
    // place and at the end at once.
    QCOMPARE(Names(p.UndoSnapshot()), QStringLiteral("acbd"));
    QVERIFY(p.Move(3, 0));    // bacd: an insert and a removal
    QCOMPARE(Names(p.UndoSnapshot()), QStringLiteral("acdb"));
    QVERIFY(p.RemoveRange(0, 1));
    QCOMPARE(Names(p.UndoSnapshot()), QStringLiteral("bacd"));
    QCOMPARE(p.Marker(), UndoMarker::Available);
}

// The last argument tells whether the call continues a run. The first call passes false and takes
// the snapshot ab; the next two pass true and keep it while the list grows from abx over yabx to
// yabxz. One undo then takes back the whole run.
void PresentationTest::addRunTakesOneSnapshot()
{
    Presentation p = Letters(2);
    QVERIFY(p.Append(ImageEntry{QStringLiteral("x")}, false));
    QVERIFY(p.Insert(0, ImageEntry{QStringLiteral("y")}, true));
    QVERIFY(p.Append(ImageEntry{QStringLiteral("z")}, true));
    QCOMPARE(Names(p.Entries()), QStringLiteral("yabxz"));
    QCOMPARE(Names(p.UndoSnapshot()), QStringLiteral("ab"));
    QCOMPARE(p.Marker(), UndoMarker::Available);
}

void PresentationTest::operationInsideAnotherLeavesMarkerAlone()
{
    // Undo puts the entries back one append at a time; those appends belong to the undo and
    // take no snapshot of their own.
    QTemporaryDir folder;
    // Restore leaves out an image whose file is not in the folder, so each letter needs a file for
    // the full list to come back.
    for (const char* name : {"a", "b", "c"})
        Touch(folder.path(), QLatin1String(name));
    TestMessageSink sink;
    Presentation p = Letters(3);
    QVERIFY(p.Move(0, 1));   // bac, snapshot abc
    QVERIFY(p.Restore(folder.path(), sink.Messages()));
    QCOMPARE(Names(p.Entries()), QStringLiteral("abc"));
    // The snapshot outlives the undo and only the marker goes back to Nothing. Had the inner
    // appends taken snapshots, the last of them would have left ab here.
    QCOMPARE(Names(p.UndoSnapshot()), QStringLiteral("abc"));
    QCOMPARE(p.Marker(), UndoMarker::Nothing);
}

// Letters relies on this: if AppendPlain touched the marker or the snapshot, the tests that expect
// Nothing after a refused edit would fail for the wrong reason.
void PresentationTest::plainAppendLeavesUndoAlone()
{
    Presentation p;
    QVERIFY(p.AppendPlain(QStringLiteral("a"), 0, 0));
    QCOMPARE(p.Marker(), UndoMarker::Nothing);
    QVERIFY(p.UndoSnapshot().isEmpty());
}

void PresentationTest::restore()
{
    QTemporaryDir folder;
    for (const char* name : {"a", "b", "c", "d"})
        Touch(folder.path(), QLatin1String(name));
    TestMessageSink sink;
    Presentation p = Letters(4);
    QVERIFY(p.SetInterval(60));
    // The three edits give acbd, acdb and cdb. Only the list from before the last one is kept, so
    // the undo has to bring back acdb and not the abcd of the start.
    QVERIFY(p.Move(1, 2));
    QVERIFY(p.Move(2, 3));
    QVERIFY(p.RemoveRange(0, 0));
    QCOMPARE(Names(p.Entries()), QStringLiteral("cdb"));
    QVERIFY(p.Restore(folder.path(), sink.Messages()));
    QCOMPARE(Names(p.Entries()), QStringLiteral("acdb"));
    QCOMPARE(p.Marker(), UndoMarker::Nothing);
    QVERIFY(!p.CanUndo());
    QCOMPARE(p.Settings().Interval, std::uint16_t(60));   // undo never touches the settings
    QVERIFY(sink.numbers().isEmpty());
}

// An image whose file is gone is dropped from the restored list, but the undo still succeeds. The
// others keep their order and their attribute bytes.
void PresentationTest::restoreSkipsMissingFiles()
{
    QTemporaryDir folder;
    Touch(folder.path(), QStringLiteral("a"));
    Touch(folder.path(), QStringLiteral("c"));
    TestMessageSink sink;
    Presentation p;
    QVERIFY(p.Append(ImageEntry{QStringLiteral("a"), 3, 1}, false));
    QVERIFY(p.Append(ImageEntry{QStringLiteral("b")}, false));
    QVERIFY(p.Append(ImageEntry{QStringLiteral("c"), 1, 0}, false));
    QVERIFY(p.Append(ImageEntry{QStringLiteral("d")}, false));
    // Empties the list, so all that stands in it after Restore has come from the snapshot.
    QVERIFY(p.RemoveRange(0, 3));
    QVERIFY(p.Restore(folder.path(), sink.Messages()));
    const QList<ImageEntry> expected{{QStringLiteral("a"), 3, 1}, {QStringLiteral("c"), 1, 0}};
    QCOMPARE(p.Entries(), expected);
    QCOMPARE(sink.numbers(), QList<int>{154});   // once, for both missing images
    // The undo is used up even though two images did not come back; it cannot be repeated once the
    // files are there again.
    QVERIFY(!p.CanUndo());
}

void PresentationTest::restoreNeedsAnEdit()
{
    QTemporaryDir folder;
    TestMessageSink sink;
    Presentation p = Letters(2);
    QVERIFY(!p.Restore(folder.path(), sink.Messages()));   // opened or converted: nothing to undo
    QCOMPARE(Names(p.Entries()), QStringLiteral("ab"));
    QVERIFY(p.Move(0, 1));
    // The files are made only now, so the refused Restore above ran on an empty folder. It still
    // has to keep the list and, as the last check shows, report no missing image.
    Touch(folder.path(), QStringLiteral("a"));
    Touch(folder.path(), QStringLiteral("b"));
    QVERIFY(p.Restore(folder.path(), sink.Messages()));
    QVERIFY(!p.Restore(folder.path(), sink.Messages()));   // one level only
    QCOMPARE(Names(p.Entries()), QStringLiteral("ab"));
    QVERIFY(sink.numbers().isEmpty());
}

// The class is defined in a .cpp file, so the moc output is included here, after the definition it
// needs.
KV_TEST_MAIN(PresentationTest, QCoreApplication)
#include "PresentationTest.moc"
