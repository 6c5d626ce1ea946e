/*
 * Builds one presentation from a list of files with nobody at the window. Maker walks the inputs
 * in order: neighbouring images go through the session's own controller together, while each deck
 * is converted in a session and folder of its own and its slides are then moved over. Inputs that
 * did not come in whole are listed in shortInputs and the walk goes on; m_result.end leaving Made
 * is what stops it. The callbacks in m_user.report are set for one step at a time and cleared
 * after it.
 */
#include "MakePresentation.h"

#include "app/JobMessage.h"
#include "app/MessageNumbers.h"
#include "app/TextPaths.h"
#include "conversion/ConversionWorker.h"
#include "document/Presentation.h"
#include "session/DropOutcome.h"
#include "session/PresentationController.h"
#include "session/Session.h"
#include "session/UnattendedUser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using End = MakeResult::End;

// Keeps references to the caller's inputs, progress and status, so it must not outlive the call it
// is made for. m_unseen and m_user are declared before m_controller because the controller is
// constructed with them.
class Maker {
public:
    Maker(const QStringList& inputs, Session& session, const MakeProgress& progress, const WorkerStatusFlag& status)
        : m_inputs(inputs)
        , m_session(session)
        , m_presentation(session.Document())
        , m_progress(progress)
        , m_status(status)
        , m_user(status)
        , m_controller(session, m_unseen, m_user)
    {
    }

    MakeResult Run()
    {
        m_controller.BeginWithSettings();
        int i = 0;
        while (i < m_inputs.size() && m_result.end == End::Made) {
            Begin(i);
            switch (KindOf(m_inputs.at(i))) {
            case DroppedKind::Image: {
                // Image, image, deck, image gives the runs [0, 2) and [3, 4) with the deck between
                // them, so the order of the inputs is the order of the pictures.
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
                m_session.Messages().Show({Msg::NeitherImageNorDeck, {QFileInfo(m_inputs.at(i)).fileName()}});
                m_result.shortInputs.append(i++);
                break;
            }
            // Catches a cancel that the step itself did not report, before the next input is
            // begun.
            if (m_result.end == End::Made && CancelRequested(m_status))
                m_result.end = End::Cancelled;
        }
        // A cancelled or failed run keeps its own end; an empty list of inputs ends up here as
        // well.
        if (m_result.end == End::Made && m_presentation.Count() == 0) {
            m_session.Messages().Show(Msg::NothingToStore);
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
        // Reaching MaxImages exactly is allowed. Images are counted before they are made, slides
        // once the conversion has told how many there are.
        if (m_presentation.Count() + more <= MaxImages)
            return true;
        m_session.Messages().Show(Msg::TooManyImages);
        m_result.end = End::Failed;
        return false;
    }

    // inputs[first, end) are images.
    void AddImages(int first, int end)
    {
        if (!Fits(end - first))
            return;
        int current = first;
        m_user.report = JobReport();
        m_user.report.total = m_progress.report.total;
        // Run has announced the first image already, so each step announces the one after it: for
        // the run [2, 5) the steps announce 3 and 4, and the last announces nothing.
        m_user.report.step = [&] {
            m_progress.report.Step();
            if (++current < end)
                Begin(current);
        };
        // Appended, as the command appends them with nothing selected: the slides of a deck
        // before them came in without the strip.
        m_controller.SelectImage(-1);
        AddedImages added;
        const bool goesOn = m_controller.AddImages(m_inputs.mid(first, end - first), false, &added);
        // The step callback refers to the local counter and must be gone before this method
        // returns.
        m_user.report = JobReport();
        if (!goesOn || added.failed) {
            m_result.end = End::Failed;
            return;
        }
        if (added.cancelled) {
            m_result.end = End::Cancelled;
            return;
        }
        // added.files is matched against the inputs in order: with A, B, C given and A, C added, B
        // is the one found short. This holds only while the added files keep the order of the
        // inputs.
        qsizetype kept = 0;
        for (int i = first; i < end; ++i) {
            if (kept < added.files.size() && added.files.at(kept) == m_inputs.at(i)) {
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
        const QString folder = JoinPath(m_session.WorkingFolder(), QStringLiteral("deck-%1").arg(index + 1));
        if (!QDir().mkdir(folder)) {
            m_session.Messages().Show(Msg::ConversionFailed);
            m_result.end = End::Failed;
            return;
        }
        // The deck becomes a presentation of its own, as it does in the empty window.
        Session deck;
        deck.ShareTextsOf(m_session);
        deck.SetWorkingFolder(folder);
        deck.Settings() = m_session.Settings();
        deck.SetMessages(m_session.Messages());
        Session& session = m_session;
        // The deck's session has no engine maker of its own and borrows this one's, which outlives
        // it.
        deck.SetOfficeEngineMaker([&session] { return session.MakeOfficeEngine(); });
        PresentationController converter(deck, m_unseen, m_user);
        converter.Begin();
        m_user.report = m_progress.report;
        ConversionResult converted;
        const bool opened = converter.ConvertDeck(QFileInfo(m_inputs.at(index)).absoluteFilePath(), false, &converted);
        m_user.report = JobReport();
        const QStringList& slides = converted.slides;
        m_result.hiddenSlides += converted.hiddenSlides;
        // A deck that could not be opened does not end the run; it is only listed as short below.
        if (opened && converted.cancelled)
            m_result.end = End::Cancelled;
        else if (opened && Fits(int(slides.size())))
            TakeSlides(slides, folder, index);
        // Short also means converted in part, as when 10 slides were counted and 8 made.
        if (!opened || converted.noSlides || !converted.skipped.isEmpty() || converted.slideCount > slides.size())
            m_result.shortInputs.append(index);
        // Comes after TakeSlides has moved the slides out, and is reached after a cancel or a
        // failure too, since nothing above returns once the folder exists.
        QDir(folder).removeRecursively();
    }

    void TakeSlides(const QStringList& slides, const QString& folder, int index)
    {
        // The input's number keeps the decks apart: PPTConvD-001.jpg of the second input becomes
        // 2-PPTConvD-001.jpg.
        const QString prefix = QStringLiteral("%1-").arg(index + 1);
        for (const QString& slide : slides) {
            const QString name = prefix + slide;
            // The file is moved before it is listed, so the presentation does not name a slide
            // that failed to arrive. Slides taken before a failure stay.
            if (!QFile::rename(JoinPath(folder, slide), JoinPath(m_session.WorkingFolder(), name))
                || !m_presentation.AppendPlain(name, 0, 0)) {
                m_session.Messages().Show(Msg::ConversionFailed);
                m_result.end = End::Failed;
                return;
            }
        }
    }

    const QStringList& m_inputs;
    Session& m_session;
    Presentation& m_presentation;
    const MakeProgress& m_progress;
    const WorkerStatusFlag& m_status;
    UnseenPresentation m_unseen;
    UnattendedUser m_user;
    PresentationController m_controller;
    MakeResult m_result{End::Made, {}};
};

} // namespace

MakeResult MakePresentation(const QStringList& inputs, Session& session, const MakeProgress& progress,
                            const WorkerStatusFlag& status)
{
    return Maker(inputs, session, progress, status).Run();
}
