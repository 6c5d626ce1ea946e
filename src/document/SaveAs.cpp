/*
 * Takes a save under a new name from the chosen folder to the finished store. SaveAs has the
 * folder prepared, lets Decide turn the folder's outcome into a decision, and only then calls
 * store. SaveAsWouldStore puts the outcome of the check that makes nothing through the same
 * Decide, so a rule changed there holds for both. A caller using both may therefore have
 * mayReplace called twice.
 */
#include "SaveAs.h"

#include "SaveAsFolder.h"
#include "app/MessageNumbers.h"
#include "app/Messenger.h"
#include "app/TextPaths.h"

#include <QDir>

namespace {

enum class Decision { Store, ChooseAgain, Unusable };

// Sets *replacing on every path; it becomes EveryPresentation only after mayReplace has agreed.
Decision Decide(SaveAsFolder::Outcome outcome, const ReplaceDecision& mayReplace, Replacing* replacing,
                const Messenger& messages)
{
    *replacing = Replacing::SameName;
    switch (outcome) {
    case SaveAsFolder::Outcome::Ready:
        return Decision::Store;
    case SaveAsFolder::Outcome::TooLong:
        messages.Show(Msg::PathTooLong);
        return Decision::ChooseAgain;
    case SaveAsFolder::Outcome::HoldsPresentation:
        // An empty mayReplace counts as a refusal. It is tested first because calling an empty
        // std::function throws.
        if (!mayReplace || !mayReplace())
            return Decision::ChooseAgain;
        *replacing = Replacing::EveryPresentation;
        return Decision::Store;
    // Nothing is shown here: the folder step was given messages to report this itself.
    case SaveAsFolder::Outcome::Failed:
        break;
    }
    return Decision::Unusable;
}

} // namespace

SaveAsOutcome SaveAs(const QString& chosen, const QString& name, const ReplaceDecision& mayReplace,
                     const SaveAsStore& store, const Messenger& messages)
{
    SaveAsOutcome outcome;
    const SaveAsFolder target = PrepareSaveAsFolder(chosen, name, messages);
    Replacing replacing = Replacing::SameName;
    // A folder made by this call comes back as Ready, which Decide turns into Store, so neither
    // early return leaves a new folder behind.
    switch (Decide(target.outcome, mayReplace, &replacing, messages)) {
    case Decision::ChooseAgain:
        outcome.end = SaveAsOutcome::End::ChooseAgain;
        return outcome;
    case Decision::Unusable:
        outcome.end = SaveAsOutcome::End::Unusable;
        return outcome;
    case Decision::Store:
        break;
    }
    // With "/media/stick" chosen and the name "Trip", base is "/media/stick/Trip/Trip", and the
    // store adds ".plf" or "-001.ext" to it.
    outcome.base = JoinPath(target.folder, name);
    outcome.result = store(outcome.base, replacing);
    if (outcome.result == SaveResult::Success) {
        outcome.end = SaveAsOutcome::End::Stored;
        return outcome;
    }
    // A failed store has taken away what it wrote; the folder goes too when it was made here
    // (rmdir leaves a folder that still holds anything).
    if (target.created)
        QDir().rmdir(target.folder);
    // Covers FailureIntact and Fatal alike; the caller tells them apart by outcome.result.
    outcome.end = SaveAsOutcome::End::StoreFailed;
    return outcome;
}

bool SaveAsWouldStore(const QString& chosen, const QString& name, const ReplaceDecision& mayReplace,
                      const Messenger& messages)
{
    Replacing replacing = Replacing::SameName;
    // The replacing value is dropped, as nothing is stored, but a message or the mayReplace
    // question can still appear.
    return Decide(CheckSaveAsFolder(chosen, name, messages).outcome, mayReplace, &replacing, messages) == Decision::Store;
}
