#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

// libjpeg reports fatal errors by calling error_exit, which must not return. This manager
// jumps back to the setjmp of the function that drives libjpeg, so a broken file becomes a
// failed call instead of an exit() of the whole program. Only plain C data may live between
// the setjmp and the longjmp in those functions.
struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    int warnings = 0;
    bool endOfData = false;   // the file or a scan's entropy data ended before the image did
    bool fileEnded = false;   // of those, the file itself
};

// Installs the manager into a (de)compressor struct's err field and returns it.
jpeg_error_mgr* InitJpegErrorManager(JpegErrorManager& manager);
