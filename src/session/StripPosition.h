#pragma once

// Where the user is in the thumbnail strip: the selected image (-1: none) and the first one
// shown. The session holds it and PresentationController moves it; a view shows it.
struct StripPosition {
    int selected = -1;
    int firstVisible = 0;
    bool operator==(const StripPosition&) const = default;
};

// The first visible image that shows position among count images: the last three when it is
// among them, else the start when it is among the first three, else the position itself. Never
// below 0: fewer than three images are shown from the start.
int FirstVisibleShowing(int count, int position);
