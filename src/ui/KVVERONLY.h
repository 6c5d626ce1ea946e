#pragma once

#include "app/Messenger.h"

#include <QDialog>
#include <QUrl>

#include <functional>

class QLabel;
class QPushButton;

// Opens a web address with the desktop's browser; tests put their own in.
using UrlOpener = std::function<bool(const QUrl&)>;

// The version information: the program's and the language pack's versions, the copyright line
// whose maker's name is a link to the maker's web page, and the credits, centred on a picture.
class KVVERONLY final : public QDialog {
    Q_OBJECT

public:
    // Versions are four numbers "a.b.c.d"; an empty one is left out. Without an opener the
    // desktop's browser opens the link.
    // An address the browser cannot open is said through messages.
    KVVERONLY(const QString& programVersion, const QString& languagePackVersion, Messenger messages,
              UrlOpener opener = {}, QWidget* parent = nullptr);

    // Message 223, the program's version and " (Lib a.b.c.d)" when a pack is loaded.
    static QString VersionLine(const TextTable& texts, const QString& programVersion, const QString& languagePackVersion);

    QLabel* Picture() const { return m_picture; }
    QLabel* VersionLabel() const { return m_version; }
    QLabel* CopyrightLabel() const { return m_copyright; }
    QLabel* MakerLabel() const { return m_maker; }
    QLabel* CreditLabel(int line) const { return line == 0 ? m_credit1 : m_credit2; }
    QPushButton* OkButton() const { return m_ok; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* MakeLine(const QString& text);
    void LayOut();

    Messenger m_messages;
    UrlOpener m_opener;
    QLabel* m_picture;
    QLabel* m_logo;
    QLabel* m_rule;
    QLabel* m_version;
    QLabel* m_copyright;
    QLabel* m_maker;
    QLabel* m_credit1;
    QLabel* m_credit2;
    QPushButton* m_ok;
};
