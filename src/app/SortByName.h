#pragma once

#include <QLocale>
#include <QStringList>

// Sorts paths in place in the user's display order (locale-aware, case-sensitive). Paths that
// compare equal keep the order they came in, so a stable result never depends on the sort.
void SortByName(QStringList& list, const QLocale& locale = QLocale());
