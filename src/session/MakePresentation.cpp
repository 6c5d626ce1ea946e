#include "MakePresentation.h"

#include "document/AddImagesWorker.h"
#include "document/Presentation.h"
#include "document/AddImagesInput.h"
#include "session/DropOutcome.h"
#include "app/JobMessage.h"
#include "app/MessageNumbers.h"
#include "app/Messages.h"
#include "app/TextPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using End = MakeResult::End;

class Maker {
public:
    Maker(const QStringList& inputs, const MakeSettings& settings, Presentation& presentation,
          const MakeProgress& progress, const WorkerStatusFlag& status)
        : m_inputs(inputs), m_settings(settings), m_presentation(presentation), m_progress(progress), m_status(status)
    {
    }

    MakeResult Run()
    {
        int i = 0;
        while (i < m_inputs.size() && m_result.end == End::Made) {
            Begin(i);
            switch (KindOf(m_inputs.at(i))) {
            case DroppedKind::Image: {
                int end = i;
                while (end < m_inputs.size() && KindOf(m_inputs.at(end)) == DroppedKind::Image)
                    ++end;
                AddImages(i, end);
                i = end;
                break;
            }
            case DroppedKind::Deck:
                AddDeck(i++);
                break;
            case DroppedKind::Presentation:
            case DroppedKind::Other:
                ShowJobMessage({Msg::NeitherImageNorDeck, {QFileInfo(m_inputs.at(i)).fileName()}});
                m_result.shortInputs.append(i++);
                break;
            }
            if (m_result.end == End::Made && CancelRequested(m_status))
                m_result.end = End::Cancelled;
        }
        if (m_result.end == End::Made && m_presentation.Count() == 0) {
            ShowMessage(Msg::NothingToStore);
            m_result.end = End::Failed;
        }
        return m_result;
    }

private:
    void Begin(int input) const
    {
        if (m_progress.begins)
            m_progress.begins(input);
    }

    bool Fits(int more)
    {
        if (m_presentation.Count() + more <= MaxImages)
            return true;
        ShowMessage(Msg::TooManyImages);
        m_result.end = End::Failed;
        return false;
    }

    // inputs[first, end) are images.
    void AddImages(int first, int end)
    {
        if (!Fits(end - first))
            return;
        AddImagesInput input;
        input.DroppedFiles = m_inputs.mid(first, end - first);
        input.NewPresentation = true;   // no undo to keep: the whole presentation is new
        AddImagesSettings settings;
        settings.workingFolder = m_settings.workingFolder;
        settings.quality = m_settings.imageQuality;
        settings.threads = m_settings.threads;
        int current = first;
        JobReport report;
        report.total = m_progress.report.total;
        report.step = [&] {
            m_progress.report.Step();
            if (++current < end)
                Begin(current);
        };
        AddImagesResult added;
        if (!AddImagesWorker(input, m_presentation, settings, report, m_status, &added)) {
            m_result.end = End::Failed;
            return;
        }
        if (added.cancelled) {
            m_result.end = End::Cancelled;
            return;
        }
        // The worker leaves only the paths it added, in order.
        qsizetype kept = 0;
        for (int i = first; i < end; ++i) {
            if (kept < input.DroppedFiles.size() && input.DroppedFiles.at(kept) == m_inputs.at(i)) {
                ++kept;
            } else {
                m_result.shortInputs.append(i);
            }
        }
    }

    void AddDeck(int index)
    {
        // Each deck is converted into a folder of its own, since every conversion names its
        // slides from PPTConvD-001.jpg on; the slides then move beside the other images.
        const QString folder = JoinPath(m_settings.workingFolder, QStringLiteral("deck-%1").arg(index + 1));
        if (!QDir().mkdir(folder)) {
            ShowMessage(Msg::ConversionFailed);
            m_result.end = End::Failed;
            return;
        }
        ConversionResult converted;
        const auto engine = MakeOfficeEngine(m_settings.officeEngine);
        const bool opened = ConversionWorker(QFileInfo(m_inputs.at(index)).absoluteFilePath(), folder, *engine,
                                             m_settings.conversion, m_progress.report, m_status, converted);
        const QStringList& slides = converted.slides;
        m_result.hiddenSlides += converted.hiddenSlides;
        if (opened && converted.cancelled)
            m_result.end = End::Cancelled;
        else if (opened && Fits(int(slides.size())))
            TakeSlides(slides, folder, index);
        if (!opened || converted.noSlides || !converted.skipped.isEmpty() || converted.slideCount > slides.size())
            m_result.shortInputs.append(index);
        QDir(folder).removeRecursively();
    }

    void TakeSlides(const QStringList& slides, const QString& folder, int index)
    {
        const QString prefix = QStringLiteral("%1-").arg(index + 1);
        for (const QString& slide : slides) {
            const QString name = prefix + slide;
            if (!QFile::rename(JoinPath(folder, slide), JoinPath(m_settings.workingFolder, name))
                || !m_presentation.AppendPlain(name, 0, 0)) {
                ShowMessage(Msg::ConversionFailed);
                m_result.end = End::Failed;
                return;
            }
        }
    }

    const QStringList& m_inputs;
    const MakeSettings& m_settings;
    Presentation& m_presentation;
    const MakeProgress& m_progress;
    const WorkerStatusFlag& m_status;
    MakeResult m_result{End::Made, {}};
};

} // namespace

MakeResult MakePresentation(const QStringList& inputs, const MakeSettings& settings, Presentation& presentation,
                            const MakeProgress& progress, const WorkerStatusFlag& status)
{
    return Maker(inputs, settings, presentation, progress, status).Run();
}
