// Writes the user guide's page for one language: the page's text with its list of messages filled
// in from the program's own string table (the built-in one, or the language pack's), so the
// texts the guide quotes are always the ones the program shows. Run by the build.
//
//   kv_make_guide PAGE EXPLANATIONS OUTPUT [PACK-FOLDER]
//
// PAGE holds "@MESSAGES@" where the rows of the message table go and "@VERSION@" for the
// program's version. EXPLANATIONS is a table "number<TAB>what it means and what to do" (HTML);
// number 0 is said of a message that has no explanation of its own.
#include "app/LanguagePack.h"
#include "app/LanguageResources.h"
#include "app/Messages.h"
#include "app/StringTable.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QSet>

#include <algorithm>
#include <cstdio>

namespace {

QByteArray ReadAll(const char* path)
{
    QFile file(QString::fromLocal8Bit(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A message's text as the guide quotes it: the places the program fills in shown as "…".
QString QuotedText(const QString& text)
{
    QString quoted = text.toHtmlEscaped();
    quoted.replace(QStringLiteral("%s"), QStringLiteral("…")).replace(QStringLiteral("%d"), QStringLiteral("…"));
    return quoted;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s PAGE EXPLANATIONS OUTPUT [PACK-FOLDER]\n", argv[0]);
        return 2;
    }
    std::unique_ptr<LanguagePack> pack;
    if (argc == 5 && !(pack = LanguagePack::OpenIn(QString::fromLocal8Bit(argv[4])))) {
        std::fprintf(stderr, "cannot load the language pack in %s\n", argv[4]);
        return 1;
    }
    const std::shared_ptr<const TextTable> texts = pack ? pack->Texts() : TextTable::BuiltIn();
    const QString page = QString::fromUtf8(ReadAll(argv[1]));
    const QHash<int, QString> explanations = ParseStringTable(ReadAll(argv[2]));
    if (!page.contains(QStringLiteral("@MESSAGES@")) || explanations.isEmpty()) {
        std::fprintf(stderr, "%s or %s is not a guide page and its explanations\n", argv[1], argv[2]);
        return 1;
    }

    // Every message the program shows in a box, and those it composes (with a name or a number)
    // that the explanations list.
    QSet<int> numbers;
    for (int number = 100; number < 2000; ++number) {
        MessageStyle style;
        if (MessageBoxStyleFor(number, &style))
            numbers.insert(number);
    }
    for (auto it = explanations.constBegin(); it != explanations.constEnd(); ++it) {
        if (it.key() != 0)
            numbers.insert(it.key());
    }
    QList<int> ordered(numbers.begin(), numbers.end());
    std::sort(ordered.begin(), ordered.end());

    QString rows;
    for (int number : std::as_const(ordered)) {
        const QString text = texts->Text(number);
        if (text.isEmpty()) {
            std::fprintf(stderr, "%s: message %d has no text\n", argv[2], number);
            return 1;
        }
        if (!explanations.contains(number))
            std::fprintf(stderr, "%s: message %d has no explanation yet\n", argv[2], number);
        rows += QStringLiteral("<tr id=\"m%1\"><td>%1</td><td>%2</td><td>%3</td></tr>\n")
                    .arg(number)
                    .arg(QuotedText(text), explanations.value(number, explanations.value(0)));
    }

    QString html = page;
    html.replace(QStringLiteral("@MESSAGES@"), rows).replace(QStringLiteral("@VERSION@"), ProgramVersion());
    QFile out(QString::fromLocal8Bit(argv[3]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(html.toUtf8()) < 0 || !out.flush()) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
