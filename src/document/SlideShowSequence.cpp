/*
 * Keeps a position from 0 to count - 1, or -1 for an empty show, and moves it with modulo
 * arithmetic.
 */
#include "document/SlideShowSequence.h"

#include <algorithm>

SlideShowSequence::SlideShowSequence(int count, bool repeat)
    : m_count(std::max(count, 0))
    , m_repeat(repeat)
    , m_current(m_count > 0 ? 0 : -1)
{
}

bool SlideShowSequence::HasNext() const
{
    // One image has nowhere else to go, even with repeat.
    return m_count > 1 && (m_repeat || m_current < m_count - 1);
}

bool SlideShowSequence::Next()
{
    if (!HasNext())
        return false;
    m_current = (m_current + 1) % m_count;
    return true;
}

bool SlideShowSequence::Previous()
{
    if (m_count <= 1 || (!m_repeat && m_current == 0))
        return false;
    // Adding m_count first keeps the sum from going negative: with 5 images, 0 becomes (0 + 5 - 1)
    // % 5 = 4.
    m_current = (m_current + m_count - 1) % m_count;
    return true;
}
