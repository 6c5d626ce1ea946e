#pragma once

#include <QString>

class QUrl;

// Opening a file or a web address with the desktop's application for it. The desktop's
// launcher (xdg-open) reports success even when it finds nothing to start, so the desktop is
// asked first whether it has an application for the address at all.

// The type the desktop chooses the application by: a local file's MIME type, else
// "x-scheme-handler/" and the address's scheme.
QString DesktopHandlerType(const QUrl& url);

// True when the desktop names an application for that type ("xdg-mime query default").
bool DesktopHasHandler(const QUrl& url);

// Opens url with the desktop's application: false when there is none or it cannot be started,
// so the caller can tell the user where to find it.
bool OpenOnDesktop(const QUrl& url);
