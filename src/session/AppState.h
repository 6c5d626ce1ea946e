#pragma once

#include <cstdint>

// What the program is doing; every change is followed by CommandState with the new value.
enum class AppState : std::uint8_t {
    Starting = 0,
    Initialising = 1,
    Empty = 2,
    Saved = 3,
    Unsaved = 5,
    Converting = 6,
    Modified = 7,
    AddingImages = 8,
    Saving = 10,
    SavingAs = 11,
};
