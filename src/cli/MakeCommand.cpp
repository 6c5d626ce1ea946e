/*
 * Makes a presentation from decks and images and stores it under a given name, going through the
 * desktop program's save as with prepared answers. Run calls Make and adds the JSON failure
 * report; Make checks the options, sets up a locked temporary working folder, checks name and
 * destination, converts the inputs and then saves. It works in a Session of its own and borrows
 * settings, texts and the office engine from m_session. During conversion a RecordingSink sits
 * between that session and the caller's messenger, and the input number set on it ties each
 * message to the skipped report.
 */
#include "MakeCommand.h"

#include "CliTexts.h"
#include "InterruptAsCancel.h"
#include "JsonText.h"
#include "TextLog.h"
#include "ProgressLine.h"
#include "session/DropOutcome.h"
#include "app/FolderLock.h"
#include "app/JobMessage.h"
#include "app/MessageNumbers.h"
#include "app/MessageFormat.h"
#include "app/RunFolders.h"
#include "session/Session.h"
#include "app/TextPaths.h"
#include "session/MakePresentation.h"
#include "session/PresentationController.h"
#include "session/UnattendedUser.h"
#include "document/Presentation.h"
#include "session/SlideShowChoice.h"
#include "document/SaveAs.h"
#include "document/SaveName.h"
#include "imaging/NormaliseMessages.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <mutex>

namespace {

// Taken from the table itself, so the help and the error text follow when an effect is added or
// renamed.
QStringList EffectNameList()
{
    QStringList names;
    for (int i = 0; i < EffectTable::Count; ++i)
        names << QString::fromLatin1(EffectTable::CommandName(i));
    return names;
}

// The intervals the settings offer, with 0 for a show advanced by hand.
QStringList IntervalList()
{
    // The 0 is put in by hand ahead of the table's values; the help cuts it off again with mid(1),
    // because its sentence explains 0 separately.
    QStringList seconds{QStringLiteral("0")};
    for (int i = 0; i < IntervalTable::Count; ++i)
        seconds << QString::number(IntervalTable::Seconds(i));
    return seconds;
}

// "a, b or c".
QString Alternatives(const QStringList& items)
{
    // The size test keeps last() away from an empty list. One item comes back alone, and two give
    // "a or b" without a comma.
    return items.size() < 2 ? items.join(QString())
                            : items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") + items.last();
}

// Help text broken into lines of at most 66 characters, at spaces.
QString HelpLines(const QString& text)
{
    // Starting with one empty line makes last() valid for the first word.
    QStringList lines{QString()};
    for (const QString& word : text.split(QLatin1Char(' '))) {
        // The 1 stands for the joining space: a line of 60 characters takes a word of 5, which
        // makes 66, but not one of 6. An empty line takes any word, so one longer than the limit
        // stays whole on its own line.
        if (!lines.last().isEmpty() && lines.last().size() + 1 + word.size() > 66)
            lines.append(QString());
        lines.last() += (lines.last().isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    return lines.join(QLatin1Char('\n'));
}

// Passes every message on to the command's own voice, after the progress line, and keeps what
// each input was told, for the report.
class RecordingSink final : public MessageSink {
public:
    // The progress line is held by reference and must outlive the sink; Make declares it first for
    // that.
    RecordingSink(ProgressLine& progress, Messenger next) : m_progress(progress), m_next(std::move(next)) {}
    RecordingSink(const RecordingSink&) = delete;
    RecordingSink& operator=(const RecordingSink&) = delete;

    // Texts sent through this messenger arrive in Show, which passes them to m_next, so the sink
    // has to live as long as they are sent.
    Messenger Messages() { return m_next.To(*this); }

    // Sets which input the following messages belong to, by its position in the list. A negative
    // number means none: such messages are still passed on but not kept.
    void SetInput(int input)
    {
        std::lock_guard lock(m_mutex);
        m_input = input;
    }
    // value gives an empty list for an input that was told nothing, without adding an entry;
    // SkippedReport tests for that.
    QStringList TextsFor(int input) const
    {
        std::lock_guard lock(m_mutex);
        return m_texts.value(input);
    }

    // The lock is held until the text has been sent on, so messages from several threads come one
    // after another, each with its own line break before it. The mutex is not recursive: whatever
    // m_next reaches must not call back into this sink on the same thread.
    int Show(const QString&, const QString& text, MessageStyle style, int helpContext) override
    {
        std::lock_guard lock(m_mutex);
        m_progress.Break();
        if (m_input >= 0)
            m_texts[m_input].append(text);
        return m_next.Send(text, style, helpContext);
    }

private:
    // Mutable so that the const TextsFor can lock it too.
    mutable std::mutex m_mutex;
    ProgressLine& m_progress;
    const Messenger m_next;
    int m_input = -1;
    QHash<int, QStringList> m_texts;
};

// Each input that gave less than all of itself, with what it was told.
QJsonArray SkippedReport(const QList<int>& shortInputs, const QStringList& inputs, const RecordingSink& sink,
                         const Messenger& messages)
{
    QJsonArray skipped;
    for (int input : shortInputs) {
        QStringList texts = sink.TextsFor(input);
        if (texts.isEmpty()) {
            // An image the normaliser passed over without a word still deserves one here.
            const JobMessage named = FileNotConverted(inputs.at(input));
            messages.Show(named);
            // Make has set the input to -1 by now, so showing the message did not record it; the
            // text is formatted again to reach the report.
            texts.append(FormatMessageText(messages.Text(named.number), named.arguments));
        }
        // One object per message: a deck that was told three things gives three entries with the
        // same input, so this array can be longer than shortInputs.
        for (const QString& text : std::as_const(texts))
            skipped.append(QJsonObject{{QStringLiteral("input"), inputs.at(input)}, {QStringLiteral("message"), text}});
    }
    return skipped;
}

// What the options ask of the slide show; false with the problem when a value is not one of them.
bool ApplySettings(const QCommandLineParser& parser, Presentation& presentation, QString* problem)
{
    // An option that was not given leaves the presentation's own value. When a later option is
    // refused, earlier ones have already been applied; Make then returns and drops the whole
    // session, so the half-set state is never used.
    if (parser.isSet(QStringLiteral("interval"))) {
        const QStringList intervals = IntervalList();
        const QString seconds = parser.value(QStringLiteral("interval"));
        // Comparing the text first demands the exact spelling. By toInt alone "05" would pass as
        // 5, and "5s" would become 0, a show advanced by hand.
        if (!intervals.contains(seconds) || !presentation.SetInterval(seconds.toInt())) {
            *problem = QStringLiteral("the interval is ") + Alternatives(intervals);
            return false;
        }
    }
    if (parser.isSet(QStringLiteral("repeat"))) {
        const QString repeat = parser.value(QStringLiteral("repeat"));
        if (repeat != QLatin1String("on") && repeat != QLatin1String("off")) {
            *problem = QStringLiteral("repeat is on or off");
            return false;
        }
        presentation.SetRepeat(repeat == QLatin1String("on") ? 1 : 0);
    }
    if (parser.isSet(QStringLiteral("effect"))) {
        // The name is looked up in the table, and its index, not an effect code, is what the
        // presentation is given.
        const int index = EffectTable::IndexOfCommandName(parser.value(QStringLiteral("effect")));
        if (index < 0) {
            *problem = QStringLiteral("the effect is one of ") + EffectNameList().join(QStringLiteral(", "));
            return false;
        }
        presentation.SetEffectByIndex(index);
    }
    return true;
}

// What a run that stored nothing prints with --json: no presentation, and the messages it gave.
// (Joined, not QString::arg'ed: a path or a message may hold a "%1" of its own.)
QString FailureJsonReport(const QJsonArray& skipped, const QStringList& messages)
{
    // skipped holds entries here only if the failure came after the inputs had been taken, for
    // instance while storing; before that it is an empty array.
    return QStringLiteral("{\"presentation\": null, \"images\": 0, \"skipped\": ") + CompactJson(skipped)
        + QStringLiteral(", \"messages\": ") + CompactJson(QJsonArray::fromStringList(messages)) + QStringLiteral("}\n");
}

QString JsonReport(const QString& plf, const Presentation& presentation, const QJsonArray& skipped, int hidden)
{
    // The false leaves out the reserved "end" and "size", for which this command has no options.
    return QStringLiteral("{\"presentation\": ") + JsonString(plf) + QStringLiteral(", \"images\": ")
        + QString::number(presentation.Count()) + QStringLiteral(", \"skipped\": ") + CompactJson(skipped)
        + QStringLiteral(", \"settings\": ") + SlideShowSettingsJson(presentation.Settings(), false)
        + QStringLiteral(", \"hidden\": ") + QString::number(hidden) + QStringLiteral("}\n");
}

} // namespace

MakeCommand::MakeCommand(const Session& session)
    : CliCommand(QStringLiteral("make"),
                 QStringLiteral("make a stored presentation C/N/N.plf from slide decks and images, as save as stores it"),
                 QStringLiteral("Makes the stored presentation DIR/N/N.plf with DIR/N/N-001.jpg ... from the INPUTs in the order\n"
                                "given: a slide deck (.ppt, .pptx, .odp, .pdf) contributes its slides, an image (.jpg, .jpeg,\n"
                                ".bmp, .png, .tif, .tiff, .webp, .heic, .heif, .avif) its normalised JPEG, exactly as\n"
                                "converting and adding them in the desktop program does; the presentation is then stored\n"
                                "as its save as stores it (the same files, byte for byte, every one read back from the\n"
                                "medium). DIR must exist; the folder N is made in it. N follows the rules of the save name:\n"
                                "at most 60 characters, a name FAT takes as it is."),
                 QStringLiteral("the presentation was stored"),
                 QStringLiteral("nothing was stored (refused, failed or interrupted)"))
    , m_session(session)
{
    AddArgument(QStringLiteral("INPUT"), QStringLiteral("a slide deck or an image"), true);
    AddOption(QCommandLineOption(QStringLiteral("interval"),
                                 HelpLines(QStringLiteral("seconds each image shows: 0 (on the presenter's command, the default), ")
                                           + Alternatives(IntervalList().mid(1))),
                                 QStringLiteral("S")));
    AddOption(QCommandLineOption(QStringLiteral("repeat"), QStringLiteral("play the show over and over (default off)"),
                                 QStringLiteral("on|off")));
    AddOption(QCommandLineOption(QStringLiteral("effect"),
                                 HelpLines(QStringLiteral("the transition between images (default off): ")
                                           + EffectNameList().join(QStringLiteral(", "))),
                                 QStringLiteral("NAME")));
    AddQualityOption(QStringLiteral("high|standard"),
                     QStringLiteral("the slides' quality, as for convert (default: CONV_DEFAULT_FORMAT\n"
                                    "of the settings); images take QUALITY_L"));
    AddSkipHiddenOption();
    AddOption(QCommandLineOption(QStringLiteral("replace"),
                                 QStringLiteral("replace the presentations already in DIR/N, as the desktop\n"
                                                "program does after its question: where both fit, the old stays\n"
                                                "until the new one is complete; where the new one can never fit,\n"
                                                "nothing is touched")));
    // Describes the objects built by JsonReport and FailureJsonReport; their keys and this text
    // have to change together.
    AddJsonOption(QStringLiteral("print one JSON object: {\"presentation\": path, \"images\": n,\n"
                                 "\"skipped\": [{\"input\", \"message\"}], \"settings\": {\"interval\": S,\n"
                                 "\"repeat\": \"on\"|\"off\", \"effect\": NAME}, \"hidden\": n} (the values as stored, spelled\n"
                                 "as the options spell them; hidden:\n"
                                 "the decks' hidden slides taken, or left out with --skip-hidden); when nothing\n"
                                 "is stored: {\"presentation\": null, \"images\": 0, \"skipped\", \"messages\": [texts]}"));
    AddOption(QCommandLineOption(QStringLiteral("name"),
                                 QStringLiteral("the presentation's name N (required)"), QStringLiteral("N")),
              true);
    AddOutputOption(QStringLiteral("the folder to store in, such as the stick's root (must exist)"));
    SetNotes(QStringLiteral("An input that cannot be taken (or a deck's slide) is passed over with its message and\n"
                            "listed as skipped; more than 500 images, or none at all, store nothing. A folder DIR/N that\n"
                            "holds a presentation already is refused unless --replace. A full, read-only or removed\n"
                            "medium gives the storing messages, and nothing of the new presentation is left behind.\n"
                            "Ctrl-C, SIGTERM or a closed terminal stops before storing begins, with nothing stored;\n"
                            "storing itself, once begun, is finished. Progress goes to stderr."));
    SetPartlyMeaning(QStringLiteral("the presentation was stored without the inputs listed as skipped"));
}

int MakeCommand::Run(const QCommandLineParser& parser, QTextStream& out, QTextStream& err)
{
    // Without --json no log is needed, and the null pointer tells Make that nobody wants the
    // skipped list.
    if (!Json(parser))
        return Make(parser, out, err, nullptr, m_session.Messages());
    // Whatever ends the run, a script reading stdout gets one JSON document.
    TextLog log(m_session.Messages());
    QJsonArray skipped;
    const int status = Make(parser, out, err, &skipped, log.Messages());
    // Make prints the success object itself for these two statuses, so the failure object is added
    // just for the others, usage errors included; stdout never gets both.
    if (status != ExitOk && status != ExitPartly)
        out << FailureJsonReport(skipped, log.Texts());
    return status;
}

// Does the whole run and returns the exit status. skippedOut may be null; otherwise it is filled
// once the inputs have been taken. messages is the caller's voice, which the run's session uses
// directly until the recording sink is put in front of it.
int MakeCommand::Make(const QCommandLineParser& parser, QTextStream& out, QTextStream& err, QJsonArray* skippedOut,
                      const Messenger& messages)
{
    // The run's own session: the presentation it makes, its settings and its working folder.
    Session run;
    run.SetMessages(messages);
    Presentation& presentation = run.Document();
    QString problem;
    // Option values are checked before any folder is made, so a usage error leaves nothing to
    // clear away.
    if (!ApplySettings(parser, presentation, &problem))
        return UsageError(err, problem);
    // A copy, so the quality and hidden-slide options hold for this run and do not reach the
    // session's settings.
    AppSettings userSettings = m_session.Settings();
    if (HasQuality(parser)) {
        const int format = ConversionFormatOf(Quality(parser));
        if (format == 0)
            return UsageError(err, QStringLiteral("the quality is high or standard"));
        userSettings.CONV_DEFAULT_FORMAT = std::uint8_t(format);
    }
    userSettings.SKIP_HIDDEN_SLIDES = SkipHidden(parser) ? 1 : 0;
    // An input that cannot be read (missing, a card pulled out, not a regular file) is passed
    // over like one that is not an image: the others are still stored.
    const QStringList inputs = parser.positionalArguments();
    // Made absolute and cleaned once, so the early check and the later save work with the same
    // path: "out/../stick" under /home gives /home/stick.
    const QString chosen = QDir::cleanPath(QFileInfo(Output(parser)).absoluteFilePath());
    const bool replace = parser.isSet(QStringLiteral("replace"));

    // The run's own private working folder: the desktop program's is never touched. It is locked
    // while the run lives, so that the folders of killed runs can be told apart and removed.
    RemoveLeftRunFolders(QDir::tempPath(), QStringLiteral("kvpx-make-"));
    // QTemporaryDir puts random characters in place of the X's and deletes the folder with its
    // contents when Make returns, whichever return is taken.
    QTemporaryDir working(JoinPath(QDir::tempPath(), QStringLiteral("kvpx-make-XXXXXX")));
    if (!working.isValid()) {
        messages.Show(Msg::DiskFull);
        return ExitRefused;
    }
    const QString workingFolder = working.path();
    // Declared after working and therefore destroyed before it: the lock is let go first, then the
    // folder is deleted.
    const FolderLock runLock(workingFolder);
    run.ShareTextsOf(m_session);
    run.SetWorkingFolder(workingFolder);
    run.Settings() = userSettings;
    // The engine comes from the command's own session, made when the maker is called, so a run of
    // images need not create one here.
    run.SetOfficeEngineMaker([this] { return m_session.MakeOfficeEngine(); });

    // Everything that can refuse the destination is asked before the long work.
    const SaveNameCheck named = CheckSaveName(parser.value(QStringLiteral("name")), workingFolder, m_session.Texts());
    if (named.message != 0) {
        messages.Show(named.message);
        return ExitRefused;
    }
    const QString name = named.name;
    // --replace answers the window's question; without it a stored presentation is refused.
    const ReplaceDecision mayReplace = [replace, &run] {
        if (!replace)
            run.Messages().Show(Msg::AlreadyStored);
        return replace;
    };
    if (!SaveAsWouldStore(chosen, name, mayReplace, messages))
        return ExitRefused;

    // The line comes before the sink that refers to it, and the session's messenger is switched
    // before conversion starts, so that messages about inputs are recorded.
    ProgressLine line(err);
    RecordingSink sink(line, messages);
    run.SetMessages(sink.Messages());
    WorkerStatusFlag status(WorkerStatus::Running);
    // From here to the end of Make a signal becomes a request on status instead of ending the
    // process; that covers storing as well as converting.
    InterruptAsCancel interrupt(status);

    int total = 0;
    int done = 0;
    int current = 0;
    MakeProgress progress;
    // Called with an input's position before its work: the sink files messages under that number,
    // and current lets the total callback name the file.
    progress.begins = [&](int input) {
        sink.SetInput(input);
        current = input;
    };
    // The counter starts again for each input, so a deck of 12 slides after a single image runs
    // from 1/12 and not from 2/12. The open progress line is ended first, so the count gets a line
    // to itself.
    progress.report.total = [&](int n) {
        total = n;
        done = 0;
        line.Break();
        const QString file = QFileInfo(inputs.at(current)).fileName();
        if (n == 0)
            return;   // a deck without slides: its message says so
        if (KindOf(inputs.at(current)) == DroppedKind::Deck)
            err << "kvpx make: " << file << ": " << CountText(m_session.Texts(), Msg::KvpxSlideOne, Msg::KvpxSlides, n) << '\n';
        else
            err << "kvpx make: " << file << ": " << CountText(m_session.Texts(), Msg::KvpxImageOne, Msg::KvpxImages, n) << '\n';
        err.flush();
    };
    progress.report.step = [&] {
        line.Show(QStringLiteral("kvpx make: %1/%2").arg(++done).arg(total));
    };
    const MakeResult result = MakePresentation(inputs, run, progress, status);
    line.Break();
    // Ends the assignment to the last input; otherwise later messages, such as those of storing,
    // would be filed under it.
    sink.SetInput(-1);
    // The second half catches a signal that came too late for MakePresentation to end as
    // cancelled: nothing is stored yet, so the run can still stop. Other failed ends return below
    // without the Stopped message.
    if (result.end == MakeResult::End::Cancelled || (result.end == MakeResult::End::Made && interrupt.Interrupted())) {
        run.Messages().Show(Msg::Stopped);
        return ExitRefused;
    }
    if (result.end != MakeResult::End::Made)
        return ExitRefused;

    const QJsonArray skipped = SkippedReport(result.shortInputs, inputs, sink, run.Messages());
    // Passed out before storing, so that the failure report of a save that does not succeed still
    // lists the skipped inputs.
    if (skippedOut)
        *skippedOut = skipped;

    // The desktop program's save as, with the name and folder given and --replace in place of
    // its question.
    UnattendedUser user(status);
    // Storing counts separately from converting, with its own total, so its progress starts again
    // at 1.
    int stored = 0;
    int storeTotal = 0;
    user.report.total = [&](int n) { storeTotal = n; };
    user.report.step = [&] { line.Show(QStringLiteral("kvpx make: storing %1/%2").arg(++stored).arg(storeTotal)); };
    user.name = name;
    user.folder = chosen;
    // The three answers a person would give in the window are set before the controller runs:
    // name, folder and whether to replace.
    user.mayReplace = mayReplace;
    UnseenPresentation unseen;
    PresentationController controller(run, unseen, user);
    // Read directly before the save, so that comparing it with the state afterwards shows whether
    // the signal came during storing.
    const bool interruptedBefore = interrupt.Interrupted();
    const bool saved = controller.SaveAs() == SaveOutcome::Stored;
    line.Break();
    if (!saved)
        return ExitRefused;
    // Storing is finished despite the signal, so the run goes on to report success; this note
    // tells the user why it did not stop.
    if (!interruptedBefore && interrupt.Interrupted())
        err << "kvpx make: " << CliText(m_session.Texts(), Msg::KvpxStoringFinished) << '\n';

    const QString plf = run.PresentationPath;
    // The text summary counts short inputs, not messages: a deck with three messages is one input
    // here but three entries in the JSON list.
    if (Json(parser))
        out << JsonReport(plf, presentation, skipped, result.hiddenSlides);
    else
        out << plf << ": " << CountText(m_session.Texts(), Msg::KvpxImageOne, Msg::KvpxImages, presentation.Count())
            << (skipped.isEmpty() ? QString() : CliText(m_session.Texts(), Msg::KvpxSkipped, {int(result.shortInputs.size())}))
            << (result.hiddenSlides <= 0 ? QString()
                : SkipHidden(parser) ? CountText(m_session.Texts(), Msg::KvpxHiddenLeftOutOne, Msg::KvpxHiddenLeftOut, result.hiddenSlides)
                                     : CountText(m_session.Texts(), Msg::KvpxHiddenTakenOne, Msg::KvpxHiddenTaken, result.hiddenSlides))
            << '\n';
    // A stored presentation still gives ExitPartly when an input fell short, so a script can tell
    // it from a complete one; Run treats both as stored.
    return result.shortInputs.isEmpty() ? ExitOk : ExitPartly;
}
