#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Every file that comes from outside (a deck, an image, a .plf, the settings) is opened here.
// Only a regular file is taken: a pipe, a device or a socket under its name is refused at once,
// instead of blocking the open (a pipe without a writer) or never ending the read (a pipe with
// one, a device), and no more than a bound is ever read.

// Whether a symbolic link in the last part of the path is followed. A file the user names
// follows links like any program; an image a .plf names does not, so a presentation cannot pull
// files from elsewhere.
enum class InputLinks { Follow, Refuse };

// A descriptor open for reading on the regular file at path (the caller closes it), or -1 with
// *error (if given) holding errno: ENXIO for anything that is not a regular file, ELOOP for a
// refused link.
int OpenInputFile(const QString& path, InputLinks links = InputLinks::Follow, int* error = nullptr);
// The same for name in the open folder folderFd.
int OpenInputFileAt(int folderFd, const QString& name, InputLinks links, int* error = nullptr);

// Whether path is a regular file, looked at without opening it.
bool IsInputFile(const QString& path, InputLinks links = InputLinks::Follow);

enum class InputRead { Ok, Failed, TooLarge, OutOfMemory };

// Reads the whole regular file at path into *data; a file of more than maxBytes is TooLarge and
// is not read (nor is one that grows past the bound while it is read).
InputRead ReadInputFile(const QString& path, qint64 maxBytes, QByteArray* data,
                        InputLinks links = InputLinks::Follow);
// The same from what is left to read of an open descriptor.
InputRead ReadInputDescriptor(int fd, qint64 maxBytes, QByteArray* data);
// At most the next maxBytes of an open descriptor: Ok also when more would follow.
InputRead ReadInputStart(int fd, qint64 maxBytes, QByteArray* data);

// Hands use the whole regular file at path, mapped rather than read (decks can be large).
// False, without calling use, when the file cannot be opened or mapped, or is empty.
bool UseMappedInputFile(const QString& path, const std::function<void(QByteArrayView)>& use);
