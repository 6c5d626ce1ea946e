#pragma once

#include <QList>
#include <QVariantList>

// A message a job reports instead of showing it: jobs run off the thread that owns the user, and
// their messages must reach the user in input order. Messenger::Show shows it.
struct JobMessage {
    int number = 0;
    QVariantList arguments;   // the values of the text's "%s" and "%d" places, in order
    int reason = 0;           // a text of its own saying why, shown as a second line; 0: none

    bool operator==(const JobMessage&) const = default;
};

using JobMessages = QList<JobMessage>;
