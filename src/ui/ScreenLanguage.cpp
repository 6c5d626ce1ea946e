#include "ScreenLanguage.h"

#include "app/LanguageResources.h"
#include "app/MessageNumbers.h"
#include "session/Session.h"
#include "app/StringTable.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool InstallQtTranslation(QTranslator& translator)
{
    QCoreApplication::removeTranslator(&translator);
    const QLocale language(LanguageOfTexts());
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
    if (QFontDatabase::families().contains(japanese)) {
        QFont font = QApplication::font();
        font.setFamilies({japanese});
        QApplication::setFont(font);
    }
}

void SpeakEnglishWithoutJapaneseFont()
{
    if (!LanguageLibraryPath().isEmpty() || !QFontDatabase::families(QFontDatabase::Japanese).isEmpty())
        return;
    LoadLanguageLibraryFrom(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(EnglishPackFolder)));
}

void UseWindowCaptionForMessages(Session& session)
{
    const QString caption = LoadText(Msg::ProgramTitle);
    if (!caption.isEmpty())
        session.SetMessages(session.Messages().Captioned(caption));
}
