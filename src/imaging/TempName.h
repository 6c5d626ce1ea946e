#pragma once

#include <QString>

// A fresh name "C43<hex>.tmp" in folder, or an empty string when none can be made. The name is
// claimed by creating that empty file exclusively, and the file stays: while it exists no other
// job is handed the name. The caller uses the name (and its ".jpg" or ".bmp" twin) for files of
// its own and deletes the ".tmp" file once the twin exists or the name is given up. Names whose
// .jpg or .bmp twin already exists are passed over.
QString MakeTempName(const QString& folder);
