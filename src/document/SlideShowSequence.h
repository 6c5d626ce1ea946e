#pragma once

// Which image a show stands on, as the projector steps through it: forward and back one image at
// a time; with repeat the show wraps around at both ends, without it it stays on the first or
// the last image.
class SlideShowSequence {
public:
    SlideShowSequence(int count, bool repeat);

    int Count() const { return m_count; }
    int Current() const { return m_current; }   // -1 when the show has no images
    bool Repeat() const { return m_repeat; }

    // Whether stepping forward from here shows another image.
    bool HasNext() const;

    // Step one image; false, and no change, when there is nowhere to go.
    bool Next();
    bool Previous();

private:
    int m_count;
    bool m_repeat;
    int m_current;
};
