/*
 * Builds the modal conversion options dialog: one group with the two quality radio buttons and a
 * check box, above OK and Cancel. The constructor sets the controls from the options passed in and
 * Choice() reads them back, so between the two the controls themselves hold the state.
 */
#include "KVOPONLY.h"

#include "DialogLayout.h"
#include "app/MessageNumbers.h"
#include "app/TextTable.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

KVOPONLY::KVOPONLY(const TextTable& texts, const ConversionOptions& options, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(texts.Text(Msg::OptionsTitle));
    setModal(true);

    auto* group = new QGroupBox(texts.Text(Msg::ConversionGroup), this);
    m_high = new QRadioButton(texts.Text(Msg::HighQuality), group);
    m_standard = new QRadioButton(texts.Text(Msg::StandardQuality), group);
    MakeChoice(this, {m_high, m_standard});
    // Of the same conversion, but no part of the quality choice: set apart below it.
    m_leaveOutHidden = new QCheckBox(texts.Text(Msg::LeaveOutHiddenSlides), group);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(28, 10, 28, 12);
    groupLayout->setSpacing(10);
    groupLayout->addWidget(m_high);
    groupLayout->addWidget(m_standard);
    groupLayout->addSpacing(8);
    groupLayout->addWidget(m_leaveOutHidden);

    const DialogButtons buttons = MakeDialogButtons(this, texts, true);
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;

    group->setMinimumWidth(210);
    StackInDialog(this, {group}, buttons);

    (options.highQuality ? m_high : m_standard)->setChecked(true);
    m_leaveOutHidden->setChecked(options.leaveOutHidden);
}

ConversionOptions KVOPONLY::Choice() const
{
    // Only the high button is asked, since standard quality is simply its absence. The two values
    // are positional, quality first and hidden slides second, so this line depends on the order in
    // ConversionOptions.
    return {m_high->isChecked(), m_leaveOutHidden->isChecked()};
}
