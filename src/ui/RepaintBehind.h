#pragma once

class QWidget;

// Paints the window a dialog or box covered at once, when the dialog has closed: otherwise it
// keeps the dialog's pixels (or an unpainted frame) until the event loop comes round, which
// the work that follows a dialog (a conversion, a save) can delay by a visible fraction of a
// second.
void RepaintBehind(QWidget* owner);
