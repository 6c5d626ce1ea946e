#pragma once

#include <QList>
#include <QVariantList>

// A message a job reports instead of showing it: jobs run off the thread that owns the user, and
// their messages must reach the user in input order. The caller shows it with ShowJobMessage.
struct JobMessage {
    int number = 0;
    QVariantList arguments;   // the values of the text's "%s" and "%d" places, in order
    int reason = 0;           // a text of its own saying why, shown as a second line; 0: none

    bool operator==(const JobMessage&) const = default;
};

using JobMessages = QList<JobMessage>;

// A number with a box of its own is shown as ShowMessage shows it; a text with places or a
// reason is composed from the table and shown in the number's box (a warning with OK when it
// has none), as jobs' texts with places are.
// Returns the button pressed.
int ShowJobMessage(const JobMessage& message);
void ShowJobMessages(const JobMessages& messages);
