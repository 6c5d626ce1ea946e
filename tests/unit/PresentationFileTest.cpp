/*
 * Checks how a presentation turns into the bytes of a .plf file and back, and what reading and
 * writing do when something is wrong. Most tests build the UTF-16 bytes by hand, put them in a
 * temporary folder beside small image files, read them, and compare the entries, the copied images
 * and the folder listing with what is expected. Reading has two stages: the whole text is parsed
 * first, and then the images found are copied into a working folder as PRead_D-001, PRead_D-002
 * and so on. A refused file therefore leaves no copies. Each test makes its own folders and
 * presentations, so none depends on another having run.
 */
#include "ScopedTmpfs.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestMessageSink.h"
#include "Utf16Bytes.h"
#include "document/Presentation.h"
#include "document/PresentationFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Two zero bytes make one UTF-16 zero character, the mark that ends the text after the last entry.
const QByteArray Nul(2, '\0');

// The default settings are those of the example file. A caller giving its own must end every line
// with CR LF, the last one too, because "[File]" is joined on directly.
QByteArray Header(QStringView settings = u"Interval=10\r\nRepeat=1\r\nEnd=0\r\nEffect=1283\r\nSize=0\r\n")
{
    // No byte-order mark is put in front, just as the writer leaves it out; tests that want one
    // add it themselves.
    return Utf16(u"[Settings]\r\n") + Utf16(settings) + Utf16(u"[File]\r\n");
}

// The example file: Talk, every 10 seconds, repeating, slide-in left to right, two images.
QByteArray TalkFile()
{
    // CR LF stands between entries but not after the last one, where the zero character takes its
    // place.
    return Header() + Utf16(u"Talk-001.jpg,0,0\r\nTalk-002.jpg,0,0") + Nul;
}

// Keeps the order of the entries, so a comparison with a list checks sequence and count as well as
// names.
QStringList Names(const Presentation& p)
{
    QStringList names;
    for (const ImageEntry& e : p.Entries())
        names.append(e.FileName);
    return names;
}

// A stored presentation to read: the .plf in its own folder beside the images it names, and an
// empty working folder.
struct StoredFixture {
    // Both folders are deleted with everything in them when the fixture goes out of scope, also
    // when a failed check leaves the test early.
    QTemporaryDir stored;
    QTemporaryDir working;

    QString PlfPath() const { return stored.filePath(QStringLiteral("Talk.plf")); }
    // The content is made from the name, "image a.jpg" for a.jpg, so a test can tell from a
    // working copy's bytes which stored image it came from. QVERIFY returns from this helper
    // alone; the calling test runs on with the failure recorded.
    void AddImage(const QString& name) const
    {
        QVERIFY(WriteBytes(stored.filePath(name), "image " + name.toUtf8()));
    }
    // Writes the .plf and then reads it into the fixture's working folder. The images have to be
    // added beforehand, since an entry without its file is left out of the result.
    bool Read(const QByteArray& bytes, Presentation& p) const
    {
        return WriteBytes(PlfPath(), bytes) && ReadPresentationFile(PlfPath(), p, working.path(), Messenger());
    }
    // Hidden files are listed too, so a temporary copy under a dot name would show up. Sorting by
    // name lets the list be compared directly with the expected working names.
    QStringList WorkingFiles() const
    {
        return QDir(working.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

} // namespace

// QTest runs the private slots as tests. A slot ending in _data is not a test itself: it fills the
// table for the slot of the same name, which then runs once per row and takes its values with
// QFETCH. A new test must be declared here to run at all.
class PresentationFileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writesTheExampleBytes();
    void writerEnds_data();
    void writerEnds();
    void writerReplacesAnOlderFile();
    void roundTrip();
    void reader_data();
    void reader();
    void readerLeavesOutMissingImages();
    void readerCopiesImagesNamedLikeWorkingFiles();
    void readerInTheWorkingFolderKeepsEveryImage();
    void readerTakesRegularFilesOnly_data();
    void readerTakesRegularFilesOnly();
    void readerRefusesHostileNames_data();
    void readerRefusesHostileNames();
    void parsingTouchesNoFile();
    void refusedFileCopiesNothing_data();
    void refusedFileCopiesNothing();
    void readerNumbersPastNineHundredNinetyNine();
    void readsSixHundredEntries();
    void readerCannotOpen();
    void oversizedFileIsNotAPresentation_data();
    void oversizedFileIsNotAPresentation();
    void openingCopiesWithinBounds();
    void entryNames_data();
    void entryNames();
    void writeFailsWhenTheFolderIsGone();
    void writeFailsOnReadOnlyMedium();
    void writeFailsOnFullMedium();
};

void PresentationFileTest::writesTheExampleBytes()
{
    QTemporaryDir folder;
    TestMessageSink sink;
    Presentation p;
    QVERIFY(p.SetInterval(10));
    QVERIFY(p.SetRepeat(1));
    QVERIFY(p.SetEffect(1283));
    QVERIFY(p.AppendPlain(QStringLiteral("Talk-001.jpg"), 0, 0));
    QVERIFY(p.AppendPlain(QStringLiteral("Talk-002.jpg"), 0, 0));
    QVERIFY(WritePresentationFile(p, folder.path(), QStringLiteral("Talk"), sink.Messages()));
    const QByteArray bytes = ReadBytes(folder.filePath(QStringLiteral("Talk.plf")));
    QCOMPARE(bytes, TalkFile());
    // TalkFile() comes from the same Utf16 helper as the other expectations, so these literal
    // bytes pin the encoding independently. "[Settings]" and CR LF are 12 characters, hence 24
    // bytes, with the low byte first (5B 00 for the bracket) and no byte-order mark.
    QCOMPARE(bytes.left(24), QByteArray::fromHex("5B0053006500740074006900"
                                                 "6E00670073005D000D000A00"));
    // Just the finished file may remain, with no temporary one beside it, hidden or not.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Talk.plf")});
    QVERIFY(sink.numbers().isEmpty());
}

void PresentationFileTest::writerEnds_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QByteArray>("tail");   // what follows "[File]" CR LF
    // Without entries even the closing zero is left out: the file stops right after the line end
    // of "[File]".
    QTest::newRow("no entries: nothing after [File]") << QStringList{} << QByteArray();
    QTest::newRow("one entry ends in a zero") << QStringList{QStringLiteral("a.jpg")} << Utf16(u"a.jpg,0,0") + Nul;
    // A comma in a name is neither quoted nor escaped. The text stays unambiguous because the two
    // attributes are split off from the end of the line.
    QTest::newRow("names written unchanged") << QStringList{QStringLiteral("my,photo.jpg"), QStringLiteral("写真 1.jpg")}
                                             << Utf16(u"my,photo.jpg,0,0\r\n写真 1.jpg,0,0") + Nul;
}

void PresentationFileTest::writerEnds()
{
    QFETCH(QStringList, names);
    QFETCH(QByteArray, tail);
    QTemporaryDir folder;
    Presentation p;
    for (const QString& name : names)
        QVERIFY(p.AppendPlain(name, 0, 0));
    // No setting was touched, so the expected header below also fixes the defaults of a new
    // presentation: all five values are 0.
    QVERIFY(WritePresentationFile(p, folder.path(), QStringLiteral("N"), Messenger()));
    QCOMPARE(ReadBytes(folder.filePath(QStringLiteral("N.plf"))),
             Header(u"Interval=0\r\nRepeat=0\r\nEnd=0\r\nEffect=0\r\nSize=0\r\n") + tail);
}

void PresentationFileTest::writerReplacesAnOlderFile()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Talk.plf"));
    // The older file is longer than the new text, so writing over its beginning without cutting it
    // off would leave a tail of x and fail the comparison.
    QVERIFY(WriteBytes(path, QByteArray(4096, 'x')));
    Presentation p;
    // The attributes 3 and 1 reach the file as they are. The writer does not normalise them,
    // although the reader refuses a file with an attribute of 1.
    QVERIFY(p.Append(ImageEntry{QStringLiteral("b.jpg"), 3, 1}, false));   // bytes are written as held
    QVERIFY(WritePresentationFile(p, folder.path(), QStringLiteral("Talk"), Messenger()));
    QCOMPARE(ReadBytes(path), Header(u"Interval=0\r\nRepeat=0\r\nEnd=0\r\nEffect=0\r\nSize=0\r\n")
                                  + Utf16(u"b.jpg,3,1") + Nul);
}

void PresentationFileTest::roundTrip()
{
    StoredFixture f;
    Presentation written;
    QVERIFY(written.SetInterval(300));
    QVERIFY(written.SetEffectByIndex(6));
    // Four shapes of name: plain, with a comma and a longer extension, without a dot and outside
    // ASCII, and with an upper-case extension. Together they show what a working name takes over
    // from the stored one.
    const QStringList stored{QStringLiteral("Talk-001.jpg"), QStringLiteral("my,photo.jpeg"),
                             QStringLiteral("写真"), QStringLiteral("Talk-002.JPG")};
    for (const QString& name : stored) {
        QVERIFY(written.AppendPlain(name, 0, 0));
        f.AddImage(name);
    }
    QVERIFY(WritePresentationFile(written, f.stored.path(), QStringLiteral("Talk"), Messenger()));

    Presentation read;
    QVERIFY(ReadPresentationFile(f.PlfPath(), read, f.working.path(), Messenger()));
    QCOMPARE(read.Settings(), written.Settings());
    // A working name is the fixed prefix, the entry's number and the stored name from its last dot
    // on. Upper case is kept, as in .JPG. A name without a dot is appended whole, which gives
    // "PRead_D-003写真".
    const QStringList working{QStringLiteral("PRead_D-001.jpg"), QStringLiteral("PRead_D-002.jpeg"),
                              QStringLiteral("PRead_D-003写真"), QStringLiteral("PRead_D-004.JPG")};
    QCOMPARE(Names(read), working);
    for (int i = 0; i < stored.size(); ++i)
        QCOMPARE(ReadBytes(f.working.filePath(working[i])), "image " + stored[i].toUtf8());
    // Filling a presentation from a file is not a step that can be undone, even though entries
    // were added to it.
    QCOMPARE(read.Marker(), UndoMarker::Nothing);

    QStringList names;
    // ReadEntryNames gives the names as they stand in the file, so it returns the stored names
    // where the full read gave working names.
    QVERIFY(ReadEntryNames(f.PlfPath(), names));
    QCOMPARE(names, stored);

    // Writing what was read under the working names and reading that again changes nothing.
    QVERIFY(WritePresentationFile(read, f.working.path(), QStringLiteral("copy"), Messenger()));
    QVERIFY(ReadEntryNames(f.working.filePath(QStringLiteral("copy.plf")), names));
    QCOMPARE(names, working);
}

void PresentationFileTest::reader_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<int>("interval");      // when readable
    QTest::addColumn<QStringList>("entries");

    const QByteArray entries = Utf16(u"a.jpg,0,0\r\nb.jpg,0,0");
    const QStringList both{QStringLiteral("PRead_D-001.jpg"), QStringLiteral("PRead_D-002.jpg")};
    const QByteArray settings = Utf16(u"[Settings]\r\n");
    // Swaps the settings lines while the rest stays valid, so a refused row can be put down to its
    // settings alone. The lines passed in need their own CR LF.
    const auto withSettings = [&](QStringView lines) {
        return settings + Utf16(lines) + Utf16(u"[File]\r\n") + entries + Nul;
    };

    QTest::newRow("as written") << Header() + entries + Nul << true << 10 << both;
    QTest::newRow("byte-order mark") << Utf16(u"\uFEFF") + Header() + entries + Nul << true << 10 << both;
    // One character before "[Settings]" is skipped whatever it is. The byte-order mark gets no
    // treatment of its own, which is why two of them, in the next row, are refused.
    QTest::newRow("any one leading character") << Utf16(u"x") + Header() + entries + Nul << true << 10 << both;
    QTest::newRow("two leading characters") << Utf16(u"\uFEFF\uFEFF") + Header() + entries + Nul << false << 0 << QStringList{};
    QTest::newRow("last entry ends with CR LF") << Header() + entries + Utf16(u"\r\n") << true << 10 << both;
    QTest::newRow("last entry ends with nothing") << Header() + entries << true << 10 << both;
    // A single byte left at the end is half a character and is dropped, so the text ends as if
    // nothing followed the last entry.
    QTest::newRow("odd last byte") << Header() + entries + QByteArray(1, '\0') << true << 10 << both;
    QTest::newRow("text after the zero is not read") << Header() + entries + Nul + Utf16(u"\r\n??") << true << 10 << both;
    // One CR LF after the last entry just closes it. A second one makes an empty line, and that is
    // refused as an entry since it lacks the two commas.
    QTest::newRow("empty line after the last entry") << Header() + entries + Utf16(u"\r\n\r\n") << false << 0 << QStringList{};
    QTest::newRow("no entries") << Header() << true << 10 << QStringList{};
    // Four bytes are CR and LF in UTF-16, so the text stops at the closing bracket of "[File]".
    QTest::newRow("[File] without its line end") << Header().chopped(4) << true << 10 << QStringList{};
    QTest::newRow("LF only") << Utf16(u"[Settings]\nInterval=10\nRepeat=1\nEnd=0\nEffect=0\nSize=0\n[File]\n") + entries
                             << false << 0 << QStringList{};
    // A line ends at CR together with the one character after it, whichever that is. Here "#"
    // takes the place of LF and the file reads well, while the row above has no CR and so no line
    // end at all.
    QTest::newRow("CR and another character") << Utf16(u"[Settings]\r#Interval=5\r#Repeat=0\r#End=0\r#Effect=0\r#Size=0\r#[File]\r#")
            + Utf16(u"a.jpg,0,0\r#b.jpg,0,0") << true << 5 << both;
    QTest::newRow("interval 15") << withSettings(u"Interval=15\r\nRepeat=0\r\nEnd=0\r\nEffect=0\r\nSize=0\r\n") << false << 0 << QStringList{};
    // The low 16 bits of the number count: 65541 is 65536 + 5, so the interval is 5, which is
    // accepted, whereas the 15 above is not.
    QTest::newRow("interval 65541 is 5") << withSettings(u"Interval=65541\r\nRepeat=0\r\nEnd=0\r\nEffect=0\r\nSize=0\r\n") << true << 5 << both;
    QTest::newRow("spaces before the value") << withSettings(u"Interval=  10\r\nRepeat=0\r\nEnd=0\r\nEffect=0\r\nSize=0\r\n") << true << 10 << both;
    QTest::newRow("letters after the value") << withSettings(u"Interval=10sec\r\nRepeat=0\r\nEnd=0\r\nEffect=0\r\nSize=0\r\n") << true << 10 << both;
    // A leading plus sign is taken as part of the number. As with the spaces and the letters in
    // the rows above, parsing is lenient about what surrounds the digits.
    QTest::newRow("signed value") << withSettings(u"Interval=+30\r\nRepeat=0\r\nEnd=0\r\nEffect=0\r\nSize=0\r\n") << true << 30 << both;
    QTest::newRow("empty value reads as 0") << withSettings(u"Interval=\r\nRepeat=\r\nEnd=\r\nEffect=\r\nSize=\r\n") << true << 0 << both;
    // The value is held at the largest int, 2147483647, whose low 16 bits are all ones. That is no
    // accepted interval, so the file is refused.
    QTest::newRow("huge value stops at the int range") << withSettings(u"Interval=99999999999999\r\nRepeat=0\r\nEnd=0\r\nEffect=0\r\nSize=0\r\n") << false << 0 << QStringList{};
    // The leading zeros use up the 19 characters that are examined, so the 60 behind them is not
    // reached and the value is 0.
    QTest::newRow("only 19 characters are looked at") << withSettings(u"Interval=000000000000000000060\r\nRepeat=0\r\nEnd=0\r\nEffect=0\r\nSize=0\r\n") << true << 0 << both;
    // Reading a number stops at the first character that is not an ASCII digit. Nothing has been
    // read by then, so the value is 0 as for an empty one.
    QTest::newRow("full-width digits are not digits") << withSettings(u"Interval=１０\r\nRepeat=0\r\nEnd=0\r\nEffect=0\r\nSize=0\r\n") << true << 0 << both;
    QTest::newRow("repeat 2") << withSettings(u"Interval=0\r\nRepeat=2\r\nEnd=0\r\nEffect=0\r\nSize=0\r\n") << false << 0 << QStringList{};
    QTest::newRow("end 1") << withSettings(u"Interval=0\r\nRepeat=0\r\nEnd=1\r\nEffect=0\r\nSize=0\r\n") << false << 0 << QStringList{};
    QTest::newRow("size 1") << withSettings(u"Interval=0\r\nRepeat=0\r\nEnd=0\r\nEffect=0\r\nSize=1\r\n") << false << 0 << QStringList{};
    QTest::newRow("effect not in the table") << withSettings(u"Interval=0\r\nRepeat=0\r\nEnd=0\r\nEffect=1285\r\nSize=0\r\n") << false << 0 << QStringList{};
    QTest::newRow("effect dissolve") << withSettings(u"Interval=0\r\nRepeat=0\r\nEnd=0\r\nEffect=1537\r\nSize=0\r\n") << true << 0 << both;
    // The five keys are expected in one fixed order, spelled exactly, with nothing between them.
    // This row and the three after it each break one part of that rule with values that would
    // otherwise be accepted.
    QTest::newRow("keys in another order") << withSettings(u"Repeat=0\r\nInterval=0\r\nEnd=0\r\nEffect=0\r\nSize=0\r\n") << false << 0 << QStringList{};
    QTest::newRow("blank line between settings") << withSettings(u"Interval=0\r\n\r\nRepeat=0\r\nEnd=0\r\nEffect=0\r\nSize=0\r\n") << false << 0 << QStringList{};
    QTest::newRow("extra key") << withSettings(u"Interval=0\r\nRepeat=0\r\nLoop=0\r\nEnd=0\r\nEffect=0\r\nSize=0\r\n") << false << 0 << QStringList{};
    QTest::newRow("lower-case key") << withSettings(u"interval=0\r\nRepeat=0\r\nEnd=0\r\nEffect=0\r\nSize=0\r\n") << false << 0 << QStringList{};
    QTest::newRow("no [File]") << settings + Utf16(u"Interval=0\r\nRepeat=0\r\nEnd=0\r\nEffect=0\r\nSize=0\r\n") + entries + Nul << false << 0 << QStringList{};
    QTest::newRow("no [Settings]") << Utf16(u"Interval=0\r\n") << false << 0 << QStringList{};
    QTest::newRow("empty file") << QByteArray() << false << 0 << QStringList{};
    // Eight-bit text taken two bytes at a time gives other characters, so "[Settings]" is not
    // found.
    QTest::newRow("UTF-8 text") << QByteArray("[Settings]\r\nInterval=0\r\n") << false << 0 << QStringList{};
    QTest::newRow("one comma") << Header() + Utf16(u"a.jpg,0") + Nul << false << 0 << QStringList{};
    // An attribute other than 0 refuses the whole file, not just its entry; the missing image is
    // the case where a single entry is dropped.
    QTest::newRow("attribute 1 is 1") << Header() + Utf16(u"a.jpg,1,0") + Nul << false << 0 << QStringList{};
    QTest::newRow("attribute 2 is 1") << Header() + Utf16(u"a.jpg,0,1") + Nul << false << 0 << QStringList{};
    // The low 8 bits of an attribute count: 256 and -256 both have a low byte of 0 and pass.
    QTest::newRow("attribute 256 reads as 0") << Header() + Utf16(u"a.jpg,256,0\r\nb.jpg,0,-256") + Nul << true << 10 << both;
    // Attributes go through the same lenient number reading: empty, surrounded by spaces or
    // followed by a letter, all of these come out as 0.
    QTest::newRow("empty attributes read as 0") << Header() + Utf16(u"a.jpg,,\r\nb.jpg, 0 ,0x") + Nul << true << 10 << both;
    // The last two commas of a line set off the attributes; earlier ones belong to the name.
    // "my,photo.jpg,0,0" thus names my,photo.jpg.
    QTest::newRow("commas in the name") << Header() + Utf16(u"my,photo.jpg,0,0") + Nul << true << 10
                                        << QStringList{QStringLiteral("PRead_D-001.jpg")};
    QTest::newRow("name without extension") << Header() + Utf16(u"photo,0,0") + Nul << true << 10
                                            << QStringList{QStringLiteral("PRead_D-001photo")};
    QTest::newRow("only the last dot") << Header() + Utf16(u"a.b.jpeg,0,0") + Nul << true << 10
                                       << QStringList{QStringLiteral("PRead_D-001.jpeg")};
}

void PresentationFileTest::reader()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, readable);
    QFETCH(int, interval);
    QFETCH(QStringList, entries);
    StoredFixture f;
    // The images named in the readable rows all exist, so an entry lacking from the result comes
    // from how the text was read and not from a missing file.
    for (const char* name : {"a.jpg", "b.jpg", "my,photo.jpg", "photo", "a.b.jpeg"})
        f.AddImage(QString::fromUtf8(name));
    TestMessageSink sink;
    Presentation p;
    QCOMPARE(f.Read(file, p), readable);
    QVERIFY(sink.numbers().isEmpty());   // the caller reports an unreadable file
    if (!readable)
        return;
    QCOMPARE(int(p.Settings().Interval), interval);
    QCOMPARE(Names(p), entries);
    // The working folder must hold exactly the listed entries: no copy without an entry, and none
    // at all for a file without entries.
    QCOMPARE(f.WorkingFiles(), entries);
}

void PresentationFileTest::readerLeavesOutMissingImages()
{
    StoredFixture f;
    f.AddImage(QStringLiteral("a.jpg"));
    f.AddImage(QStringLiteral("b.jpg"));
    TestMessageSink sink;
    Presentation p;
    QVERIFY(WriteBytes(f.PlfPath(), Header() + Utf16(u"a.jpg,0,0\r\nmissing.jpg,0,0\r\nb.jpg,0,0") + Nul));
    PlfEntryReport report;
    // The missing image does not make the read fail. It drops out of the presentation and appears
    // in the report, under the name used in the file.
    QVERIFY(ReadPresentationFile(f.PlfPath(), p, f.working.path(), sink.Messages(), &report));
    QCOMPARE(report.kept, (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    QCOMPARE(report.missing, QStringList{QStringLiteral("missing.jpg")});
    // Working numbers count the images kept, not the lines. b.jpg is the third line but the second
    // image found, so it becomes PRead_D-002.jpg and no gap is left at the missing one.
    QCOMPARE(Names(p), (QStringList{QStringLiteral("PRead_D-001.jpg"), QStringLiteral("PRead_D-002.jpg")}));
    QCOMPARE(ReadBytes(f.working.filePath(QStringLiteral("PRead_D-002.jpg"))), QByteArray("image b.jpg"));
    QVERIFY(sink.numbers().isEmpty());
    // The original images stay where they are and nothing else lands in the working folder.
    QVERIFY(QFile::exists(f.stored.filePath(QStringLiteral("a.jpg"))));
    QCOMPARE(f.WorkingFiles(), Names(p));
}

// A presentation stored under the name "PRead_D" has images named like the working files.
void PresentationFileTest::readerCopiesImagesNamedLikeWorkingFiles()
{
    StoredFixture f;
    for (const char* name : {"PRead_D-001.jpg", "PRead_D-002.jpg", "PRead_D-003.jpg"})
        f.AddImage(QLatin1String(name));
    Presentation p;
    // Listed out of order, so that each entry's working name is another entry's own name.
    QVERIFY(f.Read(Header() + Utf16(u"PRead_D-002.jpg,0,0\r\nPRead_D-001.jpg,0,0\r\nPRead_D-003.jpg,0,0") + Nul, p));
    QCOMPARE(Names(p), (QStringList{QStringLiteral("PRead_D-001.jpg"), QStringLiteral("PRead_D-002.jpg"),
                                    QStringLiteral("PRead_D-003.jpg")}));
    // The first entry named PRead_D-002.jpg, so its content now lies under number 001, and the
    // other way round for the second. Comparing names alone would not show a mix-up here.
    QCOMPARE(ReadBytes(f.working.filePath(QStringLiteral("PRead_D-001.jpg"))), QByteArray("image PRead_D-002.jpg"));
    QCOMPARE(ReadBytes(f.working.filePath(QStringLiteral("PRead_D-002.jpg"))), QByteArray("image PRead_D-001.jpg"));
    QCOMPARE(ReadBytes(f.working.filePath(QStringLiteral("PRead_D-003.jpg"))), QByteArray("image PRead_D-003.jpg"));

    // Opening a file that lies in the working folder itself keeps its images.
    QVERIFY(WritePresentationFile(p, f.working.path(), QStringLiteral("again"), Messenger()));
    Presentation again;
    // This time the source and the working folder are the same and the entries are already in
    // order, so each image is its own target. Emptying the working folder or truncating the target
    // before reading the source would lose it.
    QVERIFY(ReadPresentationFile(f.working.filePath(QStringLiteral("again.plf")), again, f.working.path(), Messenger()));
    QCOMPARE(Names(again), Names(p));
    QCOMPARE(ReadBytes(f.working.filePath(QStringLiteral("PRead_D-003.jpg"))), QByteArray("image PRead_D-003.jpg"));
}

// A .plf in the working folder whose entries name working files twice and out of order: each
// image must be read before another takes its name.
void PresentationFileTest::readerInTheWorkingFolderKeepsEveryImage()
{
    QTemporaryDir working;
    QVERIFY(WriteBytes(working.filePath(QStringLiteral("PRead_D-001.jpg")), "one"));
    QVERIFY(WriteBytes(working.filePath(QStringLiteral("PRead_D-002.jpg")), "two"));
    const QString plf = working.filePath(QStringLiteral("Talk.plf"));
    // Three images are kept: "two" goes to 001, "one" to 002 and "two" again to 003. Copying
    // straight to the final names in this order would overwrite 001 with "two" before the third
    // line reads "one" from it.
    QVERIFY(WriteBytes(plf, Header() + Utf16(u"PRead_D-002.jpg,0,0\r\ngone.jpg,0,0\r\nPRead_D-001.jpg,0,0\r\n"
                                              u"PRead_D-002.jpg,0,0") + Nul));
    Presentation p;
    QVERIFY(ReadPresentationFile(plf, p, working.path(), Messenger()));
    QCOMPARE(Names(p), (QStringList{QStringLiteral("PRead_D-001.jpg"), QStringLiteral("PRead_D-002.jpg"),
                                    QStringLiteral("PRead_D-003.jpg")}));
    QCOMPARE(ReadBytes(working.filePath(QStringLiteral("PRead_D-001.jpg"))), QByteArray("two"));
    QCOMPARE(ReadBytes(working.filePath(QStringLiteral("PRead_D-002.jpg"))), QByteArray("one"));
    QCOMPARE(ReadBytes(working.filePath(QStringLiteral("PRead_D-003.jpg"))), QByteArray("two"));
    // No copy is left under a name of its own.
    QCOMPARE(QDir(working.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{QStringLiteral("PRead_D-001.jpg"), QStringLiteral("PRead_D-002.jpg"),
                          QStringLiteral("PRead_D-003.jpg"), QStringLiteral("Talk.plf")}));
}

// Only regular files beside the .plf are images of it; anything else under an entry's name is
// left out as if missing, and the reader neither follows it nor waits on it.
void PresentationFileTest::readerTakesRegularFilesOnly_data()
{
    // Just a label: the body creates the object itself, because the stored folder exists only once
    // a row is running.
    QTest::addColumn<QString>("kind");
    QTest::newRow("link to a file elsewhere") << QStringLiteral("link out");
    QTest::newRow("link to an image beside") << QStringLiteral("link beside");
    QTest::newRow("dangling link") << QStringLiteral("dangling");
    QTest::newRow("folder") << QStringLiteral("folder");
    QTest::newRow("pipe") << QStringLiteral("pipe");
}

void PresentationFileTest::readerTakesRegularFilesOnly()
{
    QFETCH(QString, kind);
    QTemporaryDir outside;
    // Lies in a folder of its own, so a link to it leads out of the folder that holds the .plf.
    const QString secret = outside.filePath(QStringLiteral("secret.jpg"));
    QVERIFY(WriteBytes(secret, "secret"));
    StoredFixture f;
    f.AddImage(QStringLiteral("a.jpg"));
    const QString odd = f.stored.filePath(QStringLiteral("x.jpg"));
    // Each kind puts something other than a regular file at x.jpg. The link beside leads to a
    // perfectly good image and still counts as missing: what matters is the object under the name,
    // not what it points to.
    if (kind == QLatin1String("link out"))
        QVERIFY(QFile::link(secret, odd));
    else if (kind == QLatin1String("link beside"))
        QVERIFY(QFile::link(f.stored.filePath(QStringLiteral("a.jpg")), odd));
    else if (kind == QLatin1String("dangling"))
        QVERIFY(QFile::link(outside.filePath(QStringLiteral("none.jpg")), odd));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(odd));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(odd).constData(), 0600), 0);

    Presentation p;
    PlfEntryReport report;
    QVERIFY(WriteBytes(f.PlfPath(), Header() + Utf16(u"x.jpg,0,0\r\na.jpg,0,0") + Nul));
    QVERIFY(ReadPresentationFile(f.PlfPath(), p, f.working.path(), Messenger(), &report));
    QCOMPARE(report.missing, QStringList{QStringLiteral("x.jpg")});
    // x.jpg comes first in the file but takes no number, so a.jpg gets 001.
    QCOMPARE(Names(p), QStringList{QStringLiteral("PRead_D-001.jpg")});
    QCOMPARE(f.WorkingFiles(), QStringList{QStringLiteral("PRead_D-001.jpg")});
    QCOMPARE(ReadBytes(f.working.filePath(QStringLiteral("PRead_D-001.jpg"))), QByteArray("image a.jpg"));

    Presentation record;
    QVERIFY(ReadPresentationRecord(f.PlfPath(), record));
    // Looking for the images without copying them has to reach the same verdict as the full read.
    const PlfEntryReport found = FindStoredImages(record, f.stored.path());
    QCOMPARE(found.kept, QStringList{QStringLiteral("a.jpg")});
    QCOMPARE(found.missing, QStringList{QStringLiteral("x.jpg")});
}

void PresentationFileTest::readerRefusesHostileNames_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("parent folder") << QStringLiteral("../secret.jpg,0,0");
    QTest::newRow("subfolder") << QStringLiteral("sub/a.jpg,0,0");
    QTest::newRow("backslash") << QStringLiteral("..\\secret.jpg,0,0");
    QTest::newRow("absolute path") << QStringLiteral("/etc/passwd,0,0");
    QTest::newRow("dot dot") << QStringLiteral("..,0,0");
    QTest::newRow("dot") << QStringLiteral(".,0,0");
    // The line starts with its comma, so the name before the two attributes is empty.
    QTest::newRow("empty name") << QStringLiteral(",0,0");
}

void PresentationFileTest::readerRefusesHostileNames()
{
    QFETCH(QString, line);
    QTemporaryDir outer;
    const QString storedFolder = outer.filePath(QStringLiteral("stick"));
    QVERIFY(QDir().mkpath(storedFolder + QStringLiteral("/sub")));
    // The files that some rows point at really exist. Otherwise those names would merely be
    // missing, and a missing image does not make a read fail.
    QVERIFY(WriteBytes(outer.filePath(QStringLiteral("secret.jpg")), "secret"));
    QVERIFY(WriteBytes(storedFolder + QStringLiteral("/sub/a.jpg"), "a"));
    // On this platform a backslash is an ordinary character in a file name, so this is one file in
    // the stored folder whose whole name is "..\secret.jpg". The name is refused all the same.
    QVERIFY(WriteBytes(storedFolder + QStringLiteral("/..\\secret.jpg"), "odd"));
    QTemporaryDir working;
    const QString plf = storedFolder + QStringLiteral("/Talk.plf");
    QVERIFY(WriteBytes(plf, Header() + Utf16(line) + Nul));

    Presentation p;
    // A name that is not a plain file name refuses the whole file, unlike a missing image, which
    // costs just its own entry.
    QVERIFY(!ReadPresentationFile(plf, p, working.path(), Messenger()));
    QCOMPARE(p.Count(), 0);
    QVERIFY(QDir(working.path()).isEmpty());
    // The list starts out filled to show that a refusal clears it rather than leaving the caller
    // with old names.
    QStringList names{QStringLiteral("stale")};
    QVERIFY(!ReadEntryNames(plf, names));
    QVERIFY(names.isEmpty());
}

// The first step gives the file's own names and settings; only the import needs the images.
void PresentationFileTest::parsingTouchesNoFile()
{
    Presentation record;
    // The second name leads out of the folder, which refuses the text. The good first entry must
    // not stay behind in the record, hence the count of 0.
    QVERIFY(ParsePresentationFile(Utf16(u"\uFEFF") + Header() + Utf16(u"gone.jpg,0,0\r\n../x,0,y") + Nul, record) == false);
    QCOMPARE(record.Count(), 0);
    QVERIFY(ParsePresentationFile(TalkFile(), record));
    QCOMPARE(record.Settings().Interval, 10);
    QCOMPARE(record.Settings().Repeat, 1);
    QCOMPARE(record.Settings().Effect, 1283);
    QCOMPARE(Names(record), (QStringList{QStringLiteral("Talk-001.jpg"), QStringLiteral("Talk-002.jpg")}));
    // Turning the parsed record back into bytes gives the same file, so parsing keeps the names,
    // settings and attributes as they were.
    QCOMPARE(PresentationFileBytes(record), TalkFile());

    StoredFixture f;
    f.AddImage(QStringLiteral("Talk-002.jpg"));
    // Looks in the folder for the names of the record and sorts them into kept and missing. It
    // copies nothing, as the empty working folder below shows.
    const PlfEntryReport found = FindStoredImages(record, f.stored.path());
    QCOMPARE(found.kept, QStringList{QStringLiteral("Talk-002.jpg")});
    QCOMPARE(found.missing, QStringList{QStringLiteral("Talk-001.jpg")});
    QVERIFY(f.WorkingFiles().isEmpty());

    Presentation imported;
    PlfEntryReport report;
    // The second stage takes the parsed record and the folder of its images and fills another
    // presentation with working names. The settings are carried over unchanged, and the report
    // must agree with the search made beforehand.
    QVERIFY(ImportPresentationImages(record, f.stored.path(), imported, f.working.path(), Messenger(), &report));
    QCOMPARE(imported.Settings(), record.Settings());
    QCOMPARE(Names(imported), QStringList{QStringLiteral("PRead_D-001.jpg")});
    QCOMPARE(report.kept, found.kept);
    QCOMPARE(report.missing, found.missing);
}

// A file refused for a line after good entries leaves no working copies of those entries behind.
void PresentationFileTest::refusedFileCopiesNothing_data()
{
    QTest::addColumn<QString>("lastLine");
    QTest::newRow("attribute 1") << QStringLiteral("b.jpg,1,0");
    QTest::newRow("name outside the folder") << QStringLiteral("../b.jpg,0,0");
    QTest::newRow("line without commas") << QStringLiteral("b.jpg");
}

void PresentationFileTest::refusedFileCopiesNothing()
{
    QFETCH(QString, lastLine);
    StoredFixture f;
    f.AddImage(QStringLiteral("a.jpg"));
    f.AddImage(QStringLiteral("b.jpg"));
    Presentation p;
    // Two good entries come first, so a reader copying line by line would have left
    // PRead_D-001.jpg and PRead_D-002.jpg behind by the time it met the bad one. Naming a.jpg
    // twice is no reason for refusal in itself.
    QVERIFY(!f.Read(Header() + Utf16(u"a.jpg,0,0\r\na.jpg,0,0\r\n") + Utf16(lastLine) + Nul, p));
    QCOMPARE(p.Count(), 0);
    QVERIFY(f.WorkingFiles().isEmpty());
}

void PresentationFileTest::readerNumbersPastNineHundredNinetyNine()
{
    StoredFixture f;
    f.AddImage(QStringLiteral("a.jpg"));
    f.AddImage(QStringLiteral("b.png"));
    QByteArray file = Header();
    // With 999 entries for one image and a last one for another, the thousandth is recognisable by
    // its extension and content.
    for (int i = 0; i < 999; ++i)
        file += Utf16(u"a.jpg,0,0\r\n");
    file += Utf16(u"b.png,0,0") + Nul;
    Presentation p;
    QVERIFY(f.Read(file, p));
    QCOMPARE(p.Count(), 1000);
    QCOMPARE(p.Entry(998).FileName, QStringLiteral("PRead_D-999.jpg"));
    // Three digits are a minimum width, not a limit: number 7 is written 007, while 1000 takes
    // four digits instead of being cut or starting again. Entry() counts from 0, so index 999 is
    // the thousandth.
    QCOMPARE(p.Entry(999).FileName, QStringLiteral("PRead_D-1000.png"));
    QCOMPARE(ReadBytes(f.working.filePath(QStringLiteral("PRead_D-1000.png"))), QByteArray("image b.png"));
}

void PresentationFileTest::readsSixHundredEntries()
{
    StoredFixture f;
    Presentation written;
    for (int i = 1; i <= 600; ++i) {
        // Pads the number with zeros to three digits, so 1 gives Talk-001.jpg and 600 gives
        // Talk-600.jpg.
        const QString name = QStringLiteral("Talk-%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        f.AddImage(name);
        QVERIFY(written.AppendPlain(name, 0, 0));
    }
    QVERIFY(WritePresentationFile(written, f.stored.path(), QStringLiteral("Talk"), Messenger()));
    Presentation p;
    QVERIFY(ReadPresentationFile(f.PlfPath(), p, f.working.path(), Messenger()));
    QCOMPARE(p.Count(), 600);   // more than a presentation may be given, but all of it is read
    QCOMPARE(p.Entry(599).FileName, QStringLiteral("PRead_D-600.jpg"));
    QCOMPARE(ReadBytes(f.working.filePath(QStringLiteral("PRead_D-600.jpg"))), QByteArray("image Talk-600.jpg"));
}

void PresentationFileTest::readerCannotOpen()
{
    QTemporaryDir folder;
    TestMessageSink sink;
    Presentation p;
    // A file that cannot be opened is answered with false and no message; telling the user is left
    // to the caller.
    QVERIFY(!ReadPresentationFile(folder.filePath(QStringLiteral("none.plf")), p, folder.path(), sink.Messages()));
    QVERIFY(!ReadPresentationFile(folder.path(), p, folder.path(), sink.Messages()));   // a folder
    QStringList names;
    QVERIFY(!ReadEntryNames(folder.filePath(QStringLiteral("none.plf")), names));
    QVERIFY(sink.numbers().isEmpty());
}

void PresentationFileTest::oversizedFileIsNotAPresentation_data()
{
    QTest::addColumn<qint64>("size");
    QTest::newRow("5 MiB") << qint64(5) * 1024 * 1024;
    QTest::newRow("200 MiB") << qint64(200) * 1024 * 1024;
}

void PresentationFileTest::oversizedFileIsNotAPresentation()
{
    QFETCH(qint64, size);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("huge.plf"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write(TalkFile()) > 0);
        // The example comes first and the added bytes read as zeros. Since text after the closing
        // zero is not read, the content by itself would pass, so the refusal rests on the size.
        QVERIFY(f.resize(size));   // sparse: costs no disk
    }
    // Too large to be a presentation file is not a want of memory: no message of its own.
    TestMessageSink sink;
    Presentation p;
    QVERIFY(!ReadPresentationFile(path, p, folder.path(), sink.Messages()));
    // The lighter ways of reading, for the record and for the names, keep the same size limit as
    // the full one.
    QVERIFY(!ReadPresentationRecord(path, p));
    QStringList names;
    QVERIFY(!ReadEntryNames(path, names));
    QCOMPARE(sink.numbers(), QList<int>{});
}

void PresentationFileTest::openingCopiesWithinBounds()
{
    // Four MiB serve as the working folder: room for a few small copies, far too little for the
    // images below.
    ScopedTmpfs medium("size=4m");
    if (!medium.Mounted())
        QSKIP("needs root to mount a file system");
    StoredFixture f;
    // An image far larger than any a presentation holds counts as missing (sparse: no disk).
    {
        QFile huge(f.stored.filePath(QStringLiteral("huge.jpg")));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.resize(qint64(100) * 1024 * 1024));
    }
    f.AddImage(QStringLiteral("a.jpg"));
    PlfEntryReport report;
    Presentation p;
    QVERIFY(WriteBytes(f.PlfPath(), Header() + Utf16(u"huge.jpg,0,0\r\na.jpg,0,0") + Nul));
    // The huge image is dropped like a missing one, so the read succeeds and a.jpg becomes number
    // 001. Trying to copy it would have filled the medium.
    QVERIFY(ReadPresentationFile(f.PlfPath(), p, medium.Path(), Messenger(), &report));
    QCOMPARE(report.missing, QStringList{QStringLiteral("huge.jpg")});
    QCOMPARE(Names(p), QStringList{QStringLiteral("PRead_D-001.jpg")});

    // One image named so often that its copies would not fit the working folder's medium:
    // nothing is copied, and the medium's being full is said.
    QVERIFY(QFile::remove(medium.Path() + QStringLiteral("/PRead_D-001.jpg")));
    {
        QFile large(f.stored.filePath(QStringLiteral("large.jpg")));
        QVERIFY(large.open(QIODevice::WriteOnly));
        QVERIFY(large.write(QByteArray(1024 * 1024, 'x')) == 1024 * 1024);
    }
    QString entries;
    // Twenty entries of 1 MiB each come to 20 MiB against the 4 MiB available, though the stored
    // folder holds the image just once. The amount to copy goes by entries, not by distinct files.
    for (int i = 0; i < 20; ++i)
        entries += QStringLiteral("large.jpg,0,0\r\n");
    entries += QStringLiteral("a.jpg,0,0");
    QVERIFY(WriteBytes(f.PlfPath(), Header() + Utf16(entries) + Nul));
    TestMessageSink sink;
    Presentation q;
    QVERIFY(!ReadPresentationFile(f.PlfPath(), q, medium.Path(), sink.Messages()));
    // Said once for the whole read, not once per entry, and with the same number the writer uses
    // for a full medium.
    QCOMPARE(sink.numbers(), QList<int>{185});
    QCOMPARE(QDir(medium.Path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void PresentationFileTest::entryNames_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QStringList>("names");
    const QStringList talk{QStringLiteral("Talk-001.jpg"), QStringLiteral("Talk-002.jpg")};
    QTest::newRow("example") << TalkFile() << true << talk;
    // The settings and attributes here would make the full read refuse the file. Listing the names
    // needs the structure alone: the keys in their order, "[File]", and two commas in every entry
    // line.
    QTest::newRow("values are not checked") << Utf16(u"\uFEFF[Settings]\r\nInterval=15\r\nRepeat=9\r\nEnd=x\r\nEffect=\r\nSize=1\r\n[File]\r\n")
            + Utf16(u"Talk-001.jpg,7,9\r\nTalk-002.jpg,0,0\r\n") << true << talk;
    QTest::newRow("commas in the name") << Header() + Utf16(u"my,photo.jpg,0,0") + Nul << true
                                        << QStringList{QStringLiteral("my,photo.jpg")};
    // The names come from the text alone and no image is looked for, so nothing has to exist
    // beside the .plf.
    QTest::newRow("missing images are listed too") << Header() + Utf16(u"gone.jpg,0,0") + Nul << true
                                                   << QStringList{QStringLiteral("gone.jpg")};
    QTest::newRow("no entries") << Header() << true << QStringList{};
    QTest::newRow("key out of place") << Utf16(u"[Settings]\r\nRepeat=0\r\nInterval=0\r\nEnd=0\r\nEffect=0\r\nSize=0\r\n[File]\r\n")
                                      << false << QStringList{};
    QTest::newRow("two leading characters") << Utf16(u"xx") + TalkFile() << false << QStringList{};
    QTest::newRow("line without two commas") << Header() + Utf16(u"Talk-001.jpg,0,0\r\nTalk-002.jpg") + Nul
                                             << false << QStringList{};
}

void PresentationFileTest::entryNames()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, readable);
    QFETCH(QStringList, names);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Talk.plf"));
    QVERIFY(WriteBytes(path, file));
    // Starting with an old name shows that the list is replaced, not added to, and that it ends up
    // empty when the file is refused.
    QStringList got{QStringLiteral("stale")};
    QCOMPARE(ReadEntryNames(path, got), readable);
    QCOMPARE(got, names);
}

void PresentationFileTest::writeFailsWhenTheFolderIsGone()
{
    QTemporaryDir folder;
    TestMessageSink sink;
    Presentation p;
    // The writer does not create the folder it is given. It fails, reports message 171, and the
    // parent folder stays empty.
    QVERIFY(!WritePresentationFile(p, folder.filePath(QStringLiteral("removed")), QStringLiteral("Talk"), sink.Messages()));
    QCOMPARE(sink.numbers(), QList<int>{171});
    QVERIFY(QDir(folder.path()).isEmpty());
}

void PresentationFileTest::writeFailsOnReadOnlyMedium()
{
    ScopedTmpfs medium("size=256k");
    if (!medium.Mounted())
        QSKIP("needs root to mount a file system");
    Presentation p;
    QVERIFY(p.AppendPlain(QStringLiteral("a.jpg"), 0, 0));
    // This has to come before the remount, after which nothing more can be written.
    QVERIFY(WriteBytes(medium.Path() + QStringLiteral("/Talk.plf"), "older"));
    QVERIFY(medium.RemountReadOnly());

    TestMessageSink sink;
    // Replacing an existing file and creating a new one must fail alike, each with its own message
    // 166, and the existing file keeps its content.
    QVERIFY(!WritePresentationFile(p, medium.Path(), QStringLiteral("Talk"), sink.Messages()));
    QVERIFY(!WritePresentationFile(p, medium.Path(), QStringLiteral("New"), sink.Messages()));
    QCOMPARE(sink.numbers(), (QList<int>{166, 166}));
    QCOMPARE(ReadBytes(medium.Path() + QStringLiteral("/Talk.plf")), QByteArray("older"));
}

void PresentationFileTest::writeFailsOnFullMedium()
{
    ScopedTmpfs medium("size=64k");
    if (!medium.Mounted())
        QSKIP("needs root to mount a file system");
    // Stored while there is still room, so that the later failure has an older file to spare.
    QVERIFY(WriteBytes(medium.Path() + QStringLiteral("/Talk.plf"), "older"));
    {
        // Fill the medium to its last byte.
        QFile filler(medium.Path() + QStringLiteral("/filler"));
        // Unbuffered, so each write reaches the medium at once and its result tells how much
        // fitted. With buffering, the lack of room could surface only at a later flush.
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        // Runs until a write is short or fails. A short last write has used up what was left, so
        // the size of the medium need not be a multiple of the block.
        while (filler.write(block) == block.size()) {
        }
    }
    Presentation p;
    for (int i = 0; i < 50; ++i)
        QVERIFY(p.AppendPlain(QStringLiteral("Talk-%1.jpg").arg(i), 0, 0));

    TestMessageSink sink;
    QVERIFY(!WritePresentationFile(p, medium.Path(), QStringLiteral("Talk"), sink.Messages()));
    QVERIFY(!WritePresentationFile(p, medium.Path(), QStringLiteral("New"), sink.Messages()));
    QCOMPARE(sink.numbers(), (QList<int>{185, 185}));
    // The older file survives in full, so a failed write costs the user nothing that was stored
    // before.
    QCOMPARE(ReadBytes(medium.Path() + QStringLiteral("/Talk.plf")), QByteArray("older"));
    // Nothing half-written is left behind.
    QStringList left = QDir(medium.Path()).entryList(QDir::Files | QDir::Hidden);
    // This sort compares character codes, which puts the upper-case T before the lower-case f; the
    // order of the directory listing itself does not matter then.
    left.sort();
    QCOMPARE(left, (QStringList{QStringLiteral("Talk.plf"), QStringLiteral("filler")}));

    // Once there is room again the same write goes through.
    QVERIFY(QFile::remove(medium.Path() + QStringLiteral("/filler")));
    // Drops the two messages from the failed writes, so the check at the end concerns the last
    // write alone.
    sink.clear();
    QVERIFY(WritePresentationFile(p, medium.Path(), QStringLiteral("Talk"), sink.Messages()));
    QVERIFY(sink.numbers().isEmpty());
}

// A core application is enough, since no test here shows anything on screen. The .moc include
// below belongs to the class as well: a Q_OBJECT class defined in a source file needs its
// generated code compiled in the same unit.
KV_TEST_MAIN(PresentationFileTest, QCoreApplication)
#include "PresentationFileTest.moc"
