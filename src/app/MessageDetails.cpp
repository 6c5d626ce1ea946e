/*
 * Turns byte counts, errno values and refused characters into words and sets them into texts of
 * the given table; with no reason or character to name the result is empty, which
 * Messenger::ShowWith shows as the message alone.
 */
#include "app/MessageDetails.h"

#include "app/MessageFormat.h"
#include "app/MessageNumbers.h"
#include "app/TextTable.h"

#include <QLocale>

#include <cstring>

QString RoomDetail(const TextTable& texts, qint64 needed, qint64 available)
{
    // Sticks are sold in decimal units; one decimal place is all a user compares.
    const QLocale c = QLocale::c();
    // 1234000000 bytes reads "1.2 GB", with a decimal point in every language because the C locale
    // formats it.
    return FormatMessageText(texts.Text(Msg::RoomNeeded), {c.formattedDataSize(needed, 1, QLocale::DataSizeSIFormat),
                                                           c.formattedDataSize(available, 1, QLocale::DataSizeSIFormat)});
}

QString ReasonDetail(const TextTable& texts, int errnoValue)
{
    if (errnoValue == 0)
        return QString();
    char buffer[256] = {};
    // The GNU strerror_r: safe on the store's worker thread, returns its own or our buffer.
    const char* text = strerror_r(errnoValue, buffer, sizeof buffer);
    QString words = QString::fromLocal8Bit(text ? text : buffer);
    // The words go inside a sentence of the table, so their own full stops are cut lest it end in
    // two.
    while (words.endsWith(u'.'))
        words.chop(1);
    return FormatMessageText(texts.Text(Msg::FailureReason), {words});
}

QString WriteFailureDetail(const TextTable& texts, int message, int errnoValue)
{
    if (message == Msg::PresentationNotCreated || message == Msg::FolderNotCreated)
        return ReasonDetail(texts, errnoValue);
    return QString();
}

QString CharactersDetail(const TextTable& texts, const QString& characters)
{
    QStringList shown;
    for (const QChar c : characters) {
        // A tab becomes U+0009 and a no-break space U+00A0: four hex digits, padded with zeros and
        // put in capitals by toUpper.
        shown << (c.isPrint() && !c.isSpace() ? QString(c)
                                              : QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper());
    }
    return shown.isEmpty() ? QString() : FormatMessageText(texts.Text(Msg::CharactersNotUsable), {shown.join(u' ')});
}
