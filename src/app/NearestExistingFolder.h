#pragma once

#include <QString>

// The folder path names when it exists, else its nearest ancestor that does (a removed folder, a
// documents folder never made, a stick since unplugged); the home folder for an empty or relative
// path. A dialog that starts in a missing folder shows another one and types the missing name
// into its name box.
QString NearestExistingFolder(const QString& path);
