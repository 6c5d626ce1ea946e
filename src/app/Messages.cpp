#include "Messages.h"

#include "MessageNumbers.h"
#include "StringTable.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace {

StderrMessageSink g_stderrSink;
std::atomic<MessageSink*> g_sink{nullptr};

std::mutex g_nameMutex;
QString g_applicationName;

} // namespace

void SetMessageSink(MessageSink* sink) { g_sink.store(sink); }

MessageSink& CurrentMessageSink()
{
    MessageSink* sink = g_sink.load();
    return sink ? *sink : g_stderrSink;
}

void SetApplicationName(const QString& name)
{
    std::lock_guard lock(g_nameMutex);
    g_applicationName = name;
}

QString ApplicationName()
{
    std::lock_guard lock(g_nameMutex);
    return g_applicationName;
}

bool MessageBoxStyleFor(int number, MessageStyle* style)
{
    return BuiltInMessageBox(number, style);
}

MessageStyle MessageBoxFor(int number)
{
    MessageStyle style = MessageStyles::WarningOk;
    if (!MessageBoxStyleFor(number, &style))
        std::fprintf(stderr, "message %d has no box in the string table\n", number);
    return style;
}

int ShowMessage(int number)
{
    const MessageStyle style = MessageBoxFor(number);
    return CurrentMessageSink().Show(ApplicationName(), LoadText(number), style, number);
}

int ShowMessageWith(int number, const QString& detail)
{
    if (detail.isEmpty())
        return ShowMessage(number);
    const MessageStyle style = MessageBoxFor(number);
    return CurrentMessageSink().Show(ApplicationName(), LoadText(number) + QLatin1Char('\n') + detail, style, number);
}

int ShowText(const QString& text, MessageStyle style)
{
    return CurrentMessageSink().Show(ApplicationName(), text, style, 0);
}

int StderrMessageSink::SafeAnswer(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::Ok: return IDOK;
    case MessageButtons::OkCancel: return IDCANCEL;
    case MessageButtons::YesNo: return IDNO;
    case MessageButtons::YesNoCancel: return IDCANCEL;
    }
    return IDCANCEL;
}

int StderrMessageSink::Show(const QString& caption, const QString& text, MessageStyle style, int)
{
    const QByteArray line = (caption.isEmpty() ? text : caption + QStringLiteral(": ") + text).toUtf8();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
    return SafeAnswer(style.buttons);
}
