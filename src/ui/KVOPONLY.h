#pragma once

#include <QDialog>

struct AppSettings;
class QPushButton;
class QRadioButton;

// The options: the quality of the next slide-deck conversion, high or standard. OK stores the
// choice in the settings (written to the settings file at exit); Cancel changes nothing.
class KVOPONLY final : public QDialog {
    Q_OBJECT

public:
    explicit KVOPONLY(AppSettings& settings, QWidget* parent = nullptr);

    QRadioButton* HighQualityButton() const { return m_high; }
    QRadioButton* StandardButton() const { return m_standard; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

public Q_SLOTS:
    void accept() override;

private:
    AppSettings& m_settings;
    QRadioButton* m_high;
    QRadioButton* m_standard;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
