#pragma once

#include <QString>

// Creates a new empty file "C43<hex>.tmp" in folder, exclusively (never an existing file, never
// through a link), and leaves it there. Returns its path, or an empty string with *error (if
// given) holding the errno of the failed creation.
QString CreateProbeFile(const QString& folder, int* error = nullptr);
