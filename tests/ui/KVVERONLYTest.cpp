/*
 * Builds the version dialog with chosen version strings and checks its texts, cursors, mouse
 * reactions and layout on the real widgets. Addresses leave the dialog through a function passed
 * to its constructor, so a test can record them or report that opening failed; messages leave
 * through a Messenger. The layout test runs twice, the second time with a text table written to a
 * temporary folder. The record of opened addresses belongs to the test object and outlives a
 * single test, so it has to be cleared before it is checked.
 */
#include "TestEnvironment.h"
#include "TestMessageSink.h"
#include "app/TextTable.h"
#include "ui/KVVERONLY.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class KVVERONLYTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void versionLine_data();
    void versionLine();
    void texts();
    void handCursorOnlyOverTheName();
    void clickOnTheNameOpensTheAddress();
    void withoutABrowserTheAddressIsShown();
    void linesAreWholeAndInsideThePicture_data();
    void linesAreWholeAndInsideThePicture();

private:
    QList<QUrl> m_opened;
    // Returning true reports the address as opened; withoutABrowserTheAddressIsShown passes its
    // own function to report the opposite. The lambda holds this, not a copy of the list, so what
    // a dialog opened can be read afterwards.
    UrlOpener Opener()
    {
        return [this](const QUrl& url) {
            m_opened.append(url);
            return true;
        };
    }
};

void KVVERONLYTest::versionLine_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("pack");
    QTest::addColumn<QString>("line");
    // Without a pack version the whole bracketed part goes, including the space before it.
    QTest::newRow("no pack") << "1.0.0.0" << "" << "Korvantaplex trial Ver.1.0.0.0";
    QTest::newRow("with a pack") << "1.2.3.4" << "2.0.10.7" << "Korvantaplex trial Ver.1.2.3.4 (Lib 2.0.10.7)";
    QTest::newRow("no program version") << "" << "" << "Korvantaplex trial Ver.";
}

void KVVERONLYTest::versionLine()
{
    QFETCH(QString, program);
    QFETCH(QString, pack);
    QFETCH(QString, line);
    KVVERONLY dialog(program, pack, Messenger(), Opener());
    QCOMPARE(dialog.VersionLabel()->text(), line);
}

void KVVERONLYTest::texts()
{
    KVVERONLY dialog(QStringLiteral("1.0.0.0"), QString(), Messenger(), Opener());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("バージョン情報"));
    QCOMPARE(dialog.OkButton()->text(), QStringLiteral("OK"));
    QCOMPARE(dialog.CopyrightLabel()->text() + dialog.MakerLabel()->text(), QStringLiteral("Copyright (C) 2026 株式会社TAVRO"));
    QVERIFY(dialog.MakerLabel()->font().underline());
    QCOMPARE(dialog.MakerLabel()->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QVERIFY(!dialog.CopyrightLabel()->font().underline());
    QVERIFY(dialog.CreditLabel(0)->text().contains(QStringLiteral("Independent JPEG Group")));
    QVERIFY(!dialog.CreditLabel(1)->text().isEmpty());
}

void KVVERONLYTest::handCursorOnlyOverTheName()
{
    KVVERONLY dialog(QStringLiteral("1.0.0.0"), QString(), Messenger(), Opener());
    // QWidget::cursor() falls back to the parent's cursor, so the shape alone would not show that
    // the label has a cursor of its own.
    QVERIFY(dialog.MakerLabel()->testAttribute(Qt::WA_SetCursor));
    QCOMPARE(dialog.MakerLabel()->cursor().shape(), Qt::PointingHandCursor);
    // By the same fallback, a hand set on the dialog instead of the label would turn up on these
    // widgets too.
    for (QWidget* other : {static_cast<QWidget*>(&dialog), static_cast<QWidget*>(dialog.CopyrightLabel()),
                           static_cast<QWidget*>(dialog.VersionLabel()), static_cast<QWidget*>(dialog.Picture()),
                           static_cast<QWidget*>(dialog.CreditLabel(0))}) {
        QVERIFY2(other->cursor().shape() != Qt::PointingHandCursor, qPrintable(other->objectName()));
    }
    // The name's hand stops at its own edges: the copyright text beside it does not widen it.
    QCOMPARE(dialog.MakerLabel()->width(), dialog.MakerLabel()->sizeHint().width());
}

void KVVERONLYTest::withoutABrowserTheAddressIsShown()
{
    TestMessageSink sink;
    KVVERONLY dialog(QStringLiteral("1.0.0.0"), QString(), sink.Messages(), [](const QUrl&) { return false; });
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(dialog.MakerLabel(), Qt::LeftButton);
    QCOMPARE(sink.shown().size(), 1);
    // Entry 119 is also what the click test compares with the opened URL, so the user reads the
    // very address that could not be opened.
    QVERIFY2(sink.shown().first().text.contains(TextTable::BuiltIn()->Text(119)), qPrintable(sink.shown().first().text));
}

void KVVERONLYTest::clickOnTheNameOpensTheAddress()
{
    m_opened.clear();
    KVVERONLY dialog(QStringLiteral("1.0.0.0"), QString(), Messenger(), Opener());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    for (QWidget* other : {static_cast<QWidget*>(dialog.CopyrightLabel()), static_cast<QWidget*>(dialog.Picture()),
                           static_cast<QWidget*>(dialog.VersionLabel()), static_cast<QWidget*>(dialog.CreditLabel(1))}) {
        QTest::mouseClick(other, Qt::LeftButton);
    }
    QTest::mouseClick(&dialog, Qt::LeftButton, {}, QPoint(3, 3));
    QVERIFY(m_opened.isEmpty());
    QTest::mouseClick(dialog.MakerLabel(), Qt::RightButton);
    QVERIFY(m_opened.isEmpty());

    QTest::mouseClick(dialog.MakerLabel(), Qt::LeftButton);
    QCOMPARE(m_opened, QList<QUrl>{QUrl(TextTable::BuiltIn()->Text(119))});
    QVERIFY(m_opened.first().isValid());
    // QDialog::Rejected is 0 as well, so the result alone would not tell an open dialog from a
    // dismissed one; the visibility check does.
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), 0);
}

void KVVERONLYTest::linesAreWholeAndInsideThePicture_data()
{
    QTest::addColumn<QString>("credit");
    QTest::newRow("built-in") << QString();
    QTest::newRow("a long credit line")
        << QStringLiteral("本ソフトウェアの一部は、Independent JPEG Group のソフトウェアおよびその他多くの成果を基にしています。");
}

// Each line is shown at its full width, inside the picture, and no two lines overlap.
void KVVERONLYTest::linesAreWholeAndInsideThePicture()
{
    QFETCH(QString, credit);
    QTemporaryDir pack;
    if (!credit.isEmpty()) {
        QFile builtIn(TextTable::BuiltIn()->ResourcePath(QStringLiteral("strings.tsv")));
        QVERIFY(builtIn.open(QIODevice::ReadOnly));
        QFile file(QDir(pack.path()).filePath(QStringLiteral("strings.tsv")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The whole built-in table is copied so that the other texts stay in place, and the line
        // for 1082 follows it. The leading newline keeps that line separate even if the table does
        // not end with one.
        file.write(builtIn.readAll() + "\n1082\t" + credit.toUtf8() + "\n");
        // Closing writes out the buffered bytes before ReadFrom opens the same file.
        file.close();
    }
    {
        const Messenger messages = Messenger().Speaking(credit.isEmpty() ? nullptr : TextTable::ReadFrom(pack.path()));
        // A pack version is given so that the version line is measured in its longer form.
        KVVERONLY dialog(QStringLiteral("1.0.0.0"), QStringLiteral("1.0.0.0"), messages, Opener());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QRect picture = dialog.Picture()->geometry();
        QList<QLabel*> lines{dialog.VersionLabel(), dialog.CopyrightLabel(), dialog.MakerLabel(),
                             dialog.CreditLabel(0), dialog.CreditLabel(1)};
        for (QLabel* line : lines) {
            QVERIFY2(line->width() >= line->sizeHint().width(), qPrintable(line->text()));
            QVERIFY2(line->height() >= line->fontMetrics().height(), qPrintable(line->text()));
            QVERIFY2(picture.contains(line->geometry()), qPrintable(line->text()));
        }
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // Starting j after i compares each pair once and no label with itself: five labels
            // give ten pairs.
            for (qsizetype j = i + 1; j < lines.size(); ++j)
                QVERIFY2(!lines[i]->geometry().intersects(lines[j]->geometry()), qPrintable(lines[j]->text()));
        }
        QVERIFY(dialog.rect().contains(dialog.OkButton()->geometry()));
        QVERIFY(dialog.OkButton()->geometry().top() > picture.bottom());
        QCOMPARE(dialog.OkButton()->geometry().right(), picture.right());
        // Every line starts at one left edge.
        for (QLabel* line : {dialog.VersionLabel(), dialog.CreditLabel(0), dialog.CreditLabel(1)})
            QCOMPARE(line->x(), dialog.CopyrightLabel()->x());
    }
}

// The Q_OBJECT class is declared in a .cpp, so its moc file has to be included here; without it
// the class would not link.
KV_TEST_MAIN(KVVERONLYTest, QApplication)
#include "KVVERONLYTest.moc"
