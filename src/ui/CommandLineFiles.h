#pragma once

#include <QString>
#include <QStringList>

// The files named on the desktop program's command line, as the file manager passes them
// ("korvantaplex Talk.plf", "korvantaplex a.jpg b.jpg"), made absolute against currentFolder.
// arguments are the application's, with the program first and Qt's own options already taken
// out; a "file://" URL stands for its local file.
QStringList CommandLineFiles(const QStringList& arguments, const QString& currentFolder);
