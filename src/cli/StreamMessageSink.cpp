#include "StreamMessageSink.h"

#include <QMutexLocker>

int StreamMessageSink::Show(const QString& caption, const QString& text, MessageStyle style, int)
{
    QMutexLocker lock(&m_mutex);
    if (caption.isEmpty())
        m_err << text << Qt::endl;
    else
        m_err << caption << ": " << text << Qt::endl;
    return StderrMessageSink::SafeAnswer(style.buttons);
}
