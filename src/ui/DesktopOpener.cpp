/*
 * Asks xdg-mime for a handler and passes the address to Qt only if one is named; the query blocks
 * the calling thread while it runs.
 */
#include "DesktopOpener.h"

#include <QDesktopServices>
#include <QMimeDatabase>
#include <QProcess>
#include <QUrl>

namespace {

// The query reads a few small files; a desktop that takes longer has no answer worth waiting for.
constexpr int QueryMilliseconds = 3000;

} // namespace

QString DesktopHandlerType(const QUrl& url)
{
    if (url.isLocalFile())
        return QMimeDatabase().mimeTypeForFile(url.toLocalFile()).name();
    return QStringLiteral("x-scheme-handler/") + url.scheme();
}

bool DesktopHasHandler(const QUrl& url)
{
    QProcess query;
    query.setProcessChannelMode(QProcess::SeparateChannels);
    query.setStandardInputFile(QProcess::nullDevice());
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), DesktopHandlerType(url)});
    // Also false when xdg-mime could not be started. After kill, the second wait lets the process
    // end before query is destroyed.
    if (!query.waitForFinished(QueryMilliseconds)) {
        query.kill();
        query.waitForFinished();
        return false;
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return false;
    // Success with nothing printed means no default application, so the output decides, not the
    // exit code alone.
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

bool OpenOnDesktop(const QUrl& url)
{
    return DesktopHasHandler(url) && QDesktopServices::openUrl(url);
}
