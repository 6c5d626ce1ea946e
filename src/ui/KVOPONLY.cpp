/*
 * Shows the conversion options as two quality buttons and a check box, filled from the settings
 * object that the dialog holds by reference. accept() copies the controls back into that object
 * and then ends the dialog; no other method writes to it.
 */
#include "KVOPONLY.h"

#include "DialogLayout.h"
#include "app/MessageNumbers.h"
#include "app/SettingsFile.h"
#include "app/StringTable.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The settings are not copied, so they must outlive the dialog.
KVOPONLY::KVOPONLY(AppSettings& settings, QWidget* parent)
    : QDialog(parent)
    , m_settings(settings)
{
    setWindowTitle(LoadText(Msg::OptionsTitle));
    setModal(true);

    auto* group = new QGroupBox(LoadText(Msg::ConversionGroup), this);
    m_high = new QRadioButton(LoadText(Msg::HighQuality), group);
    m_standard = new QRadioButton(LoadText(Msg::StandardQuality), group);
    MakeChoice(this, {m_high, m_standard});
    // Of the same conversion, but no part of the quality choice: set apart below it.
    m_leaveOutHidden = new QCheckBox(LoadText(Msg::LeaveOutHiddenSlides), group);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(28, 10, 28, 12);
    groupLayout->setSpacing(10);
    groupLayout->addWidget(m_high);
    groupLayout->addWidget(m_standard);
    groupLayout->addSpacing(8);
    groupLayout->addWidget(m_leaveOutHidden);

    const DialogButtons buttons = MakeDialogButtons(this, true);
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;

    group->setMinimumWidth(210);
    StackInDialog(this, {group}, buttons);

    (settings.CONV_DEFAULT_FORMAT == HighQualityFormat ? m_high : m_standard)->setChecked(true);
    // Any stored value but 1 leaves the box clear.
    m_leaveOutHidden->setChecked(settings.SKIP_HIDDEN_SLIDES == 1);
}

void KVOPONLY::accept()
{
    // The settings are written before QDialog::accept() ends the dialog, so a caller that resumes
    // then reads the new choices.
    SetConversionFormat(m_settings, m_high->isChecked() ? HighQualityFormat : StandardFormat);
    m_settings.SKIP_HIDDEN_SLIDES = m_leaveOutHidden->isChecked() ? 1 : 0;
    QDialog::accept();
}
