/*
 * Repaints the owner's top-level window synchronously; a null owner or hidden window is skipped.
 */
#include "RepaintBehind.h"

#include <QWidget>

void RepaintBehind(QWidget* owner)
{
    QWidget* window = owner ? owner->window() : nullptr;
    if (window && window->isVisible())
        window->repaint();
}
