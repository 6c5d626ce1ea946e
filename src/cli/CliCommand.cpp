/*
 * Gives the subcommands their shared command line handling. A derived class declares its options
 * and arguments, and those two lists then drive the parser, the synopsis, the help text and the
 * checks alike. Execute parses the words, answers a help request first, then reports a parse error
 * or a missing or surplus word, and calls Run only when all of that has passed. The lists must
 * therefore be complete before Execute is called.
 */
#include "CliCommand.h"

namespace {

// The shared options' long names, which the parser also answers to.
const char16_t OutputName[] = u"output";
const char16_t JsonName[] = u"json";
const char16_t QualityName[] = u"quality";

// One shared instance, so that the parser, the test for a help request and the help text all use
// the same names.
const QCommandLineOption& HelpOption()
{
    static const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                         QStringLiteral("show this text"));
    return help;
}

// Descriptions start in this column; a longer left side puts its description on the next line.
constexpr int DescriptionColumn = 24;

// The left side is indented by two, and at least two spaces must remain before the description. So
// 20 characters still fit on the line (2 + 20 + 2 = 24), while 21 push the description to the next
// line.
void AppendEntry(QString& text, const QString& left, const QString& description)
{
    QString line = QStringLiteral("  ") + left;
    if (line.size() + 2 > DescriptionColumn)
        line += QLatin1Char('\n') + QString(DescriptionColumn, QLatin1Char(' '));
    else
        line = line.leftJustified(DescriptionColumn);
    // A description's own line breaks continue in the same column.
    line += QString(description).replace(QLatin1Char('\n'),
                                         QLatin1Char('\n') + QString(DescriptionColumn, QLatin1Char(' ')));
    text += line + QLatin1Char('\n');
}

// The parser's own errors read "Unknown option 'x'."; ours are lower case without a full stop.
QString AsProblem(QString text)
{
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // The text may be empty by now, if it was empty or only a full stop, and then text[0] would be
    // out of range.
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}

} // namespace

CliCommand::CliCommand(const QString& name, const QString& summary, const QString& description,
                       const QString& okMeaning, const QString& refusedMeaning)
    : m_name(name), m_summary(summary), m_description(description), m_okMeaning(okMeaning),
      m_refusedMeaning(refusedMeaning)
{
}

// The order of the calls is the order in the option list of the help, and within the optional and
// the required group of the synopsis.
void CliCommand::AddOption(const QCommandLineOption& option, bool required)
{
    m_options.append({option, required});
}

// The value name makes the option take a value; an option without one, like the JSON switch, is a
// plain flag. Being required, it is enforced by CheckedLine.
void CliCommand::AddOutputOption(const QString& description)
{
    AddOption(QCommandLineOption({QStringLiteral("o"), QString::fromUtf16(OutputName)}, description, QStringLiteral("DIR")), true);
}

void CliCommand::AddJsonOption(const QString& description)
{
    AddOption(QCommandLineOption(QString::fromUtf16(JsonName), description), false);
}

void CliCommand::AddQualityOption(const QString& valueName, const QString& description)
{
    AddOption(QCommandLineOption(QString::fromUtf16(QualityName), description, valueName), false);
}

void CliCommand::AddSkipHiddenOption()
{
    AddOption(QCommandLineOption(QStringLiteral("skip-hidden"),
                                 QStringLiteral("leave out the slides the deck hides from its show (by\n"
                                                "default they are converted like the others, whatever\n"
                                                "the desktop program's options say)")));
}

// Valid only in a command that called AddSkipHiddenOption: for an undeclared name
// QCommandLineParser prints a warning and returns false. The same holds for the readers below.
bool CliCommand::SkipHidden(const QCommandLineParser& parser)
{
    return parser.isSet(QStringLiteral("skip-hidden"));
}

// When the option is given more than once, the last value counts.
QString CliCommand::Output(const QCommandLineParser& parser)
{
    return parser.value(QString::fromUtf16(OutputName));
}

bool CliCommand::Json(const QCommandLineParser& parser)
{
    return parser.isSet(QString::fromUtf16(JsonName));
}

bool CliCommand::HasQuality(const QCommandLineParser& parser)
{
    return parser.isSet(QString::fromUtf16(QualityName));
}

// Empty when the option was left out, but also for an empty value, so HasQuality is what tells the
// two apart.
QString CliCommand::Quality(const QCommandLineParser& parser)
{
    return parser.value(QString::fromUtf16(QualityName));
}

// The comparison is exact, so "High" gives 0 just as an unknown word does, and the caller has to
// handle 0.
int CliCommand::ConversionFormatOf(const QString& quality)
{
    if (quality == QLatin1String("high"))
        return 1;
    if (quality == QLatin1String("standard"))
        return 2;
    return 0;
}

// CheckedLine looks at the repeated flag of the last argument only. On an earlier one the flag
// would show "..." in the help but still accept a single word.
void CliCommand::AddArgument(const QString& name, const QString& description, bool repeated)
{
    m_arguments.append({name, description, repeated});
}

// "-o DIR" in the synopsis, "-o, --output DIR" in the option list.
QString CliCommand::OptionSyntax(const QCommandLineOption& option, bool allNames)
{
    QStringList names;
    for (const QString& name : option.names())
        names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    // The short form takes the first declared name, so an option's preferred name must come first
    // in its list.
    QString syntax = allNames ? names.join(QStringLiteral(", ")) : names.first();
    if (!option.valueName().isEmpty())
        syntax += QLatin1Char(' ') + option.valueName();
    return syntax;
}

// Optional options come first in brackets, then the required ones, then the arguments. The check
// command gives "kvpx check [--json] PATH".
QString CliCommand::Synopsis() const
{
    QStringList words{QStringLiteral("kvpx"), m_name};
    for (const Option& o : m_options) {
        if (!o.required)
            words << QLatin1Char('[') + OptionSyntax(o.option, false) + QLatin1Char(']');
    }
    for (const Option& o : m_options) {
        if (o.required)
            words << OptionSyntax(o.option, false);
    }
    for (const Argument& a : m_arguments)
        words << a.name + (a.repeated ? QStringLiteral("...") : QString());
    return words.join(QLatin1Char(' '));
}

QString CliCommand::HelpText() const
{
    QString text = QStringLiteral("Usage: ") + Synopsis() + QLatin1Char('\n') + m_description + QLatin1Char('\n');
    if (!m_arguments.isEmpty()) {
        text += QStringLiteral("\nArguments:\n");
        for (const Argument& a : m_arguments)
            AppendEntry(text, a.name + (a.repeated ? QStringLiteral("...") : QString()), a.description);
    }
    text += QStringLiteral("\nOptions:\n");
    for (const Option& o : m_options)
        AppendEntry(text, OptionSyntax(o.option, true), o.option.description());
    // The help option is not in m_options, because Execute adds it for every command, so it is
    // listed separately here.
    AppendEntry(text, OptionSyntax(HelpOption(), true), HelpOption().description());
    if (!m_notes.isEmpty())
        text += QLatin1Char('\n') + m_notes + QLatin1Char('\n');
    // Both meanings are filled in by one arg call, so a "%2" inside the first would not be
    // replaced by the second. Status 3 is named only by a command that set a meaning for it.
    text += QStringLiteral("\nExit status: 0 %1, 1 %2, 2 usage error").arg(m_okMeaning, m_refusedMeaning)
        + (m_partlyMeaning.isEmpty() ? QString() : QStringLiteral(", 3 ") + m_partlyMeaning) + QStringLiteral(".\n");
    return text;
}

int CliCommand::UsageError(QTextStream& err, const QString& problem) const
{
    err << "kvpx " << m_name << ": " << problem << '\n'
        << "Usage: " << Synopsis() << '\n'
        << "See \"kvpx " << m_name << " --help\".\n";
    return ExitUsage;
}

// The first thing wrong with a parsed line that the parser itself does not check, or nothing.
QString CliCommand::CheckedLine(const QCommandLineParser& parser) const
{
    for (const Option& o : m_options) {
        if (o.required && !parser.isSet(o.option))
            return OptionSyntax(o.option, false) + QStringLiteral(" is required");
    }
    const QStringList given = parser.positionalArguments();
    // The number of words given is also the index of the first argument still missing: with two
    // declared and one given, at(1) is named.
    if (given.size() < m_arguments.size())
        return QStringLiteral("no %1 given").arg(m_arguments.at(given.size()).name);
    // The emptiness test guards last(), since a command may declare no arguments.
    const bool repeated = !m_arguments.isEmpty() && m_arguments.last().repeated;
    if (!repeated && given.size() > m_arguments.size())
        return QStringLiteral("unexpected argument \"%1\"").arg(given.at(m_arguments.size()));
    return QString();
}

int CliCommand::Execute(const QStringList& args, QTextStream& out, QTextStream& err)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    parser.addOption(HelpOption());
    for (const Option& o : m_options)
        parser.addOption(o.option);
    // parse() skips its first word as the program name, hence the "kvpx" in front. Unlike
    // process(), it returns on an error instead of ending the program.
    const bool parsed = parser.parse(QStringList{QStringLiteral("kvpx")} + args);
    // Help wins over any other word, so "kvpx NAME --bad --help" still shows it.
    if (parser.isSet(HelpOption()) || (!parsed && (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))))) {
        // This comes before CheckedLine, so help is shown even when a required option or argument
        // is missing.
        out << HelpText();
        return ExitOk;
    }
    if (!parsed)
        return UsageError(err, AsProblem(parser.errorText()));
    const QString problem = CheckedLine(parser);
    if (!problem.isEmpty())
        return UsageError(err, problem);
    return Run(parser, out, err);
}
