#pragma once

#include "RenderProtocol.h"

#include <QByteArray>

// Takes the render worker's frames apart. The worker reads untrusted documents, so whatever it
// sends is checked before use: a header with another magic, an unknown kind, a payload larger
// than its kind allows or not matching what its header says breaks the stream for good.
class RenderFrameReader {
public:
    struct Frame {
        RenderProtocol::FrameHeader header;
        QByteArray payload;
    };
    enum class Result { Frame, NeedMore, Broken };

    void Append(const char* data, qsizetype bytes) { m_buffer.append(data, bytes); }
    // The next whole frame, once its bytes are there.
    Result Next(Frame* frame);
    // What a frame's header allows: the payload size its kind and numbers call for, or -1 when
    // the header is not one the worker may send.
    static qint64 PayloadFor(const RenderProtocol::FrameHeader& header);
    bool IsBroken() const { return m_broken; }

private:
    QByteArray m_buffer;
    qsizetype m_start = 0;   // bytes of m_buffer already taken
    bool m_broken = false;
};
