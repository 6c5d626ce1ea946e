#pragma once

#include "ImageNormaliser.h"

#include <QString>

// That source could not be converted, by its file name: of dozens of files added at once, the
// user must learn which one was left out. reason is the text of a second line saying why (0:
// not known).
JobMessage FileNotConverted(const QString& source, int reason = 0);

// The messages of source's result as the user is shown them: the bare conversion failure
// becomes FileNotConverted, with the reason the result knows.
JobMessages MessagesNamingSource(const NormaliseResult& result, const QString& source);
