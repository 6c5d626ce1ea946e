#pragma once

#include <QList>

class QBoxLayout;
class QDialog;
class QPushButton;
class QRadioButton;
class QWidget;
class TextTable;

// The parts the program's small dialogs share, so they look alike: group boxes stacked above a
// row of buttons at the right, OK (message 225, the default) and Cancel (226) of one width.
struct DialogButtons {
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QBoxLayout* row = nullptr;
};

DialogButtons MakeDialogButtons(QDialog* dialog, const TextTable& texts, bool withCancel);

// Lays the groups out one below the other with the buttons under them; the dialog keeps the
// size that shows everything whole.
void StackInDialog(QDialog* dialog, const QList<QWidget*>& groups, const DialogButtons& buttons);

// Makes the buttons one choice of which exactly one is checked.
void MakeChoice(QDialog* dialog, const QList<QRadioButton*>& buttons);
