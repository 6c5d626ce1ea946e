#include "JpegErrorManager.h"

#include <jerror.h>

namespace {

[[noreturn]] void ExitByJump(j_common_ptr info)
{
    auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
    std::longjmp(manager->jump, 1);
}

void CountWarning(j_common_ptr info, int level)
{
    // Level -1 is a warning about damaged data; libjpeg goes on and fills what is missing.
    if (level >= 0)
        return;
    auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
    ++manager->warnings;
    // Both mean pixels that the file does not hold: libjpeg fills them with grey and goes on.
    if (info->err->msg_code == JWRN_JPEG_EOF || info->err->msg_code == JWRN_HIT_MARKER)
        manager->endOfData = true;
    if (info->err->msg_code == JWRN_JPEG_EOF)
        manager->fileEnded = true;
}

void Silent(j_common_ptr) {}

} // namespace

jpeg_error_mgr* InitJpegErrorManager(JpegErrorManager& manager)
{
    jpeg_error_mgr* err = jpeg_std_error(&manager.pub);
    err->error_exit = ExitByJump;
    err->emit_message = CountWarning;
    err->output_message = Silent;
    return err;
}
