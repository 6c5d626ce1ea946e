#pragma once

#include <QApplication>
#include <QTimer>

#include <functional>

// Runs act on the dialog of type T as soon as it is the modal window; act must end it, so it
// records what it saw for the test to check afterwards rather than checking in place.
template <typename T>
void WhenModal(std::function<void(T*)> act)
{
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        act(dialog);
    });
    poll->start();
}
