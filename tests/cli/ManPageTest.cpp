#include "cli/Cli.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

// The manual pages say what the programs say: every line of each kvpx command's --help stands in
// kvpx(1), and korvantaplex(1) names the options the desktop program takes.
class ManPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void kvpxPageHoldsEveryCommandsHelp_data();
    void kvpxPageHoldsEveryCommandsHelp();
    void desktopPageNamesItsOptions();
};

namespace {

QString ManFolder()
{
    return QStringLiteral(KV_MAN_FOLDER);
}

QString Collapsed(const QString& text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return QString(text).replace(space, QStringLiteral(" ")).trimmed();
}

// The page's running text, as a reader sees it: requests dropped (the text of .B kept), escapes
// undone, every run of white space one space.
QString PageText(const QString& name)
{
    QFile file(ManFolder() + u'/' + name);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QStringList words;
    // Font requests: .B and .I set their words as they are, the alternating ones (.BR, .IR, ...)
    // set their arguments one after the other without a space.
    static const QRegularExpression fontRequest(QStringLiteral("^\\.(B|I|BR|RB|IR|RI|BI|IB) (.*)$"));
    static const QRegularExpression argument(QStringLiteral("\"([^\"]*)\"|(\\S+)"));
    for (QString line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QRegularExpressionMatch request = fontRequest.match(line);
        if (request.hasMatch()) {
            const bool alternating = request.captured(1).size() == 2;
            QStringList arguments;
            for (const QRegularExpressionMatch& word : argument.globalMatch(request.captured(2)))
                arguments.append(word.captured(1).isNull() ? word.captured(2) : word.captured(1));
            line = arguments.join(alternating ? QString() : QStringLiteral(" "));
        } else if (line.startsWith(u'.')) {
            continue;
        }
        line.replace(QStringLiteral("\\-"), QStringLiteral("-"));
        line.replace(QStringLiteral("\\&"), QString());
        line.replace(QStringLiteral("\\e"), QStringLiteral("\\"));
        words.append(line);
    }
    return Collapsed(words.join(u' '));
}

QString Help(const QStringList& args)
{
    QString outText;
    QString errText;
    QTextStream out(&outText);
    QTextStream err(&errText);
    RunCli(args, out, err);
    out.flush();
    return outText;
}

} // namespace

void ManPageTest::kvpxPageHoldsEveryCommandsHelp_data()
{
    QTest::addColumn<QString>("command");
    const QStringList overview = Help({QStringLiteral("--help")}).split(u'\n');
    const qsizetype first = overview.indexOf(QStringLiteral("Commands:")) + 1;
    QVERIFY(first > 0);
    for (qsizetype i = first; i < overview.size() && !overview[i].isEmpty(); ++i) {
        const QString name = overview[i].trimmed().section(u' ', 0, 0);
        QTest::newRow(qPrintable(name)) << name;
    }
}

void ManPageTest::kvpxPageHoldsEveryCommandsHelp()
{
    QFETCH(QString, command);
    const QString page = PageText(QStringLiteral("kvpx.1"));
    QVERIFY2(!page.isEmpty(), "kvpx.1 was not made");
    QVERIFY(page.contains(QStringLiteral("kvpx ") + command));
    const QString help = Help({command, QStringLiteral("--help")});
    QVERIFY(help.startsWith(QStringLiteral("Usage: kvpx ") + command));
    for (QString line : help.split(u'\n')) {
        if (line.startsWith(QStringLiteral("Usage: ")))
            line = line.mid(7);
        line = Collapsed(line);
        if (line.isEmpty() || line == u"Options:" || line == u"Arguments:")
            continue;
        QVERIFY2(page.contains(line), qPrintable(QStringLiteral("kvpx.1 lacks: ") + line));
    }
}

void ManPageTest::desktopPageNamesItsOptions()
{
    const QString page = PageText(QStringLiteral("korvantaplex.1"));
    if (page.isEmpty())
        QSKIP("the desktop program is not built");
    for (const char* option : {"-h, --help", "-v, --version", "--"})
        QVERIFY2(page.contains(QLatin1String(option)), option);
}

KV_TEST_MAIN(ManPageTest, QCoreApplication)
#include "ManPageTest.moc"
