#include "TestEnvironment.h"
#include "cli/Cli.h"

#include <QCoreApplication>
#include <QTest>

class CliTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void exitStatus_data();
    void exitStatus();
};

void CliTest::exitStatus_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("outContains");
    QTest::addColumn<QString>("errContains");
    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0 << QStringLiteral("Usage: kvpx") << QString();
    QTest::newRow("version") << QStringList{QStringLiteral("--version")} << 0
                             << QStringLiteral("kvpx " KV_VERSION_STRING) << QString();
    QTest::newRow("nothing") << QStringList{} << 2 << QString() << QStringLiteral("Usage: kvpx");
    QTest::newRow("unknown command") << QStringList{QStringLiteral("frobnicate")} << 2 << QString()
                                     << QStringLiteral("unknown command");
}

void CliTest::exitStatus()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, outContains);
    QFETCH(QString, errContains);
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    QCOMPARE(RunCli(args, out, err), status);
    out.flush();
    err.flush();
    QVERIFY2(outText.contains(outContains), qPrintable(outText));
    QVERIFY2(errText.contains(errContains), qPrintable(errText));
}

KV_TEST_MAIN(CliTest, QCoreApplication)
#include "CliTest.moc"
