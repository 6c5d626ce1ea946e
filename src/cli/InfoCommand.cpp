#include "InfoCommand.h"

#include "TerminalText.h"
#include "app/MessageFormat.h"
#include "app/Messages.h"
#include "app/StringTable.h"
#include "document/Presentation.h"
#include "document/PresentationFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QFileInfo>

namespace {

QString JsonStrings(const QStringList& names)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact));
}

// Keys in the order the file lists them, which a JSON object type would not keep.
void PrintJson(const SlideShowSettings& s, const PlfEntryReport& report, int entries, QTextStream& out)
{
    out << "{\"readable\": true, \"settings\": {\"Interval\": " << s.Interval << ", \"Repeat\": " << s.Repeat
        << ", \"End\": " << s.End << ", \"Effect\": " << s.Effect << ", \"Size\": " << s.Size
        << "}, \"images\": " << JsonStrings(report.kept) << ", \"missing\": " << JsonStrings(report.missing);
    if (entries > MaxImages)
        out << ", \"entries\": " << entries;
    out << "}\n";
}

// The names the settings dialog gives the values.
QString IntervalName(int interval)
{
    switch (interval) {
    case 5: return LoadText(206);
    case 10: return LoadText(207);
    case 30: return LoadText(208);
    case 60: return LoadText(209);
    case 300: return LoadText(210);
    default: return LoadText(215);
    }
}

QString EffectName(int code)
{
    const int index = EffectTable::IndexOf(code);
    return index > 0 ? LoadText(EffectTable::TextNumber(index)) : LoadText(219);
}

void PrintSummary(const QString& path, const SlideShowSettings& s, const PlfEntryReport& report, int entries,
                  QTextStream& out)
{
    out << "File:      " << TerminalText(path) << '\n'
        << "Interval:  " << IntervalName(s.Interval) << " (" << s.Interval << ")\n"
        << "Repeat:    " << LoadText(s.Repeat ? 218 : 219) << " (" << s.Repeat << ")\n"
        << "Effect:    " << EffectName(s.Effect) << " (" << s.Effect << ")\n"
        << "Images:    " << report.kept.size() << '\n';
    for (int i = 0; i < report.kept.size(); ++i)
        out << QStringLiteral("  %1  ").arg(i + 1, 3) << TerminalText(report.kept[i]) << '\n';
    if (!report.missing.isEmpty()) {
        out << "Missing:   " << report.missing.size() << " (listed, but not found beside the file)\n";
        for (const QString& name : report.missing)
            out << "       " << TerminalText(name) << '\n';
    }
    if (entries > MaxImages)
        out << FormatMessageText(LoadText(1117), {entries}) << ' ' << FormatMessageText(LoadText(1142), {MaxImages})
            << '\n';
}

} // namespace

InfoCommand::InfoCommand()
    : CliCommand(QStringLiteral("info"),
                 QStringLiteral("show the settings and images of a presentation file (.plf)"),
                 QStringLiteral("Reads FILE.plf as opening it in the program does and shows its slide-show settings, the\n"
                                "images it lists that were found beside it, and those that are missing."),
                 QStringLiteral("read"), QStringLiteral("not readable"))
{
    AddArgument(QStringLiteral("FILE.plf"), QStringLiteral("the presentation file"));
    AddJsonOption(QStringLiteral("print one JSON object: {\"readable\": true, \"settings\": {...},\n"
                                 "\"images\": [...], \"missing\": [...]}, or {\"readable\": false}\n"
                                 "when the file cannot be read; past 500 entries only the first 500 are\n"
                                 "looked for, and \"entries\": n gives how many the file lists"));
}

int InfoCommand::Run(const QCommandLineParser& parser, QTextStream& out, QTextStream&)
{
    const bool json = Json(parser);
    const QString path = parser.positionalArguments().constFirst();

    // Only read: the images are looked for beside the file, not copied anywhere.
    Presentation presentation;
    if (!ReadPresentationRecord(path, presentation)) {
        if (json)
            out << "{\"readable\": false}\n";
        out.flush();
        ShowMessage(187);
        return ExitRefused;
    }
    // A presentation shows at most 500 images; the entries after them are counted, not looked for.
    const int entries = presentation.Count();
    const PlfEntryReport report = FindStoredImages(presentation, QFileInfo(path).absolutePath(), MaxImages);
    if (json)
        PrintJson(presentation.Settings(), report, entries, out);
    else
        PrintSummary(path, presentation.Settings(), report, entries, out);
    return ExitOk;
}
