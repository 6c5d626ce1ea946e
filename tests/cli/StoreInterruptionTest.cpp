#include "ImageTestTools.h"
#include "KvpxRun.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "document/StoredLayout.h"
#include "app/MessageFormat.h"
#include "app/TextTable.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>

// kvpx make as a process of its own, killed in the middle of a store or run twice at once: the
// folder always ends with the former presentation, none, or the whole new one.
namespace {

constexpr int ImageCount = 30;
constexpr int RunLimitMs = 120 * 1000;

QStringList StoredNames(int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names.append(NumberedName(QStringLiteral("Talk-"), i, QStringLiteral(".jpg")));
    names.append(QStringLiteral("Talk.plf"));
    return names;
}

bool AnyMatches(const QStringList& names, const QRegularExpression& pattern)
{
    for (const QString& name : names) {
        if (pattern.match(name).hasMatch())
            return true;
    }
    return false;
}

} // namespace

class StoreInterruptionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void killedAtAnyMoment_data();
    void killedAtAnyMoment();
    void twoStoresOfOneName();

private:
    QStringList MakeArguments() const;
    std::unique_ptr<QProcess> StartMake() const;
    // Stores the presentation in-process; afterwards the folder holds it and nothing else.
    void StoreWhole();
    // The folder holds no .plf, or one that kvpx check passes.
    void NoBrokenPresentation();

    QTemporaryDir m_dir;
    QStringList m_inputs;
    QString m_stick;
    QString m_folder;
};

void StoreInterruptionTest::initTestCase()
{
    // Noise keeps the normalised images large, so that storing them takes long enough to be cut.
    for (int i = 0; i < 5; ++i) {
        const QString path = m_dir.filePath(QStringLiteral("photo-%1.jpg").arg(i));
        QVERIFY(ImageTestTools::NoisePicture(QSize(800, 600), quint32(i + 1)).save(path, "JPEG", 95));
        m_inputs.append(path);
    }
    m_stick = m_dir.filePath(QStringLiteral("stick"));
    m_folder = m_stick + QStringLiteral("/Talk");
    QVERIFY(QDir().mkdir(m_stick));
}

QStringList StoreInterruptionTest::MakeArguments() const
{
    QStringList args{QStringLiteral("make"), QStringLiteral("--replace"), QStringLiteral("--name"),
                     QStringLiteral("Talk"), QStringLiteral("-o"), m_stick};
    for (int i = 0; i < ImageCount; ++i)
        args.append(m_inputs.at(i % m_inputs.size()));
    return args;
}

std::unique_ptr<QProcess> StoreInterruptionTest::StartMake() const
{
    auto process = std::make_unique<QProcess>();
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(KvpxExecutable(), MakeArguments());
    return process;
}

void StoreInterruptionTest::StoreWhole()
{
    const KvpxRun run = RunKvpx(MakeArguments());
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(Files(m_folder), StoredNames(ImageCount));
}

void StoreInterruptionTest::NoBrokenPresentation()
{
    const QString plf = m_folder + QStringLiteral("/Talk.plf");
    if (!QFile::exists(plf))
        return;
    const KvpxRun check = RunKvpx({QStringLiteral("check"), plf});
    QVERIFY2(check.status == 0, qPrintable(check.out + check.err));
}

void StoreInterruptionTest::killedAtAnyMoment_data()
{
    QTest::addColumn<QString>("moment");
    QTest::addColumn<QString>("pattern");   // killed once a file of the folder matches
    QTest::addColumn<bool>("gone");         // or once none does
    QTest::newRow("first image written") << QStringLiteral("first image") << QStringLiteral("^Talk-\\d+\\.jpg\\.") << false;
    QTest::newRow("half the images written") << QStringLiteral("image 15") << QStringLiteral("^Talk-01[5-9]\\.jpg\\.") << false;
    QTest::newRow("the .plf written") << QStringLiteral(".plf") << QStringLiteral("^Talk\\.plf\\.") << false;
    QTest::newRow("the former .plf deleted") << QStringLiteral("switch") << QStringLiteral("^Talk\\.plf$") << true;
}

void StoreInterruptionTest::killedAtAnyMoment()
{
    QFETCH(QString, moment);
    QFETCH(QString, pattern);
    QFETCH(bool, gone);
    StoreWhole();
    const QRegularExpression match(pattern);

    const std::unique_ptr<QProcess> make = StartMake();
    QVERIFY(make->waitForStarted());
    const QDeadlineTimer deadline(RunLimitMs);
    bool killed = false;
    while (!deadline.hasExpired()) {
        if (AnyMatches(Files(m_folder), match) != gone) {
            make->kill();
            killed = true;
            break;
        }
        if (make->waitForFinished(0) || make->state() == QProcess::NotRunning)
            break;
        QThread::usleep(200);
    }
    QVERIFY(make->waitForFinished(RunLimitMs));
    if (!killed)
        QWARN(qPrintable(QStringLiteral("the store ended before the moment %1 was seen").arg(moment)));

    // The killed store's temporaries are a problem of their own for kvpx check, and the only
    // one; a store of another name onto the stick takes them away.
    const QRegularExpression temporary(QStringLiteral("\\.[A-Za-z0-9]{6}$"));
    QStringList left;
    for (const QString& name : Files(m_folder)) {
        if (temporary.match(name).hasMatch())
            left.append(name);
    }
    if (QFile::exists(m_folder + QStringLiteral("/Talk.plf"))) {
        const KvpxRun check = RunKvpx({QStringLiteral("check"), QStringLiteral("--json"), m_folder});
        QCOMPARE(check.status, left.isEmpty() ? 0 : 1);
        QStringList reported;
        for (const QJsonValue& p : QJsonDocument::fromJson(check.out.toUtf8()).object().value(QStringLiteral("problems")).toArray()) {
            QCOMPARE(p[QStringLiteral("problem")].toString(), FormatMessageText(TextTable::BuiltIn()->Text(1119), {}));
            reported.append(p[QStringLiteral("file")].toString());
        }
        QCOMPARE(reported, left);
    }
    const KvpxRun other = RunKvpx({QStringLiteral("make"), QStringLiteral("--replace"), QStringLiteral("--name"),
                                   QStringLiteral("Other"), QStringLiteral("-o"), m_stick, m_inputs.first()});
    QVERIFY2(other.status == 0, qPrintable(other.err));
    for (const QString& name : Files(m_folder))
        QVERIFY2(!temporary.match(name).hasMatch(), qPrintable(name));
    NoBrokenPresentation();
    // The next store of the name takes away whatever else the killed one left, on the stick
    // and in the temporary folder.
    StoreWhole();
    QCOMPARE(QDir(QDir::tempPath()).entryList({QStringLiteral("kvpx-make-*")}, QDir::AllEntries), QStringList());
}

void StoreInterruptionTest::twoStoresOfOneName()
{
    StoreWhole();
    for (int round = 0; round < 2; ++round) {
        const std::unique_ptr<QProcess> first = StartMake();
        const std::unique_ptr<QProcess> second = StartMake();
        QVERIFY(first->waitForFinished(RunLimitMs));
        QVERIFY(second->waitForFinished(RunLimitMs));
        QCOMPARE(first->exitCode(), 0);
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(Files(m_folder), StoredNames(ImageCount));
        NoBrokenPresentation();
    }
}

KV_TEST_MAIN(StoreInterruptionTest, QGuiApplication)
#include "StoreInterruptionTest.moc"
