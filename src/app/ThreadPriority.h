#pragma once

// Worker threads give way to the thread that draws the window and answers the user: on a
// machine whose cores are all busy, a worker at the same priority as the window's thread keeps
// the progress dialog from painting for seconds. Lowers the calling thread's scheduling
// priority (its nice value) to a fixed step below the main thread's; the process's other
// threads keep theirs, and a thread already that low stays as it is.
void LowerCurrentThreadPriority();

// The calling thread's nice value (higher is lower priority).
int CurrentThreadNice();
