#include "TextTable.h"

#include "CoreResources.h"
#include "StringTable.h"

#include <QFile>

namespace {

QByteArray ReadTable(const QString& root)
{
    QFile file(root + QStringLiteral("/strings.tsv"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

std::shared_ptr<const TextTable> TextTable::BuiltIn()
{
    // Constant data: the compiled-in table cannot change while the program runs.
    static const std::shared_ptr<const TextTable> builtIn = [] {
        EnsureCoreResources();
        return ReadFrom(QStringLiteral(":/kv"));
    }();
    return builtIn;
}

std::shared_ptr<const TextTable> TextTable::ReadFrom(const QString& root, std::shared_ptr<const void> resources)
{
    StringTable rows = ParseStringTableRows(ReadTable(root));
    std::shared_ptr<TextTable> table(new TextTable);
    table->m_root = root;
    table->m_texts = std::move(rows.texts);
    table->m_boxes = std::move(rows.boxes);
    table->m_resources = std::move(resources);
    return table;
}

bool TextTable::Box(int number, MessageStyle* style) const
{
    const auto found = m_boxes.constFind(number);
    if (found == m_boxes.constEnd())
        return false;
    *style = *found;
    return true;
}

QString TextTable::ResourcePath(const QString& relative) const
{
    return relative.startsWith(u'/') ? m_root + relative : m_root + u'/' + relative;
}
