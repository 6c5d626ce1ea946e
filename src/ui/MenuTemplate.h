#pragma once

#include <QList>
#include <QString>

class TextTable;

// The main window's menu as a resource: menus in order, each with its items.
struct MenuItemTemplate {
    int command = 0;          // 0 for a separator
    QString text;             // may hold "\t" followed by the key shown beside the item
};

struct MenuTemplate {
    QString title;
    QList<MenuItemTemplate> items;
};

// Reads "POPUP<TAB>title", "command<TAB>text" and "SEPARATOR" lines; '#' lines are comments.
// Lines that fit none of these are skipped.
QList<MenuTemplate> ParseMenuTemplate(const QString& text);

// Menu 131 from the root of the texts, or the program's own when the root has none.
QList<MenuTemplate> LoadMainMenu(const TextTable& texts);
