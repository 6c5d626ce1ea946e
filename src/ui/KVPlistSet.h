#pragma once

#include "session/SlideShowChoice.h"

#include <QDialog>

class TextTable;

class DigitKeyFilter;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

// The slide-show settings of the open presentation: display interval, repeat and transition
// effect. It shows the presentation's values and, after OK, Choice() is what the user chose;
// the caller applies it. While the dialog is up, typed characters other than digits and
// backspace are dropped.
class KVPlistSet final : public QDialog {
    Q_OBJECT

public:
    KVPlistSet(const TextTable& texts, const SlideShowSettings& settings, QWidget* parent = nullptr);
    ~KVPlistSet() override;

    // The values the controls show.
    SlideShowChoice Choice() const;

    QRadioButton* ManualButton() const { return m_manual; }
    QRadioButton* AutomaticButton() const { return m_automatic; }
    QComboBox* IntervalList() const { return m_intervalList; }
    QRadioButton* RepeatOnButton() const { return m_repeatOn; }
    QRadioButton* RepeatOffButton() const { return m_repeatOff; }
    QRadioButton* EffectOnButton() const { return m_effectOn; }
    QRadioButton* EffectOffButton() const { return m_effectOff; }
    QComboBox* EffectList() const { return m_effectList; }
    QGroupBox* IntervalGroup() const { return m_intervalGroup; }
    QGroupBox* RepeatGroup() const { return m_repeatGroup; }
    QGroupBox* EffectGroup() const { return m_effectGroup; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Show(const SlideShowChoice& choice);

    DigitKeyFilter* m_keyFilter;
    QGroupBox* m_intervalGroup;
    QRadioButton* m_manual;
    QRadioButton* m_automatic;
    QComboBox* m_intervalList;
    QGroupBox* m_repeatGroup;
    QRadioButton* m_repeatOn;
    QRadioButton* m_repeatOff;
    QGroupBox* m_effectGroup;
    QRadioButton* m_effectOn;
    QRadioButton* m_effectOff;
    QComboBox* m_effectList;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
