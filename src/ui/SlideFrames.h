#pragma once

#include <QFuture>
#include <QHash>
#include <QImage>
#include <QSize>
#include <QStringList>

// The slides of a show as whole screen frames: each image fitted into the frame, centred on
// black. Frames are decoded and scaled on a worker thread ahead of use; an image that cannot be
// read gives a black frame.
class SlideFrames {
public:
    explicit SlideFrames(QStringList paths);

    int Count() const { return int(m_paths.size()); }

    // The frame size in device pixels and the screen's pixel ratio; frames of another size are
    // dropped.
    void SetFrameSize(QSize pixels, qreal devicePixelRatio);

    // The frame of one slide, waiting for it when it is still being made.
    QImage Frame(int index);
    // Starts making a frame that will be wanted soon.
    void Prefetch(int index);
    // Forgets every frame but these.
    void Keep(const QList<int>& indices);

    // A black frame of the current size.
    QImage Black() const;

    static QImage Render(const QString& path, QSize pixels, qreal devicePixelRatio);

private:
    QStringList m_paths;
    QSize m_pixels;
    qreal m_ratio = 1.0;
    QHash<int, QFuture<QImage>> m_frames;
};
