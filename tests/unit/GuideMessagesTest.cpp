#include "ShownMessages.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "app/CoreResources.h"
#include "app/Messages.h"
#include "app/StringTable.h"
#include "app/TextTable.h"

#include <QCoreApplication>
#include <QSet>
#include <QTest>

// The user guide's table of messages: every message the programs show, in a box or as a reason
// under one, is explained in both guides, each with a line of its own.
class GuideMessagesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyMessageExplained_data();
    void everyMessageExplained();
    void explanationsNameShownMessages();

private:
    QSet<int> m_shown;
};

void GuideMessagesTest::initTestCase()
{
    EnsureCoreResources();
    const QHash<QString, int> names = MessageNames();
    QVERIFY(names.size() > 100);
    QStringList unknown;
    m_shown = MessagesInSources(names, ShownInAnyBox(), true, &unknown);
    QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(u'\n')));
    for (int number = 100; number < 2000; ++number) {
        MessageStyle style;
        if (MessageBoxStyleFor(number, &style))
            m_shown.insert(number);
    }
    for (auto it = m_shown.begin(); it != m_shown.end();)
        it = KvpxLine(*it) ? m_shown.erase(it) : std::next(it);
    // The scan finds what it must: a box by number, one with places, a reason.
    for (int known : {185, 1250, 1260, 1273})
        QVERIFY2(m_shown.contains(known), qPrintable(QString::number(known)));
}

void GuideMessagesTest::everyMessageExplained_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << QStringLiteral("en");
    QTest::newRow("Japanese") << QStringLiteral("ja");
}

void GuideMessagesTest::everyMessageExplained()
{
    QFETCH(QString, language);
    const QHash<int, QString> explanations = ParseStringTable(
        ReadBytes(SourceDir() + QStringLiteral("/guide/") + language + QStringLiteral("/messages.tsv")));
    QVERIFY(explanations.contains(0));
    QList<int> numbers(m_shown.begin(), m_shown.end());
    std::sort(numbers.begin(), numbers.end());
    QStringList missing;
    for (int number : numbers) {
        const QString line = explanations.value(number).trimmed();
        // The line said of every message without its own is no explanation.
        if (line.isEmpty() || line == explanations.value(0).trimmed())
            missing << QString::number(number) + QStringLiteral(" ") + TextTable::BuiltIn()->Text(number).left(30);
    }
    for (const QString& one : std::as_const(missing))
        qWarning("guide/%s/messages.tsv explains no message %s", qPrintable(language), qPrintable(one));
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 messages without an explanation").arg(missing.size())));
}

void GuideMessagesTest::explanationsNameShownMessages()
{
    // And no explanation of a number the programs no longer show (or a typo).
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("ja")}) {
        const QHash<int, QString> explanations = ParseStringTable(
            ReadBytes(SourceDir() + QStringLiteral("/guide/") + language + QStringLiteral("/messages.tsv")));
        for (auto it = explanations.begin(); it != explanations.end(); ++it) {
            if (it.key() != 0)
                QVERIFY2(m_shown.contains(it.key()), qPrintable(language + QStringLiteral(": ") + QString::number(it.key())));
        }
    }
}

KV_TEST_MAIN(GuideMessagesTest, QCoreApplication)
#include "GuideMessagesTest.moc"
