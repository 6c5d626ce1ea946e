/*
 * Translates between the stored slide-show values and the list positions a dialog shows. ChoiceFor
 * reads settings into a choice, ApplySlideShowChoice writes one back, and both go through the same
 * tables so that the positions agree.
 */
#include "session/SlideShowChoice.h"

#include "app/MessageNumbers.h"

#include <array>

namespace {

// The position here also selects the interval's name, counted up from Msg::FirstIntervalName, so
// values and messages must keep the same order: 60 seconds is index 3 and has the fourth name.
constexpr std::array<std::uint16_t, IntervalTable::Count> IntervalSeconds{5, 10, 30, 60, 300};

} // namespace

std::uint16_t IntervalTable::Seconds(int index)
{
    return index >= 0 && index < Count ? IntervalSeconds[std::size_t(index)] : 0;
}

int IntervalTable::IndexOf(qint64 seconds)
{
    for (int i = 0; i < Count; ++i) {
        if (IntervalSeconds[std::size_t(i)] == seconds)
            return i;
    }
    return -1;
}

int IntervalTable::TextNumber(int index)
{
    return index >= 0 && index < Count ? Msg::FirstIntervalName + index : 0;
}

SlideShowChoice ChoiceFor(const SlideShowSettings& settings)
{
    SlideShowChoice choice;
    const int interval = IntervalTable::IndexOf(settings.Interval);
    choice.automatic = interval >= 0;
    choice.intervalIndex = interval >= 0 ? interval : 0;
    choice.repeat = settings.Repeat != 0;
    const int effect = EffectTable::IndexOf(settings.Effect);
    choice.effectOn = effect > 0;
    // Effect entry 0 means none, so the list starts at entry 1: stored entry 3 shows as position
    // 2, and applying adds the 1 again.
    choice.effectIndex = effect > 0 ? effect - 1 : 0;
    return choice;
}

AppState ApplySlideShowChoice(Presentation& presentation, AppState state, const SlideShowChoice& choice)
{
    // A copy taken before the setters run, to compare with what they leave behind.
    const SlideShowSettings before = presentation.Settings();
    presentation.SetInterval(choice.automatic ? IntervalTable::Seconds(choice.intervalIndex) : 0);
    presentation.SetRepeat(choice.repeat ? 1 : 0);
    presentation.SetEffectByIndex(choice.effectOn ? choice.effectIndex + 1 : 0);
    if (state == AppState::Saved && !(presentation.Settings() == before))
        return AppState::Modified;
    return state;
}
