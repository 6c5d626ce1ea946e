/*
 * Turns the reason an image was refused into the number of the message text that explains it, or 0
 * where there is nothing to tell.
 */
#include "ImageFailure.h"

#include "app/MessageNumbers.h"

int ImageFailureText(ImageFailure failure)
{
    // There is no default label, so a compiler that warns about unhandled enumerators points out a
    // reason added to the enum but not here.
    switch (failure) {
    case ImageFailure::Unknown: return 0;
    case ImageFailure::Unreadable: return Msg::ImageUnreadable;
    case ImageFailure::FileTooLarge: return Msg::ImageFileTooLarge;
    case ImageFailure::Empty: return Msg::ImageEmpty;
    case ImageFailure::NotAnImage: return Msg::NotAnImage;
    case ImageFailure::ArithmeticJpeg: return Msg::ArithmeticJpeg;
    case ImageFailure::OtherJpegKind: return Msg::OtherJpegKind;
    case ImageFailure::CutShort: return Msg::CutShort;
    case ImageFailure::TooManyPixels: return Msg::TooManyPixels;
    case ImageFailure::Damaged: return Msg::ImageDamaged;
    case ImageFailure::ExifOutOfPlace: return Msg::ExifOutOfPlace;
    case ImageFailure::NoRoom: return Msg::WorkingFolderFull;
    case ImageFailure::TooManyScans: return Msg::TooManyScans;
    case ImageFailure::HeifKindUnsupported: return Msg::HeifKindUnsupported;
    case ImageFailure::Cancelled: return 0;
    }
    return 0;
}
