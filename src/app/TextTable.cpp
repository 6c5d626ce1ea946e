/*
 * Loads numbered texts and boxes from a resource root and answers lookups in them. Both factories
 * go through Read, which moves the parsed rows into a new table; BuiltIn then marks its own, so
 * Language needs no file for it. Problems found while parsing are dropped here.
 */
#include "TextTable.h"

#include "CoreResources.h"
#include "StringTable.h"

#include <QFile>
#include <QLocale>

namespace {

// An unreadable file gives no bytes, and so an empty table instead of an error.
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
        std::shared_ptr<TextTable> table = Read(QStringLiteral(":/kv"), nullptr);
        table->m_builtIn = true;
        return std::shared_ptr<const TextTable>(std::move(table));
    }();
    return builtIn;
}

std::shared_ptr<const TextTable> TextTable::ReadFrom(const QString& root, std::shared_ptr<const void> resources)
{
    return Read(root, std::move(resources));
}

std::shared_ptr<TextTable> TextTable::Read(const QString& root, std::shared_ptr<const void> resources)
{
    StringTable rows = ParseStringTableRows(ReadTable(root));
    // The constructor is private, which std::make_shared could not reach.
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

QString TextTable::Language() const
{
    if (m_builtIn)
        return QStringLiteral("ja");
    QFile file(ResourcePath(QStringLiteral("language.txt")));
    if (file.open(QIODevice::ReadOnly)) {
        const QString name = QString::fromUtf8(file.readLine(64)).trimmed();
        // QLocale turns an unknown name into the C locale, so such a name falls through to the
        // system's.
        if (QLocale(name).language() != QLocale::C)
            return name;
    }
    return QLocale::system().name();
}

QString TextTable::ResourcePath(const QString& relative) const
{
    return relative.startsWith(u'/') ? m_root + relative : m_root + u'/' + relative;
}
