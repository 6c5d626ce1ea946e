/*
 * Turns the menu's tab-separated text into menus. LoadMainMenu finds the file and
 * ParseMenuTemplate reads it line by line, adding items and separators to the menu opened last;
 * those before the first POPUP line are dropped.
 */
#include "MenuTemplate.h"

#include "app/LanguageResources.h"
#include "app/TextTable.h"

#include <QFile>

QList<MenuTemplate> ParseMenuTemplate(const QString& text)
{
    QList<MenuTemplate> menus;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line == QLatin1String("SEPARATOR")) {
            if (!menus.isEmpty())
                menus.last().items.append(MenuItemTemplate{});
            continue;
        }
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab <= 0)
            continue;
        const QString key = line.left(tab);
        // The file writes a tab inside a text as backslash and t: "Open\tCtrl+O" gets a real tab,
        // after which QMenu shows the key.
        const QString value = line.mid(tab + 1).replace(QLatin1String("\\t"), QLatin1String("\t"));
        if (key == QLatin1String("POPUP")) {
            menus.append(MenuTemplate{value, {}});
            continue;
        }
        bool ok = false;
        const int command = key.toInt(&ok);
        // Zero is refused because an item with command 0 means a separator to the window.
        if (ok && command > 0 && !menus.isEmpty())
            menus.last().items.append(MenuItemTemplate{command, value});
    }
    return menus;
}

// The window's resources sit in a static library: register them before the first lookup.
static void InitUiResources() { Q_INIT_RESOURCE(ui); }

QList<MenuTemplate> LoadMainMenu(const TextTable& texts)
{
    // The static makes the registration run once, at the first call.
    static const bool registered = (InitUiResources(), true);
    Q_UNUSED(registered);
    // A language pack without a menu would leave the window without commands: take ours then.
    const QString name = QStringLiteral("menu131.tsv");
    QFile file(texts.ResourcePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        file.setFileName(ProgramResourcePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return {};
    }
    // Anything beyond the first 64 KB is not read.
    return ParseMenuTemplate(QString::fromUtf8(file.read(64 * 1024)));
}
