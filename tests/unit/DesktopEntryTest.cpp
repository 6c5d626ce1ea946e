#include "TestEnvironment.h"
#include "Utf16Bytes.h"
#include "session/DropOutcome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QTest>

// What the file manager needs to open a .plf with the program: a valid desktop entry that names
// the types the program takes, and a MIME type that knows a .plf by its name and by its bytes.
class DesktopEntryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void entryIsValid();
    void metainfoIsValid();
    void entryTakesWhatTheProgramOpens();
    void presentationRecognised_data();
    void presentationRecognised();

private:
    QString m_dataHome;
};

namespace {

const QString PresentationType = QStringLiteral("application/x-korvantaplex-presentation");
const QString EntryPath = SourceDir() + QStringLiteral("/packaging/org.example.korvantaplex.desktop");

// Returns the text after the first line that begins with the key and '=', so "Exec" gives
// "korvantaplex %F" and a line such as "TryExec=" does not match. Group headers are ignored: if
// two groups hold the key, the first in the file wins. An unreadable file and a missing key both
// give a null string, which then fails the caller's comparison.
QString EntryValue(const QString& key)
{
    QFile file(EntryPath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(key + u'='))
            return line.mid(key.size() + 1);
    }
    return QString();
}

} // namespace

void DesktopEntryTest::initTestCase()
{
    // The type is compiled into a MIME database of the test's own data folder, which Qt reads
    // before the system's.
    m_dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // With an empty value the paths below would start at /mime, outside the test's folder.
    QVERIFY(!m_dataHome.isEmpty());
    const QString packages = m_dataHome + QStringLiteral("/mime/packages");
    QVERIFY(QDir().mkpath(packages));
    // QFile::copy does not overwrite, so the data folder must not hold the package from an earlier
    // run.
    QVERIFY(QFile::copy(SourceDir() + QStringLiteral("/packaging/korvantaplex-mime.xml"),
                        packages + QStringLiteral("/korvantaplex.xml")));
    QProcess update;
    update.start(QStringLiteral("update-mime-database"), {m_dataHome + QStringLiteral("/mime")});
    QVERIFY2(update.waitForFinished(60000), "update-mime-database (shared-mime-info) did not run");
    QCOMPARE(update.exitCode(), 0);
    // Warnings can come with exit code 0, so any text on the error channel fails the test too.
    QVERIFY2(update.readAllStandardError().isEmpty(), "the MIME package has faults");
}

void DesktopEntryTest::entryIsValid()
{
    QProcess validate;
    // Both channels are merged so that the report shown on failure holds all the validator wrote.
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(QStringLiteral("desktop-file-validate"), {EntryPath});
    QVERIFY2(validate.waitForFinished(60000), "desktop-file-validate (desktop-file-utils) did not run");
    const QByteArray report = validate.readAll();
    QVERIFY2(validate.exitCode() == 0 && report.isEmpty(), report.constData());
}

void DesktopEntryTest::metainfoIsValid()
{
    // What software centres list: it must name the entry above. --no-net: the screenshots' and the
    // home page's addresses are not fetched (tests reach no network).
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(QStringLiteral("appstreamcli"),
                   {QStringLiteral("validate"), QStringLiteral("--no-net"), QStringLiteral("--pedantic"),
                    SourceDir() + QStringLiteral("/packaging/org.example.korvantaplex.metainfo.xml")});
    QVERIFY2(validate.waitForFinished(60000), "appstreamcli (appstream) did not run");
    const QByteArray report = validate.readAll();
    QVERIFY2(validate.exitCode() == 0, report.constData());
    QVERIFY2(!report.contains("W:") && !report.contains("E:") && !report.contains("I:"), report.constData());
}

void DesktopEntryTest::entryTakesWhatTheProgramOpens()
{
    // Several files at once, as local paths: the program adds or opens them like a drop.
    QCOMPARE(EntryValue(QStringLiteral("Exec")), QStringLiteral("korvantaplex %F"));
    // A desktop entry list may end with a semicolon, which would otherwise give an empty last
    // type.
    const QStringList types = EntryValue(QStringLiteral("MimeType")).split(u';', Qt::SkipEmptyParts);
    QMimeDatabase mime;
    QStringList files{QStringLiteral("Talk.plf"), QStringLiteral("deck.ppt"), QStringLiteral("deck.pptx"),
                      QStringLiteral("deck.odp"), QStringLiteral("deck.pdf")};
    for (const QString& extension : ImageExtensions())
        files.append(QStringLiteral("photo") + extension);
    for (const QString& file : std::as_const(files)) {
        // The files do not exist, so the lookup goes by name alone. It gives the canonical type
        // name: an entry that lists only an alias fails here.
        const QMimeType type = mime.mimeTypeForFile(file, QMimeDatabase::MatchExtension);
        QVERIFY2(types.contains(type.name()), qPrintable(file + QStringLiteral(" is ") + type.name()));
    }
}

void DesktopEntryTest::presentationRecognised_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("ours");
    const QByteArray plf = Utf16(u"[Settings]\r\nInterval=10\r\nRepeat=1\r\nEnd=0\r\nEffect=1283\r\nSize=0\r\n"
                                 u"[File]\r\nTalk-001.jpg,0,0") + QByteArray(2, '\0');
    QTest::newRow("by its name") << QStringLiteral("Talk.plf") << plf << true;
    QTest::newRow("name in capitals") << QStringLiteral("TALK.PLF") << plf << true;
    QTest::newRow("no extension: by its bytes") << QStringLiteral("Talk") << plf << true;
    QTest::newRow("byte-order mark, no extension") << QStringLiteral("Marked") << QByteArray("\xff\xfe") + plf << true;
    // Also UTF-16 that opens with a bracketed section, so the byte rule must look at more than the
    // encoding and the first bracket.
    QTest::newRow("other UTF-16 text") << QStringLiteral("Notes") << Utf16(u"[Notes]\r\nfirst\r\n") << false;
}

void DesktopEntryTest::presentationRecognised()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, ours);
    const QString path = m_dataHome + u'/' + name;
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    // Closing flushes the content to disk; the lookup below opens the file again by its path and
    // weighs name and bytes.
    file.close();
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    // Comparing two truth values lets the same line serve the row that must not be recognised.
    QCOMPARE(type.name() == PresentationType, ours);
    if (ours)
        QVERIFY(!type.comment().isEmpty());
}

KV_TEST_MAIN(DesktopEntryTest, QCoreApplication)
#include "DesktopEntryTest.moc"
