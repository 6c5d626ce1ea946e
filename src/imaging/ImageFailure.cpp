#include "ImageFailure.h"

int ImageFailureText(ImageFailure failure)
{
    switch (failure) {
    case ImageFailure::Unknown: return 0;
    case ImageFailure::Unreadable: return 1264;
    case ImageFailure::FileTooLarge: return 1265;
    case ImageFailure::Empty: return 1266;
    case ImageFailure::NotAnImage: return 1267;
    case ImageFailure::ArithmeticJpeg: return 1268;
    case ImageFailure::OtherJpegKind: return 1269;
    case ImageFailure::CutShort: return 1113;
    case ImageFailure::TooManyPixels: return 1270;
    case ImageFailure::Damaged: return 1271;
    case ImageFailure::ExifOutOfPlace: return 1272;
    case ImageFailure::NoRoom: return 1273;
    }
    return 0;
}
