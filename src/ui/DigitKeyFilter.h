#pragma once

#include <QObject>

// Lets only digits and backspace through as typed characters: a key press that would type any
// other character is dropped before it reaches a widget. Keys that type nothing (arrows, Tab,
// Enter, Escape) and Space, which presses buttons rather than typing, keep their dialog meaning.
class DigitKeyFilter final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether a key press with this text is dropped.
    static bool Drops(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
