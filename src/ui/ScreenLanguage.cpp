/*
 * Fits Qt's translation, the font and the message boxes to the session's texts.
 * SpeakEnglishWithoutJapaneseFont can change those texts, so it belongs before
 * InstallQtTranslation and SpeakInBoxes, which read them.
 */
#include "ScreenLanguage.h"

#include "app/LanguagePack.h"
#include "app/LanguageResources.h"
#include "app/MessageNumbers.h"
#include "QtMessageSink.h"
#include "session/Session.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool InstallQtTranslation(QTranslator& translator, const Session& session)
{
    // Taken out first, so that a repeated call leaves no earlier language behind when it returns
    // false. The caller owns the translator and must keep it alive while it is installed.
    QCoreApplication::removeTranslator(&translator);
    const QLocale language(session.LanguageOfTexts());
    if (language.language() == QLocale::English || language.language() == QLocale::C)
        return false;
    if (!translator.load(language, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(&translator);
}

void UseFontForTexts()
{
    const QString japanese = QStringLiteral("Noto Sans CJK JP");
    // Without this family the application font stays as it is.
    if (QFontDatabase::families().contains(japanese)) {
        QFont font = QApplication::font();
        font.setFamilies({japanese});
        QApplication::setFont(font);
    }
}

void SpeakEnglishWithoutJapaneseFont(Session& session)
{
    // A pack already chosen is kept, whatever fonts there are. If the English pack cannot be
    // opened, the texts stay unchanged.
    if (session.Pack() || !QFontDatabase::families(QFontDatabase::Japanese).isEmpty())
        return;
    if (auto english = LanguagePack::OpenIn(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(EnglishPackFolder))))
        session.UseLanguagePack(std::move(english));
}

void SpeakInBoxes(Session& session, QtMessageSink& sink)
{
    sink.SetTexts(session.SharedTexts());
    const QString caption = session.Text(Msg::ProgramTitle);
    if (!caption.isEmpty())
        session.SetMessages(session.Messages().Captioned(caption));
}
