/*
 * Exercises loading, correcting and saving the INI settings against a real file on disk. A typical
 * test puts bytes at SettingsFilePath(), lets LoadSettings fill a fresh AppSettings, then compares
 * fields, or the bytes that SaveSettings leaves behind. Data tables pair an input with the value
 * expected from it, and the test function of the same name runs once per row. The settings file
 * and the documents folder are shared state, which init() clears before each run so that no row
 * depends on another.
 */
#include "TestEnvironment.h"
#include "app/SettingsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>

#include <sys/stat.h>

class SettingsFileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void path();
    void firstRun();
    void corrections_data();
    void corrections();
    void correctedValuesAreWrittenBack();
    void hiddenSlidesChoiceRoundTrip();
    void folders_data();
    void folders();
    void hostileFiles_data();
    void hostileFiles();
    void fifoDoesNotBlock();
    void saveKeepsForeignKeys();
    void oversizedFileIsNeverCut();
    void setConversionFormat_data();
    void setConversionFormat();
    void leadingInteger_data();
    void leadingInteger();

private:
    static QString Documents();
    static void WriteSettings(const QByteArray& body);
    static QByteArray ReadSettings();
};

QString SettingsFileTest::Documents()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// The QFile closes when this helper returns, so the bytes are flushed before the caller loads
// them. QVERIFY returns only from the function it stands in: if the open fails, the test is marked
// failed but the caller still goes on.
void SettingsFileTest::WriteSettings(const QByteArray& body)
{
    // init() removes the whole folder, and QFile does not create missing parent folders when it
    // opens a file for writing.
    QDir().mkpath(QFileInfo(SettingsFilePath()).path());
    QFile file(SettingsFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(body);
}

// A missing file and an empty one both give an empty array, so compare against content that is not
// empty.
QByteArray SettingsFileTest::ReadSettings()
{
    QFile file(SettingsFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Qt Test calls this slot by its name before each test function, and before each row of a
// data-driven one.
void SettingsFileTest::init()
{
    QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
         + QStringLiteral("/TAVRO")).removeRecursively();
    // This also deletes a shows folder that an earlier row had created, which folders() needs when
    // it checks whether the load created one.
    QDir(Documents()).removeRecursively();
    QDir().mkpath(Documents());
}

void SettingsFileTest::path()
{
    // XDG_CONFIG_HOME must be set for this to hold: an unset variable reads as an empty string,
    // and the expected path would then start at /TAVRO.
    QCOMPARE(SettingsFilePath(),
             qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/TAVRO/Korvantaplex_trial/KVPX.INI"));
}

void SettingsFileTest::firstRun()
{
    AppSettings settings;
    // A value that is neither the default nor in a file. The save below expects QUALITY_H=100, so
    // a load without a file must reset fields and not just leave them.
    settings.QUALITY_H = 7;
    QVERIFY(LoadSettings(settings));
    // Loading creates the settings folder even though it does not create the file.
    QVERIFY(QFileInfo(QFileInfo(SettingsFilePath()).path()).isDir());
    QCOMPARE(settings.PPTF_DEFAULT_FOLDER, Documents());
    QCOMPARE(settings.HOLD_DEFAULT_FOLDER, Documents() + QStringLiteral("/Korvantaplex_Files"));
    QVERIFY(QFileInfo(settings.HOLD_DEFAULT_FOLDER).isDir());
    QVERIFY(!QFile::exists(SettingsFilePath()));   // read only; written at exit

    SaveSettings(settings);
    // The whole file is compared, so key order and plain \n line ends are fixed here. No WINDOW_
    // key appears: window fields that were never set must not be written.
    const QByteArray expected = "[KVPX INIT DATA]\n"
                                "PPTF_DEFAULT_FOLDER=" + Documents().toUtf8() + "\n"
                                "HOLD_DEFAULT_FOLDER=" + Documents().toUtf8() + "/Korvantaplex_Files\n"
                                "IMAGE_TRANS_SIZE=1024\n"
                                "BACKUP_DATA=1\n"
                                "CONV_DEFAULT_FORMAT=2\n"
                                "QUALITY_H=100\n"
                                "QUALITY_M=92\n"
                                "QUALITY_L=92\n"
                                "SKIP_HIDDEN_SLIDES=0\n";
    QCOMPARE(ReadSettings(), expected);
}

// Each row gives one line of the file, the field it sets and the value expected after loading.
// Values such as 257 or 306 are chosen because cutting them to one byte would give something
// valid, so narrowing before the range check would show.
void SettingsFileTest::corrections_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("expected");
    QTest::newRow("size 2048") << QByteArray("IMAGE_TRANS_SIZE=2048") << "IMAGE_TRANS_SIZE" << 1024;
    QTest::newRow("size 1024 + 65536") << QByteArray("IMAGE_TRANS_SIZE=66560") << "IMAGE_TRANS_SIZE" << 1024;
    QTest::newRow("backup 0") << QByteArray("BACKUP_DATA=0") << "BACKUP_DATA" << 1;
    QTest::newRow("backup 257 takes the default") << QByteArray("BACKUP_DATA=257") << "BACKUP_DATA" << 1;
    QTest::newRow("format 3") << QByteArray("CONV_DEFAULT_FORMAT=3") << "CONV_DEFAULT_FORMAT" << 2;
    QTest::newRow("format 1 stays") << QByteArray("CONV_DEFAULT_FORMAT=1") << "CONV_DEFAULT_FORMAT" << 1;
    // Out of range is the default: a value is never narrowed into range first.
    QTest::newRow("format 257 takes the default") << QByteArray("CONV_DEFAULT_FORMAT=257") << "CONV_DEFAULT_FORMAT" << 2;
    QTest::newRow("format 0") << QByteArray("CONV_DEFAULT_FORMAT=0") << "CONV_DEFAULT_FORMAT" << 2;
    QTest::newRow("high 356 takes the default") << QByteArray("QUALITY_H=356") << "QUALITY_H" << 100;
    // 306 - 256 = 50 is a valid quality, so a result of 50 here would mean the number was narrowed
    // before it was checked.
    QTest::newRow("high 306 takes the default") << QByteArray("QUALITY_H=306") << "QUALITY_H" << 100;
    QTest::newRow("high 50") << QByteArray("QUALITY_H=50") << "QUALITY_H" << 50;
    QTest::newRow("high 0") << QByteArray("QUALITY_H=0") << "QUALITY_H" << 100;
    QTest::newRow("high not a number") << QByteArray("QUALITY_H=abc") << "QUALITY_H" << 100;
    // The number does not fit an int. It saturates to the largest int, which is above 100, and so
    // the default applies.
    QTest::newRow("high huge saturates") << QByteArray("QUALITY_H=99999999999") << "QUALITY_H" << 100;
    QTest::newRow("middle 0") << QByteArray("QUALITY_M=0") << "QUALITY_M" << 92;
    QTest::newRow("middle 101") << QByteArray("QUALITY_M=101") << "QUALITY_M" << 92;
    QTest::newRow("middle 100 stays") << QByteArray("QUALITY_M=100") << "QUALITY_M" << 100;
    QTest::newRow("middle 1 stays") << QByteArray("QUALITY_M=1") << "QUALITY_M" << 1;
    // Leading blanks and one plus sign are skipped, and reading stops at the blank after 75.
    QTest::newRow("middle leading digits") << QByteArray("QUALITY_M= +75 percent") << "QUALITY_M" << 75;
    QTest::newRow("middle quoted") << QByteArray("QUALITY_M=\"80\"") << "QUALITY_M" << 80;
    QTest::newRow("middle key in lower case") << QByteArray("quality_m=60") << "QUALITY_M" << 60;
    QTest::newRow("low -1 takes the default") << QByteArray("QUALITY_L=-1") << "QUALITY_L" << 92;
    QTest::newRow("low -200 takes the default") << QByteArray("QUALITY_L=-200") << "QUALITY_L" << 92;
    // -156 + 256 = 100, the top of the valid range, so only a check on the full int gives 92 here.
    QTest::newRow("low -156 takes the default") << QByteArray("QUALITY_L=-156") << "QUALITY_L" << 92;
    QTest::newRow("low 266 takes the default") << QByteArray("QUALITY_L=266") << "QUALITY_L" << 92;
    QTest::newRow("low 300 takes the default") << QByteArray("QUALITY_L=300") << "QUALITY_L" << 92;
    QTest::newRow("middle 356 takes the default") << QByteArray("QUALITY_M=356") << "QUALITY_M" << 92;
    QTest::newRow("low empty") << QByteArray("QUALITY_L=") << "QUALITY_L" << 92;
    // Only 19 characters are read: the 50 at the end never arrives.
    QTest::newRow("19 characters read") << QByteArray("QUALITY_L=000000000000000000050") << "QUALITY_L" << 92;
    // The digits end within the 19 characters, so 50 arrives and the letters after it do no harm.
    QTest::newRow("19 characters, digits fit") << QByteArray("QUALITY_L=0000000000000000050xyz") << "QUALITY_L" << 50;
    // The window's size: a size no screen has is no size; the window then takes its own.
    QTest::newRow("width 1200") << QByteArray("WINDOW_WIDTH=1200") << "WINDOW_WIDTH" << 1200;
    // 0 stands for no stored size.
    QTest::newRow("width 70000 is none") << QByteArray("WINDOW_WIDTH=70000") << "WINDOW_WIDTH" << 0;
    QTest::newRow("height -5 is none") << QByteArray("WINDOW_HEIGHT=-5") << "WINDOW_HEIGHT" << 0;
    QTest::newRow("maximised 1") << QByteArray("WINDOW_MAXIMISED=1") << "WINDOW_MAXIMISED" << 1;
    QTest::newRow("maximised 2 is not") << QByteArray("WINDOW_MAXIMISED=2") << "WINDOW_MAXIMISED" << 0;
    // Anything but 1 converts hidden slides, as a file without the key does.
    QTest::newRow("hidden slides left out") << QByteArray("SKIP_HIDDEN_SLIDES=1") << "SKIP_HIDDEN_SLIDES" << 1;
    QTest::newRow("hidden slides taken") << QByteArray("SKIP_HIDDEN_SLIDES=0") << "SKIP_HIDDEN_SLIDES" << 0;
    QTest::newRow("hidden 2 takes them") << QByteArray("SKIP_HIDDEN_SLIDES=2") << "SKIP_HIDDEN_SLIDES" << 0;
    QTest::newRow("hidden 257 takes them") << QByteArray("SKIP_HIDDEN_SLIDES=257") << "SKIP_HIDDEN_SLIDES" << 0;
    QTest::newRow("hidden yes takes them") << QByteArray("SKIP_HIDDEN_SLIDES=yes") << "SKIP_HIDDEN_SLIDES" << 0;
    QTest::newRow("hidden -1 takes them") << QByteArray("SKIP_HIDDEN_SLIDES=-1") << "SKIP_HIDDEN_SLIDES" << 0;
}

// Looks a field up by its key name and widens it to int, so that one test body can serve all rows.
// An unknown name gives -1, which no row expects, so a row for a field not listed here fails.
static int Field(const AppSettings& s, const QString& name)
{
    if (name == QLatin1String("IMAGE_TRANS_SIZE")) return s.IMAGE_TRANS_SIZE;
    if (name == QLatin1String("BACKUP_DATA")) return s.BACKUP_DATA;
    if (name == QLatin1String("CONV_DEFAULT_FORMAT")) return s.CONV_DEFAULT_FORMAT;
    if (name == QLatin1String("QUALITY_H")) return s.QUALITY_H;
    if (name == QLatin1String("QUALITY_M")) return s.QUALITY_M;
    if (name == QLatin1String("QUALITY_L")) return s.QUALITY_L;
    if (name == QLatin1String("WINDOW_WIDTH")) return s.WINDOW_WIDTH;
    if (name == QLatin1String("WINDOW_HEIGHT")) return s.WINDOW_HEIGHT;
    if (name == QLatin1String("WINDOW_MAXIMISED")) return s.WINDOW_MAXIMISED;
    if (name == QLatin1String("SKIP_HIDDEN_SLIDES")) return s.SKIP_HIDDEN_SLIDES;
    return -1;
}

void SettingsFileTest::corrections()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, field);
    QFETCH(int, expected);
    // The line ends are \r\n here, while other tests write \n, so a stray \r must not spoil the
    // value or the header.
    WriteSettings("[KVPX INIT DATA]\r\n" + line + "\r\n");
    AppSettings settings;
    QVERIFY(LoadSettings(settings));
    QCOMPARE(Field(settings, field), expected);
    // Every other field keeps its default.
    const AppSettings defaults;
    // A new field belongs both in this list and in Field(). If it is missing from Field(), both
    // sides below are -1 and the comparison proves nothing.
    for (const char* other : {"IMAGE_TRANS_SIZE", "BACKUP_DATA", "CONV_DEFAULT_FORMAT", "QUALITY_H",
                              "QUALITY_M", "QUALITY_L", "WINDOW_WIDTH", "WINDOW_HEIGHT", "WINDOW_MAXIMISED",
                              "SKIP_HIDDEN_SLIDES"}) {
        const QString name = QString::fromLatin1(other);
        if (name != field)
            QCOMPARE(Field(settings, name), Field(defaults, name));
    }
}

// Correction happens while loading, so saving the loaded settings is enough to repair the file.
// The \n on both sides of each pattern pins the complete line: without the last one, QUALITY_L=92
// would also match QUALITY_L=920.
void SettingsFileTest::correctedValuesAreWrittenBack()
{
    WriteSettings("[KVPX INIT DATA]\nIMAGE_TRANS_SIZE=2048\nQUALITY_L=-1\nQUALITY_H=55\n");
    AppSettings settings;
    QVERIFY(LoadSettings(settings));
    SaveSettings(settings);
    const QByteArray saved = ReadSettings();
    QVERIFY(saved.contains("\nIMAGE_TRANS_SIZE=1024\n"));
    QVERIFY(saved.contains("\nQUALITY_L=92\n"));
    QVERIFY(saved.contains("\nQUALITY_H=55\n"));
    // The old line must be replaced; adding a second one would leave 2048 in the file.
    QCOMPARE(saved.count("IMAGE_TRANS_SIZE"), 1);
}

void SettingsFileTest::hiddenSlidesChoiceRoundTrip()
{
    // Chosen, kept over a restart, and chosen back: the file must say 0 again, not keep the 1.
    AppSettings settings;
    QVERIFY(LoadSettings(settings));
    // QCOMPARE wants both sides to have the same type, so the field is cast to int, as in the
    // other direct comparisons.
    QCOMPARE(int(settings.SKIP_HIDDEN_SLIDES), 0);
    settings.SKIP_HIDDEN_SLIDES = 1;
    SaveSettings(settings);
    AppSettings restarted;
    QVERIFY(LoadSettings(restarted));
    QCOMPARE(int(restarted.SKIP_HIDDEN_SLIDES), 1);
    restarted.SKIP_HIDDEN_SLIDES = 0;
    SaveSettings(restarted);
    AppSettings again;
    QVERIFY(LoadSettings(again));
    QCOMPARE(int(again.SKIP_HIDDEN_SLIDES), 0);
    QCOMPARE(ReadSettings().count("SKIP_HIDDEN_SLIDES="), 1);
}

// A slides folder that cannot be used falls back to the documents folder itself, a shows folder to
// a subfolder of it. The rows break one of the two at a time to show that each is judged on its
// own.
void SettingsFileTest::folders_data()
{
    // Paths relative to the test's home; "@docs" is the documents folder.
    QTest::addColumn<QString>("pptf");
    QTest::addColumn<QString>("hold");
    QTest::addColumn<QString>("expectedPptf");
    QTest::addColumn<QString>("expectedHold");
    const QString files = QStringLiteral("@docs/Korvantaplex_Files");
    QTest::newRow("existing folders kept") << "slides" << "shows" << "slides" << "shows";
    QTest::newRow("slides folder is a file") << "file.txt" << "shows" << "@docs" << "shows";
    QTest::newRow("slides folder removed") << "gone" << "shows" << "@docs" << "shows";
    QTest::newRow("shows folder removed") << "slides" << "gone" << "slides" << files;
    QTest::newRow("shows folder is a file") << "slides" << "file.txt" << "slides" << files;
    QTest::newRow("empty values") << "" << "" << "@docs" << files;
    // A Linux file name may have at most 255 bytes, so no folder of this name can exist.
    QTest::newRow("over-long paths refused") << QString(5000, u'x') << QString(5000, u'y') << "@docs" << files;
}

void SettingsFileTest::folders()
{
    QFETCH(QString, pptf);
    QFETCH(QString, hold);
    QFETCH(QString, expectedPptf);
    QFETCH(QString, expectedHold);
    const QString home = QDir::homePath();
    QDir(home + QStringLiteral("/slides")).mkpath(QStringLiteral("."));
    QDir(home + QStringLiteral("/shows")).mkpath(QStringLiteral("."));
    // The temporary QFile creates an empty file and closes it at the end of the statement. It
    // stands for a path that exists but is not a folder; "gone" is never created.
    QFile(home + QStringLiteral("/file.txt")).open(QIODevice::WriteOnly);
    // Turns a table entry into a full path: "slides" becomes home/slides, and
    // "@docs/Korvantaplex_Files" becomes the documents folder plus what follows the five
    // characters of "@docs". An empty entry stays empty, or the "empty values" row would write the
    // home folder instead.
    auto resolve = [&](const QString& p) {
        if (p.startsWith(QLatin1String("@docs")))
            return Documents() + p.mid(5);
        return p.isEmpty() ? p : home + u'/' + p;
    };
    WriteSettings("[KVPX INIT DATA]\nPPTF_DEFAULT_FOLDER=" + resolve(pptf).toUtf8()
                  + "\nHOLD_DEFAULT_FOLDER=" + resolve(hold).toUtf8() + "\n");
    AppSettings settings;
    QVERIFY(LoadSettings(settings));
    QCOMPARE(settings.PPTF_DEFAULT_FOLDER, resolve(expectedPptf));
    QCOMPARE(settings.HOLD_DEFAULT_FOLDER, resolve(expectedHold));
    // Where the fallback applies, init() has just deleted this folder, so the load itself must
    // have made it.
    QVERIFY(QFileInfo(settings.HOLD_DEFAULT_FOLDER).isDir());
    // Only the shows folder's replacement is created.
    QCOMPARE(QFileInfo::exists(Documents() + QStringLiteral("/Korvantaplex_Files")),
             expectedHold.startsWith(QLatin1String("@docs")));
}

void SettingsFileTest::hostileFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("qualityM");
    QByteArray random(64 * 1024, '\0');
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator generator(4711);
    for (char& c : random)
        c = char(generator.bounded(256));
    QTest::newRow("random bytes") << random << 92;
    // The line break before the header ends the random line, so that the header starts a line of
    // its own.
    QTest::newRow("random bytes around a key") << random + "\n[KVPX INIT DATA]\nQUALITY_M=70\n" + random << 70;
    QTest::newRow("NULs") << QByteArray(4096, '\0') << 92;
    // The literal is split because \05 would be read as one octal escape. The length is given
    // because a plain conversion stops at the NUL: 17 bytes of header line, 10 for "QUALITY_M=",
    // then 7, NUL and 5 make 30, leaving out the final \n. The value ends at the NUL, so 7 is read
    // and not 75.
    QTest::newRow("NUL inside the value") << QByteArray("[KVPX INIT DATA]\nQUALITY_M=7\0" "5\n", 30) << 7;
    QTest::newRow("no '=' anywhere") << QByteArray("[KVPX INIT DATA]\nQUALITY_M 70\nQUALITY_M\n") << 92;
    // 500 KiB stays below the 1 MiB that is read, so the key after the long line must still be
    // found.
    QTest::newRow("very long line before the key")
        << "[KVPX INIT DATA]\nX=" + QByteArray(500 * 1024, 'x') + "\nQUALITY_M=70\n" << 70;
    QTest::newRow("very long value") << "[KVPX INIT DATA]\nQUALITY_M=" + QByteArray(500 * 1024, '9') << 92;
    // Here the key lies beyond the first MiB and is never seen, so the default stands.
    QTest::newRow("larger than anything we read")
        << QByteArray(3 * 1024 * 1024, '[') + "\n[KVPX INIT DATA]\nQUALITY_M=70\n" << 92;
    QTest::newRow("only a header") << QByteArray("[KVPX INIT DATA") << 92;
    // A little-endian byte order mark, then letters with a NUL after each: the header does not
    // match in this form.
    QTest::newRow("UTF-16 file") << QByteArray("\xff\xfe[\0K\0V\0P\0X\0", 12) << 92;
}

// Loads, saves and loads again, so a save on top of such a file must neither fail nor change what
// is read back. QUALITY_M is the probe; the high quality and the slides folder must stay at their
// defaults.
void SettingsFileTest::hostileFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(int, qualityM);
    WriteSettings(file);
    AppSettings settings;
    QVERIFY(LoadSettings(settings));
    QCOMPARE(int(settings.QUALITY_M), qualityM);
    QCOMPARE(int(settings.QUALITY_H), 100);
    QCOMPARE(settings.PPTF_DEFAULT_FOLDER, Documents());
    SaveSettings(settings);
    AppSettings again;
    QVERIFY(LoadSettings(again));
    QCOMPARE(int(again.QUALITY_M), qualityM);
    QCOMPARE(again.HOLD_DEFAULT_FOLDER, settings.HOLD_DEFAULT_FOLDER);
}

// Opening a FIFO for reading normally waits until someone opens it for writing, and here nobody
// does. Returning from LoadSettings at all is the main point; the defaults show that it was
// treated like a missing file.
void SettingsFileTest::fifoDoesNotBlock()
{
    QDir().mkpath(QFileInfo(SettingsFilePath()).path());
    QCOMPARE(::mkfifo(QFile::encodeName(SettingsFilePath()).constData(), 0600), 0);
    AppSettings settings;
    QVERIFY(LoadSettings(settings));
    QCOMPARE(int(settings.QUALITY_H), 100);
    QFile::remove(SettingsFilePath());
}

// QUALITY_H stands in two sections, and only the one under [KVPX INIT DATA] may be read or
// changed: 60 becomes 70 in place while the 5 under [Other] stays. The long prefix check also
// fixes the hand-written comment, the unknown key and the order; keys the file lacked come after
// them.
void SettingsFileTest::saveKeepsForeignKeys()
{
    WriteSettings("; written by hand\n[Other]\nQUALITY_H=5\n[KVPX INIT DATA]\nEXTRA=1\nQUALITY_H=60\n");
    AppSettings settings;
    QVERIFY(LoadSettings(settings));
    QCOMPARE(int(settings.QUALITY_H), 60);
    settings.QUALITY_H = 70;
    SaveSettings(settings);
    const QByteArray saved = ReadSettings();
    QVERIFY(saved.startsWith("; written by hand\n[Other]\nQUALITY_H=5\n[KVPX INIT DATA]\nEXTRA=1\nQUALITY_H=70\n"));
    QVERIFY(saved.contains("\nQUALITY_L=92\n"));
}

void SettingsFileTest::oversizedFileIsNeverCut()
{
    // Only the first MiB is read; writing back what was read would lose the rest.
    const QByteArray file = "[KVPX INIT DATA]\nQUALITY_M=70\n; " + QByteArray(3 * 1024 * 1024, 'x') + "\nEND=1\n";
    WriteSettings(file);
    AppSettings settings;
    QVERIFY(LoadSettings(settings));
    QCOMPARE(int(settings.QUALITY_M), 70);
    settings.QUALITY_H = 60;
    SaveSettings(settings);
    // The file must be identical byte for byte, which means the new QUALITY_H of 60 is given up
    // rather than the tail of the file.
    QCOMPARE(ReadSettings(), file);
}

void SettingsFileTest::setConversionFormat_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("stored");
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("2") << 2 << 2;
    QTest::newRow("0") << 0 << 2;
    QTest::newRow("3") << 3 << 2;
    QTest::newRow("257") << 257 << 2;
    QTest::newRow("-1") << -1 << 2;
}

void SettingsFileTest::setConversionFormat()
{
    QFETCH(int, value);
    QFETCH(int, stored);
    AppSettings settings;
    // Starting from 1 shows that a refused value stores 2 and does not just leave the old format
    // in place.
    settings.CONV_DEFAULT_FORMAT = 1;
    SetConversionFormat(settings, value);
    QCOMPARE(int(settings.CONV_DEFAULT_FORMAT), stored);
}

// The parser takes optional blanks, at most one sign, then ASCII digits up to the first other
// character. With no digits the result is 0, and numbers outside int stop at its nearest limit.
void SettingsFileTest::leadingInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("digits") << "42" << 42;
    QTest::newRow("blanks and plus") << " \t+42" << 42;
    QTest::newRow("minus") << "-42" << -42;
    QTest::newRow("stops at a letter") << "12ab3" << 12;
    QTest::newRow("letter first") << "a12" << 0;
    QTest::newRow("sign alone") << "-" << 0;
    QTest::newRow("two signs") << "+-1" << 0;
    QTest::newRow("empty") << "" << 0;
    // Unicode counts these as decimal digits, so a test such as QChar::isDigit would accept them.
    QTest::newRow("full-width digits are not digits") << "１２" << 0;
    QTest::newRow("largest") << "2147483647" << 2147483647;
    QTest::newRow("above largest") << "2147483648" << 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int, and the minus sign would
    // only be applied to it afterwards.
    QTest::newRow("smallest") << "-2147483648" << int(-2147483647 - 1);
    QTest::newRow("far below") << "-9999999999999999999" << int(-2147483647 - 1);
}

void SettingsFileTest::leadingInteger()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(LeadingInteger(text), value);
}

// The class with Q_OBJECT lives in this .cpp, so its moc output has to be included below, after
// the class definition.
KV_TEST_MAIN(SettingsFileTest, QCoreApplication)
#include "SettingsFileTest.moc"
