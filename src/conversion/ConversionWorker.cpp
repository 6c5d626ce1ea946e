#include "ConversionWorker.h"

#include "ConversionSource.h"
#include "DeckInspection.h"
#include "SlideContent.h"
#include "OfficeEngine.h"
#include "OfficeSandbox.h"
#include "app/AppSettings.h"
#include "app/JobMessage.h"
#include "app/MessageFormat.h"
#include "app/MessageNumbers.h"
#include "app/Messenger.h"
#include "app/OrderedWorkers.h"
#include "imaging/ExifHeaderWriter.h"
#include "imaging/FitToBox.h"
#include "imaging/ImageLimits.h"
#include "imaging/ImageResampler.h"
#include "imaging/JpegEncoder.h"
#include "app/SafeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>

namespace {

// The sizes one slide is drawn at: the slide image and its thumbnail, in pixels.
struct SlidePlan {
    QSize image;
    QSize thumbnail;
};

// A slide made ready off the worker's thread; the worker commits them in slide order, so the
// messages, the files and the presentation come out exactly as if done one after the other.
struct PreparedSlide {
    enum class Failure { None, Export, Convert, ThumbnailSave, SlideSave, Header };
    Failure failure = Failure::None;
    QByteArray file;
    bool blank = false;   // the slide came out as a white page
};

// Only a page without any drawing is white from corner to corner; a real slide differs within
// its first rows. A slide of one other colour (black, for a dark room) is drawn as it should be.
bool IsBlankPage(const QImage& image)
{
    // The renderer draws 32-bit pixels; anything else is compared through pixel(), slowly.
    const bool words = image.depth() == 32;
    const QRgb first = words ? *reinterpret_cast<const QRgb*>(image.constScanLine(0)) : image.pixel(0, 0);
    if ((first & 0xFFFFFF) != 0xFFFFFF)
        return false;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((words ? line[x] : image.pixel(x, y)) != first)
                return false;
        }
    }
    return true;
}

// The slide image fits the slide's size into the box; the thumbnail is fitted from the unrounded
// slide image size. A slide without a size gets none, and drawing it fails.
SlidePlan PlanFor(const QSizeF& points)
{
    float width = float(points.width());
    float height = float(points.height());
    if (!(width > 0.0f && height > 0.0f))
        return {};
    FitToBox(width, height, FitMode::Image);
    float thumbnailWidth = width;
    float thumbnailHeight = height;
    FitToBox(thumbnailWidth, thumbnailHeight, FitMode::Thumbnail);
    return {QSize(int(width), int(height)), QSize(int(thumbnailWidth), int(thumbnailHeight))};
}

// Runs on a worker thread; the engine's size and drawing calls may wait there until the slide's
// part of the deck is made.
PreparedSlide PrepareSlide(const OfficeEngine& engine, int number, const ConversionSettings& settings)
{
    PreparedSlide prepared;
    using Failure = PreparedSlide::Failure;
    try {
        const SlidePlan plan = PlanFor(engine.SlideSize(number));
        if (plan.image.isEmpty()) {
            prepared.failure = Failure::Export;
            return prepared;
        }
        const QImage rendered = engine.ExportSlide(number, plan.image);
        if (rendered.isNull() || rendered.size() != plan.image) {
            prepared.failure = Failure::Export;
            return prepared;
        }
        prepared.blank = IsBlankPage(rendered);
        const QImage image = ToSrgb24Bits(rendered);
        if (image.isNull()) {
            prepared.failure = Failure::Convert;
            return prepared;
        }
        const QByteArray thumbnail = EncodeJpeg(ResampleImage(image, plan.thumbnail), settings.thumbnailQuality);
        if (thumbnail.isEmpty()) {
            prepared.failure = Failure::ThumbnailSave;
            return prepared;
        }
        const QByteArray slide = EncodeJpeg(image, settings.slideQuality);
        if (slide.isEmpty()) {
            prepared.failure = Failure::SlideSave;
            return prepared;
        }
        bool ok = false;
        prepared.file = BuildExifJpeg(slide, thumbnail, plan.image.width(), plan.image.height(), 1, &ok);
        if (!ok)
            prepared.failure = Failure::Header;
    } catch (...) {
        // Out of memory while drawing a huge slide: the slide cannot be exported.
        prepared = PreparedSlide{PreparedSlide::Failure::Export, QByteArray()};
    }
    return prepared;
}

// A deck without slides has nothing to convert: the user hears so, with the file's name.
void ReportNoSlides(const QString& sourcePath, const JobReport& report, ConversionResult& outcome)
{
    report.messages.Show(JobMessage{Msg::DeckWithoutSlides, {QFileInfo(sourcePath).fileName()}});
    outcome.noSlides = true;
    report.Total(0);
}

// How many hidden slides the conversion took or left: from the deck's own list where it has one;
// else, when they were left out, the office's own count of the slides it made tells.
int CountHidden(const DeckFacts& deck, bool leftOut, int lastSlide, int pagesMade)
{
    if (deck.hiddenKnown) {
        if (leftOut)
            return int(deck.hiddenSlides.size());
        return int(std::count_if(deck.hiddenSlides.cbegin(), deck.hiddenSlides.cend(),
                                 [lastSlide](int number) { return number <= lastSlide; }));
    }
    return leftOut && deck.slideCount > pagesMade ? deck.slideCount - pagesMade : 0;
}

void ReportHidden(const QString& sourcePath, const ConversionResult& outcome, const Messenger& messages)
{
    if (outcome.hiddenSlides <= 0)
        return;
    const QString file = QFileInfo(sourcePath).fileName();
    if (outcome.hiddenSlides == 1)
        messages.Show({outcome.hiddenLeftOut ? Msg::HiddenSlideLeftOut : Msg::HiddenSlideConverted, {file}});
    else
        messages.Show({outcome.hiddenLeftOut ? Msg::HiddenSlidesLeftOut : Msg::HiddenSlidesConverted,
                        {file, outcome.hiddenSlides}});
}

// Why the office could not make the deck's slides, told to the user.
// What the deck is to blame for; the rest (no office, the temporary folder) is the program's.
bool IsDeckFault(OfficeStatus status)
{
    switch (status) {
    case OfficeStatus::Refused:
    case OfficeStatus::TimedOut:
    case OfficeStatus::Crashed:
    case OfficeStatus::NotAPresentation:
    case OfficeStatus::OutOfMemory:
        return true;
    default:
        return false;
    }
}

void ReportOfficeFailure(OfficeStatus status, const Messenger& messages)
{
    switch (status) {
    case OfficeStatus::NotInstalled:
        messages.Show(Msg::OfficeNotInstalled);
        return;
    case OfficeStatus::CannotStart:
        messages.Show(Msg::OfficeCannotStart);
        return;
    case OfficeStatus::Refused:
        messages.Show(Msg::DeckUnreadable);
        return;
    case OfficeStatus::TimedOut:
        messages.Show(Msg::DeckStalled);
        return;
    case OfficeStatus::Crashed:
        messages.Show(Msg::OfficeCrashed);
        return;
    case OfficeStatus::NotAPresentation:
        messages.Show(Msg::NotAPresentation);
        return;
    case OfficeStatus::PageTooSlow:
        messages.Show(Msg::PageTooSlow);
        return;
    case OfficeStatus::OutOfMemory:
        messages.Show({Msg::DeckTooLargeForMemory, {int(OfficeSandbox::MemoryLimit() >> 20)}});
        return;
    case OfficeStatus::TempFull:
        messages.Show({Msg::TempFolderFull, {QDir::toNativeSeparators(QDir::tempPath())}});
        return;
    case OfficeStatus::TempUnwritable:
        messages.Show({Msg::TempFolderNotWritable, {QDir::toNativeSeparators(QDir::tempPath())}});
        return;
    case OfficeStatus::Cancelled:
    case OfficeStatus::Ok:
        return;
    }
}

} // namespace

ConversionSettings ConversionSettingsFor(const AppSettings& settings)
{
    const bool leaveOutHidden = settings.SKIP_HIDDEN_SLIDES == 1;
    if (settings.CONV_DEFAULT_FORMAT == HighQualityFormat)
        return {100, settings.QUALITY_H, MaxImageFileSize, leaveOutHidden};
    return {75, settings.QUALITY_M, MaxImageFileSize, leaveOutHidden};
}

bool ConversionWorker(const QString& sourcePath, const QString& folder, OfficeEngine& engine,
                      const ConversionSettings& settings, const JobReport& report,
                      const WorkerStatusFlag& status, ConversionResult& outcome)
{
    outcome = ConversionResult();

    // The office cannot ask for a password, and it invents a blank slide for a deck without any.
    const DeckFacts deck = InspectDeckFile(sourcePath);
    if (deck.passwordProtected) {
        report.messages.Show(Msg::DeckPasswordProtected);
        outcome.deckRefused = true;
        return false;
    }
    if (deck.otherDocument) {
        report.messages.Show(Msg::NotAPresentation);
        return false;
    }
    if (deck.slideCount == 0) {
        ReportNoSlides(sourcePath, report, outcome);
        return true;
    }
    // The office would make no page at all of a deck whose every slide is hidden.
    if (settings.leaveOutHidden && deck.hiddenKnown && deck.slideCount > 0
        && deck.hiddenSlides.size() >= deck.slideCount) {
        report.messages.Show(JobMessage{Msg::EverySlideHidden, {QFileInfo(sourcePath).fileName()}});
        outcome.noSlides = true;
        report.Total(0);
        return true;
    }

    engine.ExpectSlides(deck.slideCount);
    if (settings.leaveOutHidden)
        engine.LeaveOutHidden(deck.hiddenSlides, deck.hiddenKnown);
    const OfficeStatus opened = engine.Open(sourcePath, status);
    if (opened == OfficeStatus::Cancelled) {
        // Cancelled while the office was still reading the deck: nothing was done, and that
        // is what a cancelled job keeps.
        report.Total(0);
        outcome.cancelled = true;
        engine.Close();
        return true;
    }
    if (opened != OfficeStatus::Ok) {
        ReportOfficeFailure(opened, report.messages);
        outcome.deckRefused = IsDeckFault(opened);
        return false;
    }

    const int count = engine.SlideCount();
    if (count <= 0) {
        engine.Close();
        ReportNoSlides(sourcePath, report, outcome);
        return true;
    }
    outcome.slideCount = count;
    report.Total(count);
    const int convertible = std::min(count, MaxImages);

    // Drawing and encoding run ahead on the other cores, a few slides at most.
    const int threads = std::max(2, QThread::idealThreadCount());
    OrderedWorkers<PreparedSlide> ahead(convertible, [&engine, &settings](int index) {
        return PrepareSlide(engine, index + 1, settings);
    });
    ahead.Start(threads, threads);

    const QDir output(folder);
    int drawn = 0;
    int blank = 0;
    for (int number = 1; number <= count; ++number) {
        if (number == MaxImages + 1) {
            report.messages.ShowWith(Msg::TooManySlides, FormatMessageText(report.messages.Text(Msg::FirstSlidesKept), {MaxImages}));
            break;
        }
        PreparedSlide prepared = ahead.Take(number - 1);

        using Failure = PreparedSlide::Failure;
        if (prepared.failure == Failure::Export) {
            // A slide of a part the office could not make: the deck fails as it would have with
            // one office for all of it. A slide past the deck's end (it held fewer than counted)
            // ends the slides quietly.
            const OfficeStatus part = engine.WaitForSlide(number);
            if (part == OfficeStatus::Cancelled) {
                outcome.cancelled = true;
                break;
            }
            if (part != OfficeStatus::Ok) {
                engine.StopMaking();
                ahead.Finish();
                engine.Close();
                ReportOfficeFailure(part, report.messages);
                outcome.deckRefused = IsDeckFault(part);
                return false;
            }
            if (number > engine.SlideCount())
                break;
        }
        bool endLoop = false;
        bool skip = false;
        switch (prepared.failure) {
        case Failure::Export:
        case Failure::ThumbnailSave:
        case Failure::SlideSave:
            report.messages.Show(Msg::ConversionFailed);
            endLoop = true;
            break;
        case Failure::Convert:
        case Failure::Header:
            report.messages.Show(Msg::ConversionFailed);
            skip = true;
            break;
        case Failure::None:
            break;
        }
        if (endLoop)
            break;
        ++drawn;
        blank += prepared.blank;
        if (!skip && prepared.file.size() >= settings.maxImageFileSize) {
            report.messages.Show({Msg::PageNotConverted, {number}});
            skip = true;
        }
        if (!skip) {
            const QString name = SlideImageName(number);
            if (!WriteFileSafely(output.filePath(name), prepared.file)) {
                report.messages.Show(Msg::ConversionFailed);
                break;
            }
            outcome.slides.append(name);
        }
        if (skip)
            outcome.skipped.append(number);
        report.Step();
        // The next slides are still being made: what is done can be looked at meanwhile.
        if (number < count && !engine.IsSlideMade(number + 1))
            report.Ready(outcome.slides);
        if (CancelRequested(status)) {
            outcome.cancelled = true;
            break;
        }
    }
    // Slides drawn ahead of a stop are thrown away; those still waiting for an office that need
    // not finish any more stop waiting.
    engine.StopMaking();
    ahead.Finish();
    // A deck made in parts may have shown that it holds fewer slides than it said.
    outcome.slideCount = std::min(outcome.slideCount, std::max(engine.SlideCount(), 0));
    engine.Close();
    if (!outcome.cancelled) {
        outcome.hiddenLeftOut = settings.leaveOutHidden;
        outcome.hiddenSlides = CountHidden(deck, settings.leaveOutHidden, std::min(outcome.slideCount, MaxImages),
                                           outcome.slideCount);
        ReportHidden(sourcePath, outcome, report.messages);
    }
    // A deck whose slides all come out empty was most likely misread (a damaged file the office
    // takes without complaint): the user should look before it goes onto the stick. Unless the
    // deck itself says its slides are plain fills: then the images are right.
    if (drawn > 0 && blank == drawn && !outcome.cancelled
        && InspectSlideContentFile(sourcePath) != SlideContent::None)
        report.messages.Show(Msg::AllSlidesBlank);
    return true;
}
