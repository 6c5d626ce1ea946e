#pragma once

// For functions that report failure as false with the errno in an optional out-parameter:
// stores number there when it is given, and returns false.
inline bool FailWithError(int* error, int number)
{
    if (error)
        *error = number;
    return false;
}
