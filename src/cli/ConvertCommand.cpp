/*
 * Converts one slide deck into a folder of images and then writes the presentation file that lists
 * them. The constructor declares the arguments and options; Run reads them back, merges them into
 * a copy of the session's settings and hands the outcome to a ConversionWorker, which fills result
 * and reports through callbacks. Progress and the interruption note go to err, while out gets the
 * closing summary or one JSON object. The status flag joins the signal handling to the worker, and
 * the presentation file is written only after a conversion that was neither refused nor
 * interrupted.
 */
#include "ConvertCommand.h"

#include "CliTexts.h"
#include "app/MessageNumbers.h"
#include "JsonText.h"
#include "TextLog.h"

#include "InterruptAsCancel.h"
#include "ProgressLine.h"
#include "session/Session.h"
#include "conversion/ConversionSource.h"
#include "conversion/ConversionWorker.h"
#include "document/Presentation.h"
#include "document/PresentationFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <optional>

ConvertCommand::ConvertCommand(const Session& session)
    : CliCommand(QStringLiteral("convert"),
                 QStringLiteral("convert a slide deck (.ppt, .pptx, .odp, .pdf) into slide images and a .plf"),
                 QStringLiteral("Converts every slide of DECK (.ppt, .pptx, .odp or .pdf), the hidden ones too unless\n"
                                "--skip-hidden, into DIR as PPTConvD-001.jpg onward, each fitted to 1024 x 768 (768 x 1024\n"
                                "for portrait slides) with its Exif header and thumbnail, and writes DIR/<deck's base\n"
                                "name>.plf listing them. At most 500 slides are converted.\n"
                                "A .pdf deck is read directly; the other formats need the office suite."),
                 QStringLiteral("converted"), QStringLiteral("the deck was refused or the conversion interrupted"))
    , m_session(session)
{
    AddArgument(QStringLiteral("DECK"), QStringLiteral("the slide deck"));
    AddOutputOption(QStringLiteral("the folder for the images and the .plf (made if missing)"));
    AddQualityOption(QStringLiteral("high|standard"),
                     QStringLiteral("high: slide JPEG quality QUALITY_H, thumbnail 100;\n"
                                    "standard: QUALITY_M, thumbnail 75\n"
                                    "(default: CONV_DEFAULT_FORMAT of the settings, 1 high, 2 standard)"));
    AddSkipHiddenOption();
    // This help describes both JSON objects that Run writes by hand, so a key changed there has to
    // change here too.
    AddJsonOption(QStringLiteral("print one JSON object: {\"converted\": bool, \"slides\": n, \"images\":\n"
                                 "[file names], \"skipped\": [slide numbers], \"hidden\": n, \"hiddenLeftOut\":\n"
                                 "bool}, and when not converted \"messages\": [texts] with \"images\": []\n"
                                 "(slides: those converted or tried; hidden: the deck's hidden\n"
                                 "slides converted, or left out)"));
    SetNotes(QStringLiteral("Ctrl-C, SIGTERM or a closed terminal stops after the current slide, or ends the office\n"
                            "at once while it reads the deck;\n"
                            "the slides done so far stay in DIR, no .plf is written, and the exit status is 1.\n"
                            "Progress goes to stderr."));
}

int ConvertCommand::Run(const QCommandLineParser& parser, QTextStream& out, QTextStream& err)
{
    const bool json = Json(parser);
    // Whatever ends the run, a script reading stdout gets one JSON document: a failed one says
    // what was done before it failed and the messages it gave.
    std::optional<TextLog> log;
    // With --json this messenger is swapped for the log's own, so that texts shown from then on
    // can be listed under "messages". The log has to be built from the session's messenger first,
    // and as it is declared earlier it is destroyed after this one.
    Messenger messages = m_session.Messages();
    if (json) {
        log.emplace(messages);
        messages = log->Messages();
    }
    ConversionResult result;
    // Prints the failure object when --json is set and hands the status back, so that each early
    // return stays one expression. result is captured by reference: before the worker has run the
    // report shows its initial values, afterwards whatever was filled in. log holds a value
    // whenever json is true, which the dereference relies on.
    const auto refused = [&](int status) {
        if (json) {
            QJsonArray skipped;
            for (int number : result.skipped)
                skipped.append(number);
            out << "{\"converted\": false, \"slides\": " << result.slideCount << ", \"images\": []"
                << ", \"skipped\": " << CompactJson(skipped) << ", \"hidden\": " << result.hiddenSlides
                << ", \"hiddenLeftOut\": " << (result.hiddenLeftOut ? "true" : "false")
                << ", \"messages\": " << CompactJson(QJsonArray::fromStringList(log->Texts())) << "}\n";
        }
        return status;
    };
    const QString folder = Output(parser);
    // constFirst must not meet an empty list, so Run relies on DECK having been given.
    const QString deck = parser.positionalArguments().constFirst();

    // The settings file gives the quality and the JPEG qualities; the command line overrides it.
    AppSettings settings = m_session.Settings();
    // Format 0 marks a word that is neither quality; a known one replaces the default in this
    // copy, and the session's settings stay as they are.
    if (HasQuality(parser)) {
        const int format = ConversionFormatOf(Quality(parser));
        if (format == 0)
            return refused(UsageError(err, QStringLiteral("the quality is high or standard")));
        settings.CONV_DEFAULT_FORMAT = std::uint8_t(format);
    }
    // Written on every run, so the option alone decides and the value from the user's settings has
    // no say.
    settings.SKIP_HIDDEN_SLIDES = SkipHidden(parser) ? 1 : 0;
    // mkpath makes missing parents too and succeeds when the folder exists already, so converting
    // into an existing folder is no error.
    if (!QDir().mkpath(folder)) {
        err << "kvpx convert: " << CliText(m_session.Texts(), Msg::KvpxCannotCreateFolder, {folder}) << '\n';
        return refused(ExitRefused);
    }

    const auto engine = m_session.MakeOfficeEngine();

    int total = 0;
    int done = 0;
    WorkerStatusFlag status(WorkerStatus::Running);
    JobReport report;
    // total is stored before the early return, because the step callback prints it. The count is
    // flushed at once, as a buffered stream could hold it back until the slow work is over.
    report.total = [&](int n) {
        total = n;
        if (CancelRequested(status) || n == 0)
            return;   // interrupted before the deck was read, or nothing in it: no count to tell
        err << "kvpx convert: " << CountText(m_session.Texts(), Msg::KvpxSlideOne, Msg::KvpxSlides, n) << '\n';
        err.flush();
    };
    ProgressLine line(err);
    // done is raised before it is printed, so the first of 12 slides reads 1/12 and the last
    // 12/12.
    report.step = [&] { line.Show(QStringLiteral("kvpx convert: %1/%2").arg(++done).arg(total)); };
    bool converted = false;
    bool interrupted = false;
    {
        // The inner scope limits the signal handling to the conversion; Interrupted has to be
        // asked before the scope ends and takes interrupt with it.
        InterruptAsCancel interrupt(status);
        ProgressBreakingSink breaking(line, messages);
        report.messages = breaking.Messages();
        converted = ConversionWorker(QFileInfo(deck).absoluteFilePath(), folder, *engine,
                                     ConversionSettingsFor(settings), report, status, result);
        // Kept apart from converted, since the worker may return true although a signal came; the
        // test further down then still withholds the presentation file.
        interrupted = interrupt.Interrupted();
    }
    line.Break();
    // Filled before the outcome is judged, because the interruption note below needs the count of
    // finished slides as well.
    Presentation presentation;
    presentation.Reset();
    for (const QString& slide : std::as_const(result.slides))
        presentation.AppendPlain(slide, 0, 0);
    // A deck without slides is refused like one that cannot be read; its message named it.
    if (!converted || result.noSlides)
        return refused(ExitRefused);
    if (interrupted) {
        // The slides finished so far stay in the folder; no presentation file claims a whole deck.
        err << "kvpx convert: " << CliText(m_session.Texts(), Msg::KvpxSlidesInterrupted, {presentation.Count(), result.slideCount}) << '\n';
        return refused(ExitRefused);
    }

    // completeBaseName cuts off just the last suffix, so a file name "talk.v2.plf" gives "talk.v2"
    // and inner dots survive.
    const QString name = QFileInfo(PresentationPathForDeck(QFileInfo(deck).fileName())).completeBaseName();
    if (!WritePresentationFile(presentation, folder, name, messages))
        return refused(ExitRefused);

    if (json) {
        // The file names come from the presentation's entries, the same ones the .plf was written
        // from. With 10 entries and 2 skipped slides the object says "slides": 12.
        QJsonArray images;
        for (const ImageEntry& entry : presentation.Entries())
            images.append(entry.FileName);
        QJsonArray skipped;
        for (int number : result.skipped)
            skipped.append(number);
        // The slides converted or tried: those of the deck a conversion ended before are not.
        out << "{\"converted\": true, \"slides\": " << presentation.Count() + result.skipped.size()
            << ", \"images\": " << CompactJson(images)
            << ", \"skipped\": " << CompactJson(skipped) << ", \"hidden\": " << result.hiddenSlides
            << ", \"hiddenLeftOut\": " << (result.hiddenLeftOut ? "true" : "false") << "}\n";
    } else {
        out << QDir(folder).filePath(name + QStringLiteral(".plf")) << ": "
            << CliText(m_session.Texts(), Msg::KvpxSlidesOfDeck, {presentation.Count(), result.slideCount});
        // A deck without hidden slides gets no remark; otherwise the wording depends on whether
        // they were left out or converted, with a singular text for one.
        if (result.hiddenSlides > 0)
            out << (result.hiddenLeftOut ? CountText(m_session.Texts(), Msg::KvpxHiddenLeftOutOne, Msg::KvpxHiddenLeftOut, result.hiddenSlides)
                                         : CountText(m_session.Texts(), Msg::KvpxHiddenTakenOne, Msg::KvpxHiddenTaken, result.hiddenSlides));
        out << '\n';
    }
    return ExitOk;
}
