/*
 * Builds the shared pieces of small dialogs. MakeDialogButtons returns a row that has no parent
 * layout yet; StackInDialog puts it under the groups, which gives it an owner, so a row goes into
 * one dialog only. MakeChoice stands apart and works on radio buttons made beforehand.
 */
#include "DialogLayout.h"

#include "app/MessageNumbers.h"
#include "app/TextTable.h"

#include <QButtonGroup>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

DialogButtons MakeDialogButtons(QDialog* dialog, const TextTable& texts, bool withCancel)
{
    DialogButtons buttons;
    buttons.row = new QHBoxLayout;
    buttons.row->addStretch();
    buttons.ok = new QPushButton(texts.Text(Msg::OkButton), dialog);
    buttons.ok->setDefault(true);
    QObject::connect(buttons.ok, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons.row->addWidget(buttons.ok);
    // Both buttons get the wider size hint, but at least 80: hints of 70 and 95 make both 95,
    // hints of 70 and 60 make both 80.
    int width = std::max(80, buttons.ok->sizeHint().width());
    if (withCancel) {
        buttons.cancel = new QPushButton(texts.Text(Msg::CancelButton), dialog);
        // Otherwise Cancel would become the default button in OK's place while it has the focus.
        buttons.cancel->setAutoDefault(false);
        QObject::connect(buttons.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
        buttons.row->addWidget(buttons.cancel);
        width = std::max(width, buttons.cancel->sizeHint().width());
        buttons.cancel->setMinimumWidth(width);
    }
    buttons.ok->setMinimumWidth(width);
    return buttons;
}

void StackInDialog(QDialog* dialog, const QList<QWidget*>& groups, const DialogButtons& buttons)
{
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);
    for (QWidget* group : groups)
        layout->addWidget(group);
    layout->addSpacing(4);
    layout->addLayout(buttons.row);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void MakeChoice(QDialog* dialog, const QList<QRadioButton*>& buttons)
{
    auto* group = new QButtonGroup(dialog);
    for (QRadioButton* button : buttons)
        group->addButton(button);
    // One tab stop per choice, the checked button, as people expect of a radio group: Tab lands
    // on the choice made, the arrow keys move it.
    const auto tabStops = [buttons] {
        const bool anyChecked = std::any_of(buttons.begin(), buttons.end(), [](QRadioButton* b) { return b->isChecked(); });
        for (QRadioButton* button : buttons) {
            // With nothing checked the first button takes the stop, so Tab can still reach the
            // group.
            const bool stop = anyChecked ? button->isChecked() : button == buttons.first();
            button->setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
        }
    };
    tabStops();
    // A new choice toggles two buttons, so this runs for each; it reads all the states again, and
    // the last run settles the stops.
    QObject::connect(group, &QButtonGroup::buttonToggled, dialog, [tabStops](QAbstractButton*, bool) { tabStops(); });
}
