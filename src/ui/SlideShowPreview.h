#pragma once

#include "SlideFrames.h"
#include "document/Presentation.h"
#include "document/SlideShowSequence.h"

#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

// Plays a presentation as the projector will: one image at a time on black, stepped by hand
// (arrow keys, Space, a click) or every Interval seconds, wrapping at the end with repeat and
// stopping on the last image without it, each change drawn with the show's transition effect.
// Escape ends it. The caller shows it full screen or as a window.
class SlideShowPreview final : public QWidget {
    Q_OBJECT

public:
    // One full path per image, in show order.
    SlideShowPreview(const QStringList& imagePaths, const SlideShowSettings& settings, QWidget* parent = nullptr);

    static constexpr int TransitionMilliseconds = 500;

    int CurrentSlide() const { return m_sequence.Current(); }
    bool InTransition() const { return m_transition.state() == QAbstractAnimation::Running || m_frozen; }
    double TransitionProgress() const { return m_progress; }
    // Stops the running change at this progress and keeps it there: for tests and pictures.
    void FreezeTransition(double progress);
    // The wait before the next image when the show runs by itself; 0 while it waits for the user.
    int PendingAutomaticDelay() const { return m_automatic.isActive() ? m_automatic.interval() : 0; }

public Q_SLOTS:
    void Forward();
    void Back();
    // The interval of the automatic show has run out.
    void OnIntervalElapsed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BeginChange(int from);
    void OnTransitionFinished();
    void PrepareFrames();

    SlideShowSettings m_settings;
    SlideShowSequence m_sequence;
    SlideFrames m_frames;
    QVariantAnimation m_transition;
    QTimer m_automatic;
    int m_from = -1;            // the slide the change comes from; -1 is the black screen
    double m_progress = 1.0;
    bool m_frozen = false;
    bool m_started = false;
};
