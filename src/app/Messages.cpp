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
    switch (number) {
    case Msg::OfficeNotInstalled:
    case Msg::OfficeVersionRefused:
    case Msg::OutOfMemory:
    case Msg::PathTooLong:
    case Msg::OfficeCannotStart:
    case Msg::NoRemovableDisk:
    case Msg::WriteProtected:
    case Msg::TooManySlides:
    case Msg::TooManyImages:
    case Msg::DiskFull:
    case Msg::PresentationUnreadable:
    case Msg::DeckUnreadable:
    case Msg::UnusableName:
    case Msg::NameTooLong:
    case Msg::DeckStalled:
    case Msg::DeckPasswordProtected:
    case Msg::AllSlidesBlank:
    case Msg::AlreadyStored:
    case Msg::NeitherImageNorDeck:
    case Msg::NothingToStore:
    case Msg::Stopped:
    case Msg::OfficeCrashed:
    case Msg::RunningCopyNotAnswering:
    case Msg::FolderBusy:
    case Msg::FolderInTheWay:
    case Msg::DeckWithoutSlides:
    case Msg::DeviceNameRefused:
    case Msg::TrailingDotOrSpace:
    case Msg::GuideMissing:
    case Msg::DeckNotIntoPresentation:
    case Msg::OnlyOneDeck:
    case Msg::DeckWithoutOffice:
    case Msg::EverySlideHidden:
    case Msg::NotAPresentation:
    case Msg::PageTooSlow:
        *style = MessageStyles::WarningOk;
        return true;
    case Msg::FolderNotCreated:
    case Msg::RestoreImageMissing:
    case Msg::ConversionFailed:
    case Msg::PresentationNotCreated:
    case Msg::FileNotConverted:
        *style = MessageStyles::ErrorOk;
        return true;
    case Msg::ReplaceExisting:
        *style = MessageStyles::QuestionYesNo;
        return true;
    case Msg::HiddenSlideConverted:
    case Msg::HiddenSlidesConverted:
    case Msg::HiddenSlideLeftOut:
    case Msg::HiddenSlidesLeftOut:
        *style = MessageStyle{MessageIcon::Information, MessageButtons::Ok};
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

int ShowMessageWith(int number, const QString& detail)
{
    if (detail.isEmpty())
        return ShowMessage(number);
    MessageStyle style = MessageStyles::WarningOk;
    MessageBoxStyleFor(number, &style);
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
