#pragma once

#include "ImageTestTools.h"
#include "conversion/OfficeEngine.h"

#include <QColor>
#include <QDeadlineTimer>
#include <QThread>
#include <QImage>
#include <QSet>

#include <algorithm>
#include <atomic>

// An office that does exactly what the test says: for the paths a real office cannot be made to
// take on demand. Slides are drawn as flat colours; "noisy" slides as random pixels, which
// make large JPEG files. ExportSlide may run on several threads at once, like the real one.
class ScriptedOfficeEngine final : public OfficeEngine {
public:
    bool installed = true;
    QString version = QStringLiteral("7.4.7.2");
    OfficeStatus openStatus = OfficeStatus::Ok;
    int slideCount = 3;
    QSizeF slideSize = QSizeF(720, 540);
    QSet<int> failingExports;          // these slides cannot be drawn
    QSet<int> noisySlides;
    bool openWaitsForCancel = false;   // Open works until the user cancels, like a slow office
    bool blankSlides = false;          // every slide comes out of one colour, as from a misread deck
    QColor blankColour = Qt::white;
    // A deck made in parts: slides up to firstPartEnd are made at Open (0: all of them); the rest
    // end with laterParts. trueCount, when set, is where the deck turns out to end.
    int firstPartEnd = 0;
    OfficeStatus laterParts = OfficeStatus::Ok;
    int trueCount = 0;
    int expectedSlides = -2;   // what the worker told before Open
    // Whether the worker asked for hidden slides to be left out, and which it named. The slides
    // named are left out of slideCount, as the office leaves them out of its PDF.
    bool hiddenLeftOut = false;
    QList<int> hiddenNamed;
    bool hiddenKnown = false;

    mutable std::atomic<int> exports{0};
    std::atomic<int> opens{0};
    std::atomic<int> closes{0};
    QString openedPath;
    // Counted as well when set: a count that outlives the engine, for a thread that waits on it.
    std::atomic<int>* opensElsewhere = nullptr;
    QString* openedPathElsewhere = nullptr;   // the same for openedPath, read once the job has ended

    bool IsInstalled() override { return installed; }
    QString VersionText() override { return version; }

    void ExpectSlides(int count) override { expectedSlides = count; }
    void LeaveOutHidden(const QList<int>& hidden, bool known) override
    {
        hiddenLeftOut = true;
        hiddenNamed = hidden;
        hiddenKnown = known;
        if (known)
            slideCount -= int(hidden.size());
    }
    OfficeStatus WaitForSlide(int number) const override
    {
        return firstPartEnd == 0 || number <= firstPartEnd ? OfficeStatus::Ok : laterParts;
    }
    // The later parts are "still being made" the first time they are asked about, then made.
    bool IsSlideMade(int number) const override
    {
        return firstPartEnd == 0 || number <= firstPartEnd || m_laterAsked.exchange(true);
    }
    OfficeStatus Open(const QString& deckPath, const WorkerStatusFlag& status) override
    {
        ++opens;
        if (opensElsewhere)
            ++*opensElsewhere;
        openedPath = deckPath;
        if (openedPathElsewhere)
            *openedPathElsewhere = deckPath;
        if (openWaitsForCancel) {
            QDeadlineTimer limit(20000);
            while (!CancelRequested(status) && !limit.hasExpired())
                QThread::msleep(10);
            return CancelRequested(status) ? OfficeStatus::Cancelled : OfficeStatus::CannotStart;
        }
        m_open = openStatus == OfficeStatus::Ok;
        return openStatus;
    }
    int SlideCount() const override { return m_open ? (m_endSeen ? trueCount : slideCount) : 0; }
    QSizeF SlideSize(int number) const override
    {
        return m_open && number >= 1 && number <= slideCount && Made(number) ? slideSize : QSizeF();
    }
    QImage ExportSlide(int number, const QSize& size) const override
    {
        ++exports;
        if (!m_open || failingExports.contains(number) || !Made(number))
            return QImage();
        if (blankSlides) {
            QImage white(size, QImage::Format_RGB32);
            white.fill(blankColour);
            return white;
        }
        return Draw(number, size, noisySlides.contains(number));
    }
    void Close() override
    {
        ++closes;
        m_open = false;
    }

    // What slide number looks like at size: what the files are compared against.
    static QImage Draw(int number, const QSize& size, bool noisy)
    {
        if (noisy)
            return ImageTestTools::NoisePicture(size, quint32(number));
        QImage image(size, QImage::Format_RGB32);
        // One colour with a mark in the corner: a slide with something on it. The mark fills
        // whole JPEG blocks, so it costs the comparisons no precision.
        image.fill(QColor::fromHsv((number * 37) % 360, 200, 220));
        const QRgb mark = QColor::fromHsv((number * 37) % 360, 200, 160).rgb();
        for (int y = 0; y < std::min(16, size.height()); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            std::fill(line, line + std::min(16, size.width()), mark);
        }
        return image;
    }

private:
    bool Made(int number) const
    {
        if (trueCount > 0 && number > trueCount) {
            m_endSeen = true;
            return false;
        }
        return WaitForSlide(number) == OfficeStatus::Ok;
    }

    bool m_open = false;
    mutable std::atomic<bool> m_endSeen{false};
    mutable std::atomic<bool> m_laterAsked{false};
};
