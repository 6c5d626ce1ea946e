#pragma once

// Image work allocates and frees buffers of several megabytes per image on every worker thread
// (the file's bytes, the decoded, resized and turned pixels). By default the C library hands
// such memory back to the system after each image and takes it again, fresh, for the next: a
// page fault for every 4 KiB, measured at a sixth of a photo's time. Called once at start, this
// keeps freed memory in the process for reuse (each thread's allocations come back to it); what
// the busiest moment used stays reserved while the program runs.
void KeepFreedMemoryForReuse();
