/*
 * Checks the kvpx command line from the caller's side: exit status, which stream the text lands
 * on, and its wording. Qt Test runs a slot once for each row that its _data partner adds, and
 * QFETCH reads the columns back by name and type, so both halves must change together. The first
 * test calls RunCli with text streams, the next two go through RunKvpx, and the language test
 * starts the real executable.
 */
#include "KvpxRun.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

class CliTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void exitStatus_data();
    void exitStatus();
    void commandHelp_data();
    void commandHelp();
    void sharedUsageErrors_data();
    void sharedUsageErrors();
    void ownLinesInTheUsersLanguage_data();
    void ownLinesInTheUsersLanguage();
};

namespace {

// The help and usage error tables loop over this list. A name added here gains four help rows and,
// unless it is exempted as info is, seven error rows.
const QStringList Commands{QStringLiteral("convert"), QStringLiteral("info"), QStringLiteral("normalise")};

} // namespace

void CliTest::exitStatus_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("outContains");
    // A QString() cell asks nothing of its stream, because every string contains the empty one.
    QTest::addColumn<QString>("errContains");
    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0 << QStringLiteral("Usage: kvpx") << QString();
    QTest::newRow("version") << QStringList{QStringLiteral("--version")} << 0
                             << QStringLiteral("kvpx " KV_VERSION_STRING) << QString();
    QTest::newRow("nothing") << QStringList{} << 2 << QString() << QStringLiteral("Usage: kvpx");
    // The expected text is looked up by message number, so rewording the message does not break
    // this row.
    QTest::newRow("unknown command") << QStringList{QStringLiteral("frobnicate")} << 2 << QString()
                                     << Text(1422, {QStringLiteral("frobnicate")});
}

void CliTest::exitStatus()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, outContains);
    QFETCH(QString, errContains);
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    QCOMPARE(RunCli(args, out, err), status);
    out.flush();
    err.flush();
    QVERIFY2(outText.contains(outContains), qPrintable(outText));
    QVERIFY2(errText.contains(errContains), qPrintable(errText));
}

void CliTest::commandHelp_data()
{
    QTest::addColumn<QStringList>("args");
    // Kept apart from args because the command is not always the first argument: "help info" has
    // it second.
    QTest::addColumn<QString>("command");
    for (const QString& c : Commands) {
        const QByteArray name = c.toLatin1();
        QTest::newRow(name + " --help") << QStringList{c, QStringLiteral("--help")} << c;
        QTest::newRow(name + " -h") << QStringList{c, QStringLiteral("-h")} << c;
        QTest::newRow("help " + name) << QStringList{QStringLiteral("help"), c} << c;
        // Help wins over a line that would be wrong: that is when it is wanted most.
        QTest::newRow(name + " --bad --help") << QStringList{c, QStringLiteral("--bad"), QStringLiteral("--help")} << c;
    }
}

void CliTest::commandHelp()
{
    QFETCH(QStringList, args);
    QFETCH(QString, command);
    const KvpxRun r = RunKvpx(args);
    QCOMPARE(r.status, 0);
    // The space after the name makes sure the whole command name was printed, not just the start
    // of a longer word.
    QVERIFY2(r.out.startsWith(QStringLiteral("Usage: kvpx ") + command + u' '), qPrintable(r.out));
    for (const QString& part : {QStringLiteral("\nOptions:\n"), QStringLiteral("-h, --help"),
                                QStringLiteral("Exit status: 0 ")})
        QVERIFY2(r.out.contains(part), qPrintable(part + QStringLiteral(" in ") + r.out));
    QCOMPARE(r.err, QString());
}

// Every command says what is wrong in the same words and ends with the same status, so that a
// script can tell a usage error from a refused input.
void CliTest::sharedUsageErrors_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("problem");
    const QString o = QStringLiteral("-o");
    const QString dir = QStringLiteral("out");
    const QString file = QStringLiteral("a.x");
    for (const QString& c : Commands) {
        const QByteArray name = c.toLatin1();
        // info gets no output folder. The others get "-o out", so that each row holds only the
        // mistake it is named after.
        const QStringList output = c == QLatin1String("info") ? QStringList{} : QStringList{o, dir};
        QTest::newRow(name + ", unknown option") << c << QStringList{QStringLiteral("--fast"), file} + output
                                                  << QStringLiteral("unknown option 'fast'");
        QTest::newRow(name + ", value given to --json") << c << QStringList{QStringLiteral("--json=yes"), file} + output
                                                         << QStringLiteral("unexpected value after '--json'");
        // Only the end of the sentence is matched, which leaves each command free to name what it
        // lacks.
        QTest::newRow(name + ", nothing to work on") << c << output << QStringLiteral(" given");
        if (c == QLatin1String("info"))
            continue;
        QTest::newRow(name + ", no output folder") << c << QStringList{file} << QStringLiteral("-o DIR is required");
        // The option has to come last here: anything after it could be taken as its value.
        QTest::newRow(name + ", -o without a value") << c << QStringList{file, o}
                                                      << QStringLiteral("missing value after '-o'");
        QTest::newRow(name + ", --quality without a value") << c << QStringList{o, dir, file, QStringLiteral("--quality")}
                                                             << QStringLiteral("missing value after '--quality'");
        // The complaint must be about the quality, which shows that --output=out was accepted as
        // the folder.
        QTest::newRow(name + ", --output=DIR is -o DIR") << c << QStringList{QStringLiteral("--output=") + dir, QStringLiteral("--quality=best"), file}
                                                          << QStringLiteral("the quality is");
    }
    // The first a.x is accepted and the second is one too many.
    QTest::newRow("info, two files") << QStringLiteral("info") << QStringList{file, file}
                                     << QStringLiteral("unexpected argument \"a.x\"");
    QTest::newRow("convert, two decks") << QStringLiteral("convert") << QStringList{o, dir, file, file}
                                        << QStringLiteral("unexpected argument \"a.x\"");
}

void CliTest::sharedUsageErrors()
{
    QFETCH(QString, command);
    QFETCH(QStringList, args);
    QFETCH(QString, problem);
    const KvpxRun r = RunKvpx(QStringList{command} + args);
    QCOMPARE(r.status, 2);
    QCOMPARE(r.out, QString());
    const QStringList lines = r.err.split(u'\n');
    // QCOMPARE leaves the function on a mismatch, so the at(0) to at(2) below stay in range.
    QCOMPARE(lines.size(), 4);   // three lines and the final line break
    QVERIFY2(lines.at(0).startsWith(QStringLiteral("kvpx ") + command + QStringLiteral(": ")), qPrintable(r.err));
    QVERIFY2(lines.at(0).contains(problem), qPrintable(r.err));
    QVERIFY2(lines.at(1).startsWith(QStringLiteral("Usage: kvpx ") + command + u' '), qPrintable(r.err));
    QCOMPARE(lines.at(2), QStringLiteral("See \"kvpx ") + command + QStringLiteral(" --help\"."));
}

// kvpx's own lines come from the string tables like its messages: the installed program (its
// language pack beside it) speaks the user's language in both.
void CliTest::ownLinesInTheUsersLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("line");
    QTest::newRow("Japanese") << QStringLiteral("ja") << QStringLiteral("kvpx: “frobnicate” というコマンドはありません");
    QTest::newRow("English") << QStringLiteral("en") << QStringLiteral("kvpx: unknown command \"frobnicate\"");
}

void CliTest::ownLinesInTheUsersLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, line);
    QProcess kvpx;
    // Starts from a copy of the test's environment, and the changes reach the child process only.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANGUAGE"), language);
    // LC_ALL overrides LANG and the other LC_ variables, so the machine's own locale does not sway
    // the result.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    kvpx.setProcessEnvironment(environment);
    kvpx.start(KvpxExecutable(), {QStringLiteral("frobnicate")});
    // Also false when the program could not be started, so no separate check is needed. The exit
    // code means something only after this.
    QVERIFY(kvpx.waitForFinished(30000));
    QCOMPARE(kvpx.exitCode(), 2);
    const QString err = QString::fromUtf8(kvpx.readAllStandardError());
    // Only the beginning is compared, since more lines may follow the message.
    QVERIFY2(err.startsWith(line), qPrintable(err));
}

KV_TEST_MAIN(CliTest, QCoreApplication)
#include "CliTest.moc"
