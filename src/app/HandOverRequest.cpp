/*
 * Turns a request into bytes and back. ParseHandOver keeps nothing between calls: it is given all
 * the bytes received so far and reads them from the start each time, so the caller goes on
 * collecting while the answer is Incomplete.
 */
#include "HandOverRequest.h"

#include <QDir>

namespace {

const QByteArray RaiseWord = QByteArrayLiteral("raise");
const QByteArray OpenWord = QByteArrayLiteral("open");

// Encoded paths contain no line feed, so a line is a whole path.
QByteArray EncodePath(const QString& path)
{
    return path.toUtf8().toPercentEncoding("/");
}

HandOver Invalid()
{
    return {HandOver::Status::Invalid, {}};
}

} // namespace

QByteArray EncodeHandOver(const QStringList& files)
{
    // An "open" without paths is not sent, since ParseHandOver refuses it.
    if (files.isEmpty())
        return RaiseWord + '\n';
    // Two files travel as "open", "/a%20b", "/c" and an empty line, each ended by a line feed.
    QByteArray bytes = OpenWord + '\n';
    for (const QString& file : files)
        bytes += EncodePath(file) + '\n';
    return bytes + '\n';
}

HandOver ParseHandOver(const QByteArray& bytes)
{
    if (bytes.size() > MaxHandOverBytes)
        return Invalid();
    const qsizetype firstEnd = bytes.indexOf('\n');
    if (firstEnd < 0) {
        // A word still arriving; anything longer than the words is not one.
        const bool partOfWord = RaiseWord.startsWith(bytes) || OpenWord.startsWith(bytes);
        // Nothing at all or "op" is Incomplete; "opx" can no longer become a word and is Invalid
        // at once.
        return partOfWord ? HandOver{} : Invalid();
    }
    const QByteArray word = bytes.left(firstEnd);
    if (word == RaiseWord)
        return firstEnd + 1 == bytes.size() ? HandOver{HandOver::Status::Raise, {}} : Invalid();
    if (word != OpenWord)
        return Invalid();

    HandOver request;
    qsizetype at = firstEnd + 1;
    for (;;) {
        const qsizetype end = bytes.indexOf('\n', at);
        if (end < 0)
            return request.files.size() < MaxHandOverFiles ? HandOver{} : Invalid();
        if (end == at) {
            // The empty line ends the request, and nothing may follow it.
            if (end + 1 != bytes.size() || request.files.isEmpty())
                return Invalid();
            request.status = HandOver::Status::Open;
            return request;
        }
        if (request.files.size() >= MaxHandOverFiles)
            return Invalid();
        const QString path = QString::fromUtf8(QByteArray::fromPercentEncoding(bytes.mid(at, end - at)));
        // Checked after decoding, so that an encoded "%00" is caught too; a zero character would
        // cut the name short in system calls.
        if (!QDir::isAbsolutePath(path) || path.contains(QChar(0)))
            return Invalid();
        request.files.append(path);
        at = end + 1;
    }
}
