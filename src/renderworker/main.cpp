// kvpx-render: draws the pages of one untrusted document at a time for korvantaplex and kvpx,
// which start it inside their sandbox. "kvpx-render office PROGRAM-FOLDER PROFILE-URL".

#include "FrameWriter.h"
#include "OfficeKitWorker.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    // The frames go to the standard output we were given; whatever the office itself prints
    // there would break them, so its standard output becomes nothing.
    const int frames = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
    const int nothing = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (frames < 0 || nothing < 0 || ::dup2(nothing, 1) < 0)
        return 2;
    FrameWriter out(frames);
    if (argc == 4 && std::strcmp(argv[1], "office") == 0)
        return RunOfficeKitWorker(argv[2], argv[3], out);
    return 2;
}
