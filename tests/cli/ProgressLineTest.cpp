#include "TestEnvironment.h"
#include "TestMessageSink.h"
#include "app/Messages.h"
#include "cli/ProgressLine.h"

#include <QCoreApplication>
#include <QTest>

// The progress of kvpx as a log file and as a terminal show it, with a message between steps.
class ProgressLineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stepsAndAMessage_data();
    void stepsAndAMessage();
    void aStringIsNoTerminal();
};

void ProgressLineTest::stepsAndAMessage_data()
{
    QTest::addColumn<bool>("terminal");
    QTest::addColumn<QString>("expected");
    QTest::newRow("pipe or file: a line a step")
        << false << QStringLiteral("step 9/10\nstep 10/10\nstep 1/2\nstep 2/2\n");
    // A shorter text blanks what is left of the longer one; a message starts a line of its own.
    QTest::newRow("terminal: one line redrawn")
        << true << QStringLiteral("\rstep 9/10\rstep 10/10\rstep 1/2  \n\rstep 2/2\n");
}

void ProgressLineTest::stepsAndAMessage()
{
    QFETCH(bool, terminal);
    QFETCH(QString, expected);
    QString text;
    QTextStream err(&text);
    ProgressLine line(err, terminal);
    TestMessageSink recorded;
    {
        ProgressBreakingSink sink(line, recorded.Messages());
        line.Show(QStringLiteral("step 9/10"));
        line.Show(QStringLiteral("step 10/10"));
        line.Show(QStringLiteral("step 1/2"));
        sink.Messages().ShowText(QStringLiteral("a message"), MessageStyles::WarningOk);
        line.Show(QStringLiteral("step 2/2"));
        line.Break();
        line.Break();
    }
    err.flush();
    QCOMPARE(text, expected);
    QCOMPARE(recorded.shown().size(), 1);
}

void ProgressLineTest::aStringIsNoTerminal()
{
    QString text;
    QTextStream err(&text);
    QVERIFY(!ProgressLine::IsTerminal(err));
}

KV_TEST_MAIN(ProgressLineTest, QCoreApplication)
#include "ProgressLineTest.moc"
