#pragma once

#include "app/ConversionOptions.h"

#include <QDialog>

class TextTable;

class QCheckBox;
class QPushButton;
class QRadioButton;

// The options: the quality of the next slide-deck conversion, high or standard, and whether it
// leaves the deck's hidden slides out. It shows the options given and, after OK, Choice() is
// what the user chose; the caller keeps it.
class KVOPONLY final : public QDialog {
    Q_OBJECT

public:
    KVOPONLY(const TextTable& texts, const ConversionOptions& options, QWidget* parent = nullptr);

    // The options the controls show.
    ConversionOptions Choice() const;

    QRadioButton* HighQualityButton() const { return m_high; }
    QRadioButton* StandardButton() const { return m_standard; }
    QCheckBox* LeaveOutHiddenBox() const { return m_leaveOutHidden; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

private:
    QRadioButton* m_high;
    QRadioButton* m_standard;
    QCheckBox* m_leaveOutHidden;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
