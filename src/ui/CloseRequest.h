#pragma once

class QWidget;

// Closes window the way its close button does, as soon as nothing modal stands in front of it.
// A job in progress is asked to cancel first, so a conversion or an addition stops after its
// current item instead of running to its end (a save cannot be cancelled and runs to its end);
// a message box waits for the user's answer. Returns at once; the close follows later.
void CloseWhenFree(QWidget* window);
