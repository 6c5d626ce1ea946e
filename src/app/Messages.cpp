#include "Messages.h"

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
    switch (number) {
    case 103: case 104: case 105: case 113: case 117: case 160: case 166: case 170:
    case 177: case 185: case 187: case 188: case 192: case 228: case 1000:
    case 1001: case 1002:
    case 1100: case 1101: case 1102: case 1103: case 1122: case 1143:
    case 1160: case 1200: case 1201: case 1202: case 1249:
    case 1261: case 1262: case 1263:
        *style = MessageStyles::WarningOk;
        return true;
    case 121: case 154: case 169: case 171: case 1260:
        *style = MessageStyles::ErrorOk;
        return true;
    case 180:
        *style = MessageStyles::QuestionYesNo;
        return true;
    default:
        return false;
    }
}

int ShowMessage(int number)
{
    MessageStyle style;
    if (!MessageBoxStyleFor(number, &style))
        return number;
    return CurrentMessageSink().Show(ApplicationName(), LoadText(number), style, number);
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
