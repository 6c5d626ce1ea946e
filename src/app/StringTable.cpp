/*
 * Turns the bytes of a tab-separated table into texts and box styles keyed by number. Each row is
 * cut at its first tab, then at a second one if there is one. Bad rows are noted in problems and
 * parsing goes on, so one mistake never stops the load.
 */
#include "StringTable.h"

#include <QByteArray>
#include <QHash>

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<const char*, MessageStyle>, 6> kBoxNames{{
    {"warning-ok", {MessageIcon::Warning, MessageButtons::Ok}},
    {"warning-ok-cancel", {MessageIcon::Warning, MessageButtons::OkCancel}},
    {"warning-yes-no-cancel", {MessageIcon::Warning, MessageButtons::YesNoCancel}},
    {"error-ok", {MessageIcon::Error, MessageButtons::Ok}},
    {"question-yes-no", {MessageIcon::Question, MessageButtons::YesNo}},
    {"information-ok", {MessageIcon::Information, MessageButtons::Ok}},
}};

bool BoxNamed(const QByteArray& name, MessageStyle* style)
{
    for (const auto& [known, box] : kBoxNames) {
        if (name == known) {
            *style = box;
            return true;
        }
    }
    return false;
}

} // namespace

StringTable ParseStringTableRows(const QByteArray& data)
{
    StringTable table;
    int lineNumber = 0;
    for (const QByteArray& rawLine : data.split('\n')) {
        // Counted before blank and comment lines are skipped, so a reported number matches the
        // line in the file.
        ++lineNumber;
        QByteArray line = rawLine;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype tab = line.indexOf('\t');
        bool ok = false;
        // A tab in first place leaves no number, so ok stays false and the line is reported.
        const int number = tab > 0 ? line.left(tab).toInt(&ok) : 0;
        if (!ok) {
            table.problems << QStringLiteral("line %1: no number and tab").arg(lineNumber);
            continue;
        }
        QByteArray text = line.mid(tab + 1);
        const qsizetype secondTab = text.indexOf('\t');
        // For "7<TAB>error-ok<TAB>Full" the second tab is at 8, giving the error-ok box and the
        // text "Full".
        if (secondTab >= 0) {
            MessageStyle box;
            if (BoxNamed(text.left(secondTab), &box)) {
                table.boxes.insert(number, box);
                text = text.mid(secondTab + 1);
            } else {
                table.problems << QStringLiteral("line %1: %2 names no box")
                                      .arg(lineNumber)
                                      .arg(QString::fromUtf8(text.left(secondTab)));
            }
        }
        // A repeated number replaces the earlier text, but an earlier box stays unless the later
        // row names one.
        table.texts.insert(number, QString::fromUtf8(text));
    }
    return table;
}

QHash<int, QString> ParseStringTable(const QByteArray& data)
{
    return ParseStringTableRows(data).texts;
}
