/*
 * Turns image paths into frames of one size, each rendered by the static Render on a pool thread
 * and held as a future under its slide index. A size must be set first, since Prefetch refuses an
 * empty one; Frame then starts a missing render itself and blocks until it is done. Each render
 * gets copies of path, size and ratio, so it shares nothing with the object.
 */
#include "SlideFrames.h"

#include <QImageReader>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

SlideFrames::SlideFrames(QStringList paths)
    : m_paths(std::move(paths))
{
}

void SlideFrames::SetFrameSize(QSize pixels, qreal devicePixelRatio)
{
    // The same size must keep its frames, as the preview comes through here on every paint.
    if (pixels == m_pixels && devicePixelRatio == m_ratio)
        return;
    m_pixels = pixels;
    m_ratio = devicePixelRatio;
    m_frames.clear();
}

QImage SlideFrames::Render(const QString& path, QSize pixels, qreal devicePixelRatio)
{
    QImage frame(pixels.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    frame.fill(Qt::black);
    QImageReader reader(path);
    reader.setAutoTransform(false);   // the images are stored upright
    const QSize size = reader.size();
    if (size.isValid() && !size.isEmpty()) {
        // A 4000x3000 image in a 1920x1080 frame becomes 1440x1080 and is drawn 240 pixels from
        // the left. The lower bound of 1 keeps a very thin image from rounding to nothing.
        const QSize fitted = size.scaled(frame.size(), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        // A large picture is shrunk while it is decoded; a small one is enlarged smoothly.
        if (size.width() > fitted.width())
            reader.setScaledSize(fitted);
        QImage image = reader.read();
        if (!image.isNull() && image.size() != fitted)
            image = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (!image.isNull()) {
            QPainter painter(&frame);
            painter.drawImage(QPoint((frame.width() - image.width()) / 2, (frame.height() - image.height()) / 2),
                              image);
        }
    }
    // Set after painting, so that the painter above works in device pixels.
    frame.setDevicePixelRatio(devicePixelRatio);
    return frame;
}

void SlideFrames::Prefetch(int index)
{
    if (index < 0 || index >= Count() || m_frames.contains(index) || m_pixels.isEmpty())
        return;
    m_frames.insert(index, QtConcurrent::run(&SlideFrames::Render, m_paths.at(index), m_pixels, m_ratio));
}

QImage SlideFrames::Frame(int index)
{
    if (index < 0 || index >= Count())
        return Black();
    Prefetch(index);
    // Still missing when the size is empty, as Prefetch then starts nothing.
    auto it = m_frames.find(index);
    return it == m_frames.end() ? Black() : it->result();
}

void SlideFrames::Keep(const QList<int>& indices)
{
    // Dropping a future does not cancel a running render; it finishes and its result is discarded.
    for (auto it = m_frames.begin(); it != m_frames.end();) {
        if (indices.contains(it.key()))
            ++it;
        else
            it = m_frames.erase(it);
    }
}

QImage SlideFrames::Black() const
{
    QImage frame(m_pixels.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    frame.fill(Qt::black);
    frame.setDevicePixelRatio(m_ratio);
    return frame;
}
