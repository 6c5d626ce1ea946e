/*
 * Checks one stored presentation and prints the findings, as one JSON object or as a summary line
 * with a list. The constructor declares a single path and the JSON switch, so the base class has
 * refused a malformed line before Run starts. The problem list alone decides the wording and the
 * exit status. Problems carry message numbers, which become words only on printing, through the
 * session's text table.
 */
#include "CheckCommand.h"

#include "CliTexts.h"
#include "app/MessageNumbers.h"
#include "TerminalText.h"
#include "app/MessageFormat.h"
#include "session/Session.h"
#include "document/StoredPresentationCheck.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Both output forms get their wording here, so a problem reads the same in JSON and in the plain
// list.
QString ProblemText(const TextTable& texts, const JobMessage& problem)
{
    return FormatMessageText(texts.Text(problem.number), problem.arguments);
}

} // namespace

CheckCommand::CheckCommand(const Session& session)
    : CliCommand(QStringLiteral("check"),
                 QStringLiteral("check a stored presentation on a stick as the projector will read it"),
                 QStringLiteral("Checks the stored presentation PATH (a .plf file, or a folder holding one: every .plf\n"
                                "directly in it) as the projector will read it: the .plf exactly in the format the\n"
                                "program writes; at most 500 images, named N-001.jpg, N-002.jpg ... after the .plf in\n"
                                "order, each a name FAT takes as it is and present beside it; every image a baseline\n"
                                "JPEG with 8-bit samples in three colour components that fits 1024 x 768 (768 x 1024\n"
                                "upright), under 6 MiB, with the program's Exif header and thumbnail, and whole.\n"
                                "The temporary files a store that did not finish left beside them (N-001.jpg.XXXXXX,\n"
                                "N.plf.XXXXXX) are problems too; the next store onto the medium removes them.\n"
                                "Only reads."),
                 QStringLiteral("all is well"), QStringLiteral("problems were found (each is listed)"))
    , m_session(session)
{
    // Declared as not repeated, so exactly one path passes the base's check and Run can take the
    // first positional argument without testing for an empty list.
    AddArgument(QStringLiteral("PATH"), QStringLiteral("the .plf file, or the folder holding it"));
    AddJsonOption(QStringLiteral("print one JSON object: {\"ok\": bool, \"images\": n,\n"
                                 "\"problems\": [{\"file\", \"problem\"}]}"));
}

int CheckCommand::Run(const QCommandLineParser& parser, QTextStream& out, QTextStream&)
{
    const QString path = parser.positionalArguments().constFirst();
    const StoredCheck check = CheckStoredPresentation(path);
    const bool ok = check.problems.isEmpty();
    if (Json(parser)) {
        QJsonArray problems;
        // QJsonObject sorts its keys, but "file" sorts before "problem" anyway, so these small
        // objects keep the documented order.
        for (const StoredProblem& p : check.problems)
            problems.append(QJsonObject{{QStringLiteral("file"), p.file}, {QStringLiteral("problem"), ProblemText(m_session.Texts(), p.problem)}});
        // Keys in the documented order, which a JSON object type would not keep.
        out << "{\"ok\": " << (ok ? "true" : "false") << ", \"images\": " << check.images << ", \"problems\": "
            << QString::fromUtf8(QJsonDocument(problems).toJson(QJsonDocument::Compact)) << "}\n";
    } else {
        out << TerminalText(path) << ": " << CountText(m_session.Texts(), Msg::KvpxImageOne, Msg::KvpxImages, check.images)
            << (ok ? CliText(m_session.Texts(), Msg::KvpxNoProblems)
                   : CountText(m_session.Texts(), Msg::KvpxProblemOne, Msg::KvpxProblems, int(check.problems.size())))
            << '\n';
        // With no problems this prints nothing, and the summary line is the whole output.
        for (const StoredProblem& p : check.problems)
            out << "  " << TerminalText(p.file) << ": " << TerminalText(ProblemText(m_session.Texts(), p.problem)) << '\n';
    }
    // A presentation with problems gives 1, not the 2 of a usage error, so a script can tell the
    // two apart in either output form.
    return ok ? ExitOk : ExitRefused;
}
