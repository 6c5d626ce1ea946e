/*
 * Holds two process-wide values, handed out as changeable references.
 */
#include "AppState.h"

AppState& TheAppState()
{
    static AppState state = AppState::Starting;
    return state;
}

bool& PowerPointAvailable()
{
    static bool available = false;
    return available;
}
