#pragma once

#include <QString>

// A fresh name "C43<hex>.tmp" in folder, or an empty string when none can be made. The name is
// claimed by creating the file exclusively, then the file is deleted at once: callers use the
// name (and the same name with another extension) for files of their own. Names whose .jpg or
// .bmp twin already exists are passed over, so two workers never meet.
QString MakeTempName(const QString& folder);
