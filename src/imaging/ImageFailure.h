#pragma once

// Why an image file could not be taken, as far as its reader can tell; the user is told so
// below the name of the file.
enum class ImageFailure {
    Unknown,          // the reason is not known (or the image is not the cause)
    Unreadable,       // the file could not be opened or read
    FileTooLarge,     // larger than any image file is read
    Empty,            // the file holds nothing
    NotAnImage,       // not an image in a format that is taken
    ArithmeticJpeg,   // a JPEG with arithmetic coding
    OtherJpegKind,    // a lossless or hierarchical JPEG
    CutShort,         // the file ends before its image does
    TooManyPixels,    // more pixels than the decoders take
    Damaged,          // the image data cannot be decoded
    ExifOutOfPlace,   // a JPEG whose Exif block comes after a segment of another kind
    NoRoom,           // the working folder is full
    TooManyScans,     // a progressive JPEG of far more scans than any encoder writes
    HeifKindUnsupported,   // a HEIF file of a kind this system's libheif cannot decode
    Cancelled,        // the job was cancelled while the image was decoded (nothing to tell)
};

// The text that says so (0 for Unknown).
int ImageFailureText(ImageFailure failure);
