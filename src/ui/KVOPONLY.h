#pragma once

#include <QDialog>

struct AppSettings;
class QCheckBox;
class QPushButton;
class QRadioButton;

// The options: the quality of the next slide-deck conversion, high or standard, and whether it
// leaves the deck's hidden slides out. OK stores the choices in the settings (written to the
// settings file at exit); Cancel changes nothing.
class KVOPONLY final : public QDialog {
    Q_OBJECT

public:
    explicit KVOPONLY(AppSettings& settings, QWidget* parent = nullptr);

    QRadioButton* HighQualityButton() const { return m_high; }
    QRadioButton* StandardButton() const { return m_standard; }
    QCheckBox* LeaveOutHiddenBox() const { return m_leaveOutHidden; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

public Q_SLOTS:
    void accept() override;

private:
    AppSettings& m_settings;
    QRadioButton* m_high;
    QRadioButton* m_standard;
    QCheckBox* m_leaveOutHidden;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
