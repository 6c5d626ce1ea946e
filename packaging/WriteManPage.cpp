// Writes kvpx's manual page: the template's @COMMANDS@ becomes one section per command, made from
// what "kvpx COMMAND --help" prints, so the manual says what the program says. Run by the build:
//   kv_write_man KVPX TEMPLATE OUTPUT VERSION DATE
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace {

// The help in English, whatever the language of the one who builds.
QString Help(const QString& kvpx, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    process.start(kvpx, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Text as roff reads it: backslashes escaped, the dashes of options as minus signs (so that a
// copied option is typed as written), no line taken for a request.
QString Roff(QString text)
{
    text.replace(u'\\', QStringLiteral("\\e"));
    // "-o", "--json", "-2": one or two dashes that begin a word.
    static const QRegularExpression optionDashes(QStringLiteral("(?<![A-Za-z0-9-])--?(?=[A-Za-z0-9])"));
    QString escaped;
    qsizetype done = 0;
    for (const QRegularExpressionMatch& match : optionDashes.globalMatch(text)) {
        escaped += text.mid(done, match.capturedStart() - done);
        escaped += QString(QStringLiteral("\\-")).repeated(match.capturedLength());
        done = match.capturedEnd();
    }
    text = escaped + text.mid(done);
    if (text.startsWith(u'.') || text.startsWith(u'\''))
        text.prepend(QStringLiteral("\\&"));
    return text;
}

// The names of the commands, from the "Commands:" part of "kvpx --help".
QStringList CommandNames(const QString& help)
{
    QStringList names;
    bool inCommands = false;
    for (const QString& line : help.split(u'\n')) {
        if (line == u"Commands:") {
            inCommands = true;
            continue;
        }
        if (inCommands && line.isEmpty())
            break;
        if (inCommands && line.startsWith(QStringLiteral("  ")))
            names.append(line.trimmed().section(u' ', 0, 0));
    }
    return names;
}

// One command's help as a manual section: the synopsis, the description, the arguments and
// options as tagged paragraphs, the notes and the exit status as paragraphs.
QString CommandSection(const QString& name, const QString& help)
{
    QStringList lines = help.split(u'\n');
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QString roff = QStringLiteral(".SS \"kvpx %1\"\n").arg(name);
    QString paragraph;
    const auto flush = [&] {
        if (!paragraph.isEmpty())
            roff += QStringLiteral(".PP\n") + Roff(paragraph) + u'\n';
        paragraph.clear();
    };
    bool inList = false;
    for (const QString& line : lines) {
        if (line.startsWith(QStringLiteral("Usage: "))) {
            roff += QStringLiteral(".nf\n") + Roff(line.mid(7)) + QStringLiteral("\n.fi\n");
            continue;
        }
        if (line == u"Arguments:" || line == u"Options:") {
            flush();
            inList = true;
            continue;
        }
        if (line.isEmpty()) {
            flush();
            inList = false;
            continue;
        }
        if (inList && line.startsWith(QStringLiteral("  ")) && !line.startsWith(QStringLiteral("   "))) {
            // "  TERM   description": the term ends at the first run of two spaces.
            const QString entry = line.mid(2);
            const qsizetype gap = entry.indexOf(QStringLiteral("  "));
            const QString term = gap < 0 ? entry : entry.left(gap);
            roff += QStringLiteral(".TP\n.B ") + Roff(term) + u'\n';
            if (gap >= 0)
                roff += Roff(entry.mid(gap).trimmed()) + u'\n';
            continue;
        }
        if (inList) {
            roff += Roff(line.trimmed()) + u'\n';
            continue;
        }
        paragraph += (paragraph.isEmpty() ? QString() : QStringLiteral(" ")) + line.trimmed();
    }
    flush();
    return roff;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s KVPX TEMPLATE OUTPUT VERSION DATE\n", argv[0]);
        return 2;
    }
    const QString kvpx = QString::fromLocal8Bit(argv[1]);
    QFile templateFile(QString::fromLocal8Bit(argv[2]));
    if (!templateFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 1;
    }
    const QString overview = Help(kvpx, {QStringLiteral("--help")});
    const QStringList names = CommandNames(overview);
    if (names.isEmpty()) {
        std::fprintf(stderr, "%s --help names no command\n", argv[1]);
        return 1;
    }
    QString commands;
    for (const QString& name : names) {
        const QString help = Help(kvpx, {name, QStringLiteral("--help")});
        if (help.isEmpty()) {
            std::fprintf(stderr, "%s %s --help failed\n", argv[1], qPrintable(name));
            return 1;
        }
        commands += CommandSection(name, help);
    }
    QString page = QString::fromUtf8(templateFile.readAll());
    page.replace(QStringLiteral("@COMMANDS@\n"), commands);
    page.replace(QStringLiteral("@VERSION@"), QString::fromLocal8Bit(argv[4]));
    page.replace(QStringLiteral("@DATE@"), QString::fromLocal8Bit(argv[5]));
    QFile output(QString::fromLocal8Bit(argv[3]));
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate) || output.write(page.toUtf8()) < 0 || !output.flush()) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
