/*
 * Prints the slide-show settings of a presentation file and tells which of its listed images are
 * present. Run reads the record into a Presentation, has FindStoredImages look beside the file,
 * and passes settings, report and entry count to PrintJson or PrintSummary, so both outputs rest
 * on the same data. The other helpers turn stored codes into names of the current texts and
 * measure labels so that the summary's values line up.
 */
#include "InfoCommand.h"

#include "JsonText.h"

#include "TerminalText.h"
#include "app/MessageFormat.h"
#include "app/MessageNumbers.h"
#include "session/Session.h"
#include "app/TextTable.h"
#include "document/Presentation.h"
#include "session/SlideShowChoice.h"
#include "document/PresentationFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QFileInfo>

#include <algorithm>

namespace {

// Keys in the order the file lists them, which a JSON object type would not keep.
void PrintJson(const SlideShowSettings& s, const PlfEntryReport& report, int entries, QTextStream& out)
{
    // The true asks for the reserved values as well, so "end" and "size" appear here, while kvpx
    // make leaves them out of its report.
    out << "{\"readable\": true, \"settings\": " << SlideShowSettingsJson(s, true)
        << ", \"images\": " << CompactJson(QJsonArray::fromStringList(report.kept))
        << ", \"missing\": " << CompactJson(QJsonArray::fromStringList(report.missing));
    // The search stops at the limit, so kept and missing together cannot tell how long the list
    // really is. A file with 620 entries adds "entries": 620; one with 500 leaves the key out.
    if (entries > MaxImages)
        out << ", \"entries\": " << entries;
    out << "}\n";
}

// The names the settings dialog gives the values.
QString IntervalName(const TextTable& texts, int interval)
{
    // An interval the table lacks gives a negative index and is named Manual; the summary prints
    // the stored number beside the name, so an odd value still shows.
    const int index = IntervalTable::IndexOf(interval);
    return index >= 0 ? texts.Text(IntervalTable::TextNumber(index)) : texts.Text(Msg::Manual);
}

QString EffectName(const TextTable& texts, int code)
{
    // Unlike the interval, index 0 is excluded too: the first effect and an unknown code are both
    // named Off, and the code printed after the name tells them apart.
    const int index = EffectTable::IndexOf(code);
    return index > 0 ? texts.Text(EffectTable::TextNumber(index)) : texts.Text(Msg::Off);
}

// Columns a text takes on a terminal: East Asian wide and full-width characters take two.
int TerminalColumns(const QString& text)
{
    // Counts UTF-16 units: kana, ideographs and Hangul syllables give 2, ASCII gives 1. The range
    // ending at 0xff60 stops just before the half-width katakana, which take one column. A
    // surrogate pair falls in none of the ranges, so its halves add up to 2.
    int columns = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool wide = (u >= 0x1100 && u <= 0x115f) || (u >= 0x2e80 && u <= 0xa4cf) || (u >= 0xac00 && u <= 0xd7a3)
            || (u >= 0xf900 && u <= 0xfaff) || (u >= 0xfe30 && u <= 0xfe4f) || (u >= 0xff00 && u <= 0xff60)
            || (u >= 0xffe0 && u <= 0xffe6);
        columns += wide ? 2 : 1;
    }
    return columns;
}

void PrintSummary(const TextTable& texts, const QString& path, const SlideShowSettings& s, const PlfEntryReport& report,
                  int entries, QTextStream& out)
{
    // The labels in the language of the texts, their values starting in one column.
    enum { File, Interval, Repeat, Effect, Images, Missing };
    // The enumerators above serve as indexes into this list, so the texts from FirstInfoLabel to
    // LastInfoLabel must keep the order File to Missing.
    QStringList labels;
    for (int number = Msg::FirstInfoLabel; number <= Msg::LastInfoLabel; ++number)
        labels.append(texts.Text(number));
    int width = 0;
    for (const QString& label : std::as_const(labels))
        width = std::max(width, TerminalColumns(label));
    // Pads to two columns past the widest label: with a width of 10, a label of 4 columns gets 8
    // spaces and the widest gets 2.
    auto label = [&](int which) {
        const QString& text = labels.at(which);
        return text + QString(width + 2 - TerminalColumns(text), u' ');
    };

    out << label(File) << TerminalText(path) << '\n'
        << label(Interval) << IntervalName(texts, s.Interval) << " (" << s.Interval << ")\n"
        << label(Repeat) << texts.Text(s.Repeat ? Msg::On : Msg::Off) << " (" << s.Repeat << ")\n"
        << label(Effect) << EffectName(texts, s.Effect) << " (" << s.Effect << ")\n"
        << label(Images) << report.kept.size() << '\n';
    // Numbers are set right in three columns, enough for the limit of 500 images.
    for (int i = 0; i < report.kept.size(); ++i)
        out << QStringLiteral("  %1  ").arg(i + 1, 3) << TerminalText(report.kept[i]) << '\n';
    if (!report.missing.isEmpty()) {
        out << label(Missing) << report.missing.size() << ' ' << texts.Text(Msg::InfoMissingNote) << '\n';
        // Seven spaces equal the two, three and two columns before a name in the list above, so
        // missing names start where found ones do.
        for (const QString& name : report.missing)
            out << "       " << TerminalText(name) << '\n';
    }
    if (entries > MaxImages)
        out << FormatMessageText(texts.Text(Msg::TooManyListed), {entries}) << ' ' << FormatMessageText(texts.Text(Msg::OnlyFirstShown), {MaxImages})
            << '\n';
}

} // namespace

InfoCommand::InfoCommand(const Session& session)
    : CliCommand(QStringLiteral("info"),
                 QStringLiteral("show the settings and images of a presentation file (.plf)"),
                 QStringLiteral("Reads FILE.plf as opening it in the program does and shows its slide-show settings, the\n"
                                "images it lists that were found beside it, and those that are missing."),
                 QStringLiteral("read"), QStringLiteral("not readable"))
    , m_session(session)
{
    AddArgument(QStringLiteral("FILE.plf"), QStringLiteral("the presentation file"));
    AddJsonOption(QStringLiteral("print one JSON object: {\"readable\": true, \"settings\": {\"interval\":\n"
                                 "seconds, \"repeat\": \"on\"|\"off\", \"end\": n, \"effect\": its --effect name of\n"
                                 "kvpx make, \"size\": n}, \"images\": [...], \"missing\": [...]}, or\n"
                                 "{\"readable\": false}\n"
                                 "when the file cannot be read; past 500 entries only the first 500 are\n"
                                 "looked for, and \"entries\": n gives how many the file lists"));
}

int InfoCommand::Run(const QCommandLineParser& parser, QTextStream& out, QTextStream&)
{
    const bool json = Json(parser);
    const QString path = parser.positionalArguments().constFirst();

    // Only read: the images are looked for beside the file, not copied anywhere.
    Presentation presentation;
    // The session's messenger goes along so that the reader can report through it; the general
    // message below follows in either case.
    if (!ReadPresentationRecord(path, presentation, &m_session.Messages())) {
        if (json)
            out << "{\"readable\": false}\n";
        // Flushed before the message is shown, so that the JSON line has left the buffer first.
        out.flush();
        m_session.Messages().Show(Msg::PresentationUnreadable);
        return ExitRefused;
    }
    // A presentation shows at most 500 images; the entries after them are counted, not looked for.
    const int entries = presentation.Count();
    // absolutePath turns a bare file name into its folder under the current directory, so the
    // search works however the path was given.
    const PlfEntryReport report = FindStoredImages(presentation, QFileInfo(path).absolutePath(), MaxImages);
    if (json)
        PrintJson(presentation.Settings(), report, entries, out);
    else
        PrintSummary(m_session.Texts(), path, presentation.Settings(), report, entries, out);
    // Missing images do not change the exit status; a file that could be read counts as success.
    return ExitOk;
}
