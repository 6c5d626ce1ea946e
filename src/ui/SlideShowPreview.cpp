/*
 * Runs the show around m_sequence, m_from and m_progress. A key, a click or an elapsed interval
 * moves the sequence; BeginChange then stops animation and timer, readies the frames and starts
 * the transition, or completes it at once without an effect. The animation just moves m_progress
 * and asks for a repaint, and paintEvent draws from these fields. The end of a change arms the
 * single-shot timer, so an interval counts from the finished transition.
 */
#include "SlideShowPreview.h"

#include "TransitionPainter.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

SlideShowPreview::SlideShowPreview(const QStringList& imagePaths, const SlideShowSettings& settings,
                                   QWidget* parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_sequence(int(imagePaths.size()), settings.Repeat != 0)
    , m_frames(imagePaths)
{
    // paintEvent fills the whole widget, so Qt can skip erasing the background before it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    m_transition.setStartValue(0.0);
    m_transition.setEndValue(1.0);
    m_transition.setDuration(TransitionMilliseconds);
    connect(&m_transition, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        update();
    });
    connect(&m_transition, &QVariantAnimation::finished, this, &SlideShowPreview::OnTransitionFinished);

    m_automatic.setSingleShot(true);
    connect(&m_automatic, &QTimer::timeout, this, &SlideShowPreview::OnIntervalElapsed);
}

void SlideShowPreview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget can be hidden and shown again; the opening change must run just once.
    if (m_started)
        return;
    // The show starts from a black screen, as the projector's does.
    m_started = true;
    BeginChange(-1);
}

void SlideShowPreview::PrepareFrames()
{
    const qreal ratio = devicePixelRatioF();
    // At a ratio of 1.5 an 800x600 widget gets frames of 1200x900 device pixels.
    m_frames.SetFrameSize(size() * ratio, ratio);
}

void SlideShowPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PrepareFrames();
}

void SlideShowPreview::BeginChange(int from)
{
    m_automatic.stop();
    // Stopping midway does not emit finished, so an interrupted change arms no interval.
    m_transition.stop();
    m_frozen = false;
    m_from = from;
    PrepareFrames();
    const int current = m_sequence.Current();
    // The -1 of the black screen may stand in this list: Prefetch skips it.
    QList<int> keep{from, current};
    // The images either side of the new one are the next to be wanted.
    SlideShowSequence ahead = m_sequence;
    // Stepped on a copy, so that m_sequence itself stays on the current image.
    if (ahead.Next())
        keep.append(ahead.Current());
    SlideShowSequence behind = m_sequence;
    if (behind.Previous())
        keep.append(behind.Current());
    m_frames.Keep(keep);
    for (int index : keep)
        m_frames.Prefetch(index);

    // Without an animation nothing will signal the end, so OnTransitionFinished is called directly
    // below.
    const bool animated = m_settings.Effect != 0 && current >= 0;
    if (!animated) {
        m_progress = 1.0;
        update();
        OnTransitionFinished();
        return;
    }
    m_progress = 0.0;
    m_transition.start();
    update();
}

void SlideShowPreview::OnTransitionFinished()
{
    if (m_frozen)
        return;
    m_progress = 1.0;
    update();
    // An interval of 5 waits 5000 ms. With 0, or with no next image, the timer stays off and
    // PendingAutomaticDelay gives 0.
    if (m_settings.Interval > 0 && m_sequence.HasNext()) {
        m_automatic.setInterval(int(m_settings.Interval) * 1000);
        m_automatic.start();
    }
}

void SlideShowPreview::FreezeTransition(double progress)
{
    m_automatic.stop();
    // Set before stop(), so that OnTransitionFinished returns early and cannot overwrite the
    // progress or start the timer.
    m_frozen = true;
    m_transition.stop();
    m_progress = std::clamp(progress, 0.0, 1.0);
    update();
}

void SlideShowPreview::Forward()
{
    const int from = m_sequence.Current();
    // When the sequence cannot move, a running transition or interval goes on undisturbed.
    if (m_sequence.Next())
        BeginChange(from);
}

void SlideShowPreview::Back()
{
    const int from = m_sequence.Current();
    if (m_sequence.Previous())
        BeginChange(from);
}

void SlideShowPreview::OnIntervalElapsed()
{
    Forward();
}

void SlideShowPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The pixel ratio can change without a resize, as on a move to another screen; otherwise this
    // call changes nothing.
    PrepareFrames();
    const QImage to = m_frames.Frame(m_sequence.Current());
    if (m_progress >= 1.0) {
        painter.drawImage(rect(), to);
        return;
    }
    const QImage from = m_from >= 0 ? m_frames.Frame(m_from) : m_frames.Black();
    TransitionPainter::Paint(painter, rect(), from, to, m_settings.Effect, m_progress);
}

void SlideShowPreview::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Space:
    case Qt::Key_PageDown:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Forward();
        return;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_PageUp:
    case Qt::Key_Backspace:
        Back();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void SlideShowPreview::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Forward();
    else if (event->button() == Qt::RightButton)
        Back();
    else
        QWidget::mousePressEvent(event);
}
