#pragma once

#include <QStringList>

class DropErea;
class Messenger;

// Files from outside the window (the program's command line, or a later copy that hands its
// files over) are taken as a drop on the strip without Ctrl, once the window is free: nothing
// modal in front of it, so no job and no question is running. A path that is not a file is named
// with message 1118, through messages, and left out. Returns at once when the window is busy; the drop follows.
// target is the window's drop target.
void DropWhenFree(DropErea* target, const QStringList& paths, const Messenger& messages);
