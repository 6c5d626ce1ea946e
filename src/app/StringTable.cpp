/*
 * Texts are served from one process-wide cache that is filled on the first lookup, not at
 * start-up. Switching the root only drops the cached texts, and the next LoadText reads the table
 * of the new root. One mutex guards root, flag and texts together, so a lookup cannot pair one
 * root with the texts of another.
 */
#include "StringTable.h"

#include "CoreResources.h"

#include <QByteArray>
#include <QFile>
#include <QHash>

#include <mutex>

namespace {

struct TableCache {
    std::mutex mutex;
    QString root = QStringLiteral(":/kv");
    bool loaded = false;
    QHash<int, QString> texts;
};

TableCache& Cache()
{
    static TableCache cache;
    return cache;
}

} // namespace

QHash<int, QString> ParseStringTable(const QByteArray& data)
{
    QHash<int, QString> texts;
    for (const QByteArray& rawLine : data.split('\n')) {
        QByteArray line = rawLine;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype tab = line.indexOf('\t');
        // No tab gives -1 and a leading tab gives 0: neither line has a number.
        if (tab <= 0)
            continue;
        bool ok = false;
        const int number = line.left(tab).toInt(&ok);
        if (!ok)
            continue;
        // Only the first tab separates, so later ones stay in the text. A repeated number keeps
        // its last text.
        texts.insert(number, QString::fromUtf8(line.mid(tab + 1)));
    }
    return texts;
}

QString CurrentResourceRoot()
{
    TableCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    return cache.root;
}

void SetCurrentResourceRoot(const QString& root)
{
    TableCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    cache.root = root;
    cache.loaded = false;
    cache.texts.clear();
}

QString LoadText(int number)
{
    TableCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    if (!cache.loaded) {
        EnsureCoreResources();
        QFile file(cache.root + QStringLiteral("/strings.tsv"));
        if (file.open(QIODevice::ReadOnly))
            cache.texts = ParseStringTable(file.readAll());
        // Set even when the file did not open, so a missing table is tried once per root and
        // lookups then give empty texts.
        cache.loaded = true;
    }
    return cache.texts.value(number);
}
