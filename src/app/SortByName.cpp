#include "SortByName.h"

#include <QCollator>

void SortByName(QStringList& list, const QLocale& locale)
{
    const qsizetype count = list.size();
    if (count < 2)
        return;
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseSensitive);
    collator.setNumericMode(false);
    // A bubble pass from the end: only a strictly greater element moves, so equal ones stay put.
    for (qsizetype i = 0; i + 1 < count; ++i) {
        for (qsizetype j = count - 1; j > i; --j) {
            if (collator.compare(list.at(j - 1), list.at(j)) > 0)
                list.swapItemsAt(j - 1, j);
        }
    }
}
