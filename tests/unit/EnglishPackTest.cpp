/*
 * Holds the built English language pack against the texts built into the program, then checks
 * which pack a locale gets and how messages read once a session uses one. Qt Test runs
 * initTestCase first, and it fills the two members the other tests read: the parsed built-in table
 * and the folder whose en subfolder holds the pack. The two content tests open that pack directly
 * and compare it with the table and with the source tree's menu file. The last two go through
 * LanguagePack::ChooseFor instead, one on a temporary folder laid out like a program's, one on the
 * real pack folder.
 */
#include "JapaneseText.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestMessageSink.h"
#include "app/CoreResources.h"
#include "app/LanguagePack.h"
#include "app/LanguageResources.h"
#include "app/Messages.h"
#include "app/StringTable.h"
#include "app/TextTable.h"
#include "session/Session.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// The English pack as built: every text of the built-in table in English, with the same
// placeholders and layout, and chosen by the user's language.
class EnglishPackTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyBuiltInTextHasEnglish();
    void menuHasEveryCommand();
    void chosenByLanguage_data();
    void chosenByLanguage();
    void messagesInEnglish();

private:
    QHash<int, QString> m_builtIn;
    QString m_packFolder;   // holds en/LangRC_trial.rcc, as a program's folder does
};

namespace {

// Keeps order and repeats, so comparing two lists also catches swapped arguments: "%s of %d" gives
// {%s, %d}, which differs from {%d, %s}.
QStringList Placeholders(const QString& text)
{
    QStringList found;
    static const QRegularExpression placeholder(QStringLiteral("%[sd]"));
    for (const QRegularExpressionMatch& m : placeholder.globalMatch(text))
        found << m.captured();
    return found;
}

// The menu file as lines of "kind<TAB>text", comments left out.
QList<QPair<QString, QString>> MenuLines(const QString& path)
{
    QList<QPair<QString, QString>> lines;
    for (const QString& line : QString::fromUtf8(ReadBytes(path)).split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype tab = line.indexOf(u'\t');
        // Only the first tab splits: "a<TAB>b<TAB>c" becomes "a" and "b<TAB>c". A line without a
        // tab is all kind, with an empty text.
        lines.append({tab < 0 ? line : line.left(tab), tab < 0 ? QString() : line.mid(tab + 1)});
    }
    return lines;
}

} // namespace

void EnglishPackTest::initTestCase()
{
    EnsureCoreResources();
    m_builtIn = ParseStringTable(ReadBytes(QStringLiteral(":/kv/strings.tsv")));
    // A nearly empty table would let the comparison loop pass with hardly anything compared. A
    // failure here also keeps the other tests from running.
    QVERIFY(m_builtIn.size() > 50);
    m_packFolder = LanguagePackFolder();
    QVERIFY2(QFile::exists(m_packFolder + QStringLiteral("/en/LangRC_trial.rcc")), "the English pack is not built");
}

void EnglishPackTest::everyBuiltInTextHasEnglish()
{
    const auto englishPack = LanguagePack::OpenIn(m_packFolder + QStringLiteral("/en"));
    QVERIFY(englishPack);
    // Faults are gathered and reported together at the end, because QVERIFY2 inside the loop would
    // leave the test at the first one.
    QStringList faults;
    QList<int> numbers = m_builtIn.keys();
    // A QHash has no fixed order; sorting keeps the report in number order.
    std::sort(numbers.begin(), numbers.end());
    for (int number : numbers) {
        const QString japanese = m_builtIn.value(number);
        const QString english = englishPack->Texts()->Text(number);
        const QString n = QString::number(number);
        if (english.isEmpty()) {
            faults << n + QStringLiteral(": no English text");
            // A missing text is reported once; the comparisons below would only add faults that
            // follow from it.
            continue;
        }
        if (HasJapanese(english))
            faults << n + QStringLiteral(": not translated: ") + english;
        if (Placeholders(english) != Placeholders(japanese))
            faults << n + QStringLiteral(": placeholders differ from the built-in text");
        // Group captions carry a space on each side; the layout relies on it.
        if (english.startsWith(u' ') != japanese.startsWith(u' ') || english.endsWith(u' ') != japanese.endsWith(u' '))
            faults << n + QStringLiteral(": leading or trailing spaces differ");
        // The office here is not PowerPoint: the name stays only where it names the .ppt format.
        if (english.contains(QLatin1String("PowerPoint")) && !english.contains(QLatin1String("(*.ppt)")))
            faults << n + QStringLiteral(": names an office this platform does not have: ") + english;
        // File filters: the patterns after the description stay exactly as they are.
        const qsizetype bar = japanese.indexOf(u'|');
        // If the English text has lost its bar, indexOf gives -1 and mid returns the whole text,
        // which cannot equal a tail starting with a bar, so that is reported too.
        if (bar >= 0 && english.mid(english.indexOf(u'|')) != japanese.mid(bar))
            faults << n + QStringLiteral(": filter patterns differ");
    }
    // And nothing the built-in table lacks: a number only in the pack is a typo.
    const QHash<int, QString> pack = ParseStringTable(ReadBytes(englishPack->Texts()->ResourcePath(QStringLiteral("strings.tsv"))));
    for (auto it = pack.begin(); it != pack.end(); ++it) {
        if (!m_builtIn.contains(it.key()))
            faults << QString::number(it.key()) + QStringLiteral(": not in the built-in table");
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

void EnglishPackTest::menuHasEveryCommand()
{
    const auto builtIn = MenuLines(SourceDir() + QStringLiteral("/resources/ui/menu131.tsv"));
    const auto pack = LanguagePack::OpenIn(m_packFolder + QStringLiteral("/en"));
    QVERIFY(pack);
    const auto english = MenuLines(pack->Texts()->ResourcePath(QStringLiteral("menu131.tsv")));
    QVERIFY(!builtIn.isEmpty());
    // The loop uses one index for both lists, so the sizes must agree before at(i) is called on
    // the English one.
    QCOMPARE(english.size(), builtIn.size());
    for (qsizetype i = 0; i < builtIn.size(); ++i) {
        const auto& [kind, text] = builtIn.at(i);
        const auto& [englishKind, englishText] = english.at(i);
        QCOMPARE(englishKind, kind);   // the same commands, popups and separators in the same order
        QVERIFY2(!HasJapanese(englishText), qPrintable(englishText));
        QVERIFY2(!englishText.contains(QLatin1String("PowerPoint")), qPrintable(englishText));
        // Only the presence of a mnemonic is compared; its letter may differ between the
        // languages.
        QCOMPARE(englishText.contains(u'&'), text.contains(u'&'));
        // The key shown beside an item is also the item's shortcut.
        const qsizetype key = text.indexOf(QStringLiteral("\\t"));
        // The marker is a backslash followed by a t, not a tab character. For "Save\tCtrl+S" the
        // tail "\tCtrl+S", marker included, must end the English text.
        if (key >= 0)
            QVERIFY2(englishText.endsWith(text.mid(key)), qPrintable(englishText));
    }
}

void EnglishPackTest::chosenByLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("packBeside");
    QTest::addColumn<QString>("expected");   // the pack's folder, or empty for the built-in texts
    // With no pack beside the program, Japanese expects none and the other languages fall back to
    // en. A pack beside the program is expected whatever the language.
    QTest::newRow("Japanese") << QStringLiteral("ja_JP") << false << QString();
    QTest::newRow("Japanese, no country") << QStringLiteral("ja") << false << QString();
    QTest::newRow("American English") << QStringLiteral("en_US") << false << QStringLiteral("en");
    QTest::newRow("German") << QStringLiteral("de_DE") << false << QStringLiteral("en");
    QTest::newRow("Chinese") << QStringLiteral("zh_CN") << false << QStringLiteral("en");
    QTest::newRow("C locale") << QStringLiteral("C") << false << QStringLiteral("en");
    QTest::newRow("Japanese, a pack beside the program") << QStringLiteral("ja_JP") << true << QStringLiteral(".");
    QTest::newRow("English, a pack beside the program") << QStringLiteral("en_GB") << true << QStringLiteral(".");
}

void EnglishPackTest::chosenByLanguage()
{
    QFETCH(QString, locale);
    QFETCH(bool, packBeside);
    QFETCH(QString, expected);
    QTemporaryDir program;
    QVERIFY(QDir(program.path()).mkdir(QStringLiteral("en")));
    const QString english = program.path() + QStringLiteral("/en/LangRC_trial.rcc");
    // The en pack is there in every row, so a Japanese row without a pack shows a choice by
    // language, not a missing file.
    QVERIFY(QFile::copy(m_packFolder + QStringLiteral("/en/LangRC_trial.rcc"), english));
    if (packBeside)
        QVERIFY(QFile::copy(english, program.path() + QStringLiteral("/LangRC_trial.rcc")));

    const auto pack = LanguagePack::ChooseFor(program.path(), QLocale(locale));
    QCOMPARE(bool(pack), !expected.isEmpty());
    // For "." cleanPath turns "/./LangRC_trial.rcc" into "/LangRC_trial.rcc", so the strings can
    // be compared.
    const QString path = expected.isEmpty()
        ? QString() : QDir::cleanPath(program.path() + u'/' + expected + QStringLiteral("/LangRC_trial.rcc"));
    QCOMPARE(pack ? pack->Path() : QString(), path);
}

void EnglishPackTest::messagesInEnglish()
{
    Session session;
    session.UseLanguagePack(LanguagePack::ChooseFor(m_packFolder, QLocale(QStringLiteral("en_US"))));
    // Checked before the pointer is used on the next line.
    QVERIFY(session.Pack());
    QCOMPARE(session.Pack()->Version(), ProgramVersion());
    TestMessageSink sink(session);
    // One answer is scripted for two messages: 180 takes IDNO, and 185, shown with none left,
    // returns IDOK.
    sink.ScriptAnswers({IDNO});
    QCOMPARE(session.Messages().Show(180), int(IDNO));
    QCOMPARE(session.Messages().Show(185), int(IDOK));
    QCOMPARE(sink.shown().at(0).text,
             QStringLiteral("A presentation file with the same name already exists. Do you want to replace it?"));
    QCOMPARE(sink.shown().at(0).style, (MessageStyle{MessageIcon::Question, MessageButtons::YesNo}));
    QCOMPARE(sink.shown().at(1).text, QStringLiteral("There is not enough free space on the disk."));
}

// The moc file is included below because the Q_OBJECT class is declared in this source file, not
// in a header.
KV_TEST_MAIN(EnglishPackTest, QCoreApplication)
#include "EnglishPackTest.moc"
