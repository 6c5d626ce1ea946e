// kvpx-render: draws the pages of one untrusted document at a time for korvantaplex and kvpx,
// which start it inside their sandbox. "kvpx-render office PROGRAM-FOLDER PROFILE-URL".

#include "FrameWriter.h"
#include "OfficeKitWorker.h"

#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    const int frames = TakeFrameOutput();
    if (frames < 0)
        return 2;
    FrameWriter out(frames);
    if (argc == 4 && std::strcmp(argv[1], "office") == 0)
        return RunOfficeKitWorker(argv[2], argv[3], out);
    return 2;
}
