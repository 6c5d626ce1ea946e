/*
 * Picks the strip's first image: of 10, position 8 gives 7, 2 gives 0, 5 gives 5.
 */
#include "session/StripPosition.h"

#include <algorithm>

int FirstVisibleShowing(int count, int position)
{
    if (count - position < 3)
        return std::max(0, count - 3);
    if (position < 3)
        return 0;
    return position;
}
