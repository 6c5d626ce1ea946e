#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

// Exit statuses of kvpx.
// ExitPartly: done, but some inputs were left out (kvpx make stored the rest), so that a script can
// tell it from success and from nothing done.
enum CliExit : int { ExitOk = 0, ExitRefused = 1, ExitUsage = 2, ExitPartly = 3 };

// One kvpx subcommand. The base parses the words after the command's name with the options and
// arguments the command declared, answers --help, and reports every usage error in one wording
// with exit status 2, so that a command's Run sees only a well-formed command line. Output goes
// through the given streams so that tests run a command in-process.
class CliCommand {
public:
    virtual ~CliCommand() = default;

    QString Name() const { return m_name; }
    QString Summary() const { return m_summary; }   // one line for "kvpx --help"
    QString Synopsis() const;                        // "kvpx NAME [--json] -o DIR FILE..."
    QString HelpText() const;                        // what "kvpx NAME --help" prints

    // args are the words after the command's name.
    int Execute(const QStringList& args, QTextStream& out, QTextStream& err);

protected:
    // okMeaning and refusedMeaning finish the help's "Exit status: 0 ..., 1 ..." line.
    CliCommand(const QString& name, const QString& summary, const QString& description,
               const QString& okMeaning, const QString& refusedMeaning);

    // The options every command that has them spells the same way.
    void AddOutputOption(const QString& description);                       // -o, --output DIR (required)
    void AddJsonOption(const QString& description);                         // --json
    void AddQualityOption(const QString& valueName, const QString& description);   // --quality V
    static QString Output(const QCommandLineParser& parser);
    static bool Json(const QCommandLineParser& parser);
    static bool HasQuality(const QCommandLineParser& parser);
    static QString Quality(const QCommandLineParser& parser);
    // --skip-hidden: a deck's hidden slides are left out. Without it they are converted like the
    // others, whatever the desktop program's options say: a script's result depends on its line.
    void AddSkipHiddenOption();
    static bool SkipHidden(const QCommandLineParser& parser);

    // Any other option; a required one must be given.
    void AddOption(const QCommandLineOption& option, bool required = false);
    // The conversion format a --quality of high (1) or standard (2) names; 0 for anything else.
    static int ConversionFormatOf(const QString& quality);

    // A positional argument; only the last one may be repeated. All of them are required.
    void AddArgument(const QString& name, const QString& description, bool repeated = false);
    // A command that can end with ExitPartly says what it means there.
    void SetPartlyMeaning(const QString& meaning) { m_partlyMeaning = meaning; }
    // Paragraphs printed after the options in the help.
    void SetNotes(const QString& notes) { m_notes = notes; }

    // Prints the problem, the synopsis and where the help is; returns ExitUsage.
    int UsageError(QTextStream& err, const QString& problem) const;

    virtual int Run(const QCommandLineParser& parser, QTextStream& out, QTextStream& err) = 0;

private:
    struct Option {
        QCommandLineOption option;
        bool required;
    };
    struct Argument {
        QString name;
        QString description;
        bool repeated;
    };

    static QString OptionSyntax(const QCommandLineOption& option, bool allNames);
    QString CheckedLine(const QCommandLineParser& parser) const;

    QString m_name;
    QString m_summary;
    QString m_description;
    QString m_okMeaning;
    QString m_refusedMeaning;
    QString m_partlyMeaning;
    QString m_notes;
    QList<Option> m_options;
    QList<Argument> m_arguments;
};
