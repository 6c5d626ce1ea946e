#pragma once

#include <QByteArray>
#include <QSize>

// The largest picture an AV1 stream may code, as its sequence header declares it
// (max_frame_width and max_frame_height): no frame of the stream is larger. obus holds whole
// OBUs, as av1C's configOBUs or the start of an AVIF item's data carry them; an invalid size when
// no sequence header is found among them or it cannot be read that far.
QSize Av1MostCodedSize(const QByteArray& obus);
