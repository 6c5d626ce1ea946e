#pragma once

#include "session/AppState.h"
#include "document/Presentation.h"

#include <cstdint>

// The display intervals the settings offer, in list order.
struct IntervalTable {
    static constexpr int Count = 5;
    static std::uint16_t Seconds(int index);   // index 0..4; 0 otherwise
    static int IndexOf(qint64 seconds);        // -1 for manual (0) and any other value
    static int TextNumber(int index);          // message number of its name; 0 when out of range
};

// The slide-show values as the settings dialog shows them: two on/off choices with a list each
// and the repeat switch.
struct SlideShowChoice {
    bool automatic = false;
    int intervalIndex = 0;   // position in IntervalTable; kept while manual
    bool repeat = false;
    bool effectOn = false;
    int effectIndex = 0;     // list position 0..8, EffectTable entry 1..9; kept while off
    bool operator==(const SlideShowChoice&) const = default;
};

// The choice that shows the stored values; a manual interval or no effect show the first item.
SlideShowChoice ChoiceFor(const SlideShowSettings& settings);

// Writes the choice through the presentation's setters, interval first, then repeat, then
// effect. Returns the state to keep: a Saved presentation becomes Modified when any value
// changed; every other state stays as it is.
AppState ApplySlideShowChoice(Presentation& presentation, AppState state, const SlideShowChoice& choice);
