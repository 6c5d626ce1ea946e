/*
 * Cuts the worker's byte stream into whole frames. Appended bytes gather at the end of m_buffer
 * while Next takes frames from m_start on, so a caller repeats Next until it answers NeedMore or
 * Broken. PayloadFor settles the allowed size from the header alone, before any payload is waited
 * for.
 */
#include "RenderFrameReader.h"

#include <cstring>

using namespace RenderProtocol;

qint64 RenderFrameReader::PayloadFor(const FrameHeader& header)
{
    if (header.magic != kMagic)
        return -1;
    switch (header.kind) {
    case FrameKind::Ready:
    case FrameKind::Failed:
    case FrameKind::Closed:
        return 0;
    case FrameKind::Opened:
        if (header.a > kMaxPages || header.b < 1 || header.b > kMaxUnitsPerPoint)
            return -1;
        return qint64(header.a) * qint64(sizeof(PageEntry));
    case FrameKind::Page:
        if (header.b < 1 || header.c < 1 || header.b > kMaxSide || header.c > kMaxSide || header.a >= kMaxPages)
            return -1;
        // Four bytes a pixel: 1920 x 1080 calls for 8294400 bytes, and kMaxSide both ways for 1
        // GiB.
        return qint64(header.b) * qint64(header.c) * 4;
    }
    return -1;
}

RenderFrameReader::Result RenderFrameReader::Next(Frame* frame)
{
    if (m_broken)
        return Result::Broken;
    const qsizetype available = m_buffer.size() - m_start;
    if (available < qsizetype(sizeof(FrameHeader)))
        return Result::NeedMore;
    FrameHeader header;
    // Copied out, as m_start need not be aligned for a FrameHeader.
    std::memcpy(&header, m_buffer.constData() + m_start, sizeof header);
    const qint64 wanted = PayloadFor(header);
    if (wanted < 0 || header.payloadBytes != quint64(wanted)) {
        m_broken = true;
        m_buffer.clear();
        return Result::Broken;
    }
    // m_start stays put, so the next call reads the same header again.
    if (available - qsizetype(sizeof header) < wanted)
        return Result::NeedMore;
    frame->header = header;
    frame->payload = m_buffer.mid(m_start + qsizetype(sizeof header), qsizetype(wanted));
    m_start += qsizetype(sizeof header) + qsizetype(wanted);
    // What is taken goes once it is most of the buffer, so a long run of pages costs no copies
    // beyond one per page.
    if (m_start == m_buffer.size()) {
        m_buffer.clear();
        m_start = 0;
    } else if (m_start > m_buffer.size() / 2) {
        m_buffer.remove(0, m_start);
        m_start = 0;
    }
    return Result::Frame;
}
