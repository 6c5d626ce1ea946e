/*
 * Passes files to a shown window through DropWhenFree() and checks what arrives in the session's
 * document, its state, the title and the messages. A separate test checks how CommandLineFiles()
 * turns arguments into absolute paths, without using the window. init() sets up a new working
 * folder, session and window for each test and row, and cleanup() takes them down in reverse
 * order. Files may be taken after DropWhenFree() has returned, so the tests wait for the
 * document's count before they look at the rest.
 */
#include "ImageFixtures.h"
#include "TestEnvironment.h"
#include "TestMessageSink.h"
#include "TestPdf.h"
#include "app/MessageFormat.h"
#include "session/Session.h"
#include "app/TextTable.h"
#include "app/WorkingFolder.h"
#include "document/Presentation.h"
#include "document/PresentationFile.h"
#include "ui/CommandLineFiles.h"
#include "ui/FilesFromOutside.h"
#include "ui/MainDialog.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// Files named on the desktop program's command line, or handed over by a later copy, reach the
// window as a drop would: a stored presentation is opened, a deck converted, images added.
class FilesFromOutsideTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void commandLine_data();
    void commandLine();
    void eachKindAsADrop_data();
    void eachKindAsADrop();
    void missingFileIsNamed();
    void waitsForTheWindowToBeFree();

private:
    QTemporaryDir m_dir;
    // Set by CreateWorkingFolderIn() in init() and removed again in cleanup(), so it differs from
    // m_dir, which lasts for the whole run.
    QString m_workingFolder;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<MainDialog> m_window;
};

namespace {

// Creates the parent folders as needed and returns the path, so a call can stand directly in a
// list of files; if writing fails, the result is an empty string.
QString Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    return ImageFixtures::WriteFile(path, bytes) ? path : QString();
}

} // namespace

void FilesFromOutsideTest::initTestCase()
{
    // Each test creates its folders and files below this one, so nothing is worth running without
    // it.
    QVERIFY(m_dir.isValid());
}

void FilesFromOutsideTest::init()
{
    QVERIFY(CreateWorkingFolderIn(Messenger(), m_dir.path(), m_dir.filePath(QStringLiteral("fallback")), &m_workingFolder));
    m_session = std::make_unique<Session>();
    m_session->SetWorkingFolder(m_workingFolder);
    // A PDF deck is converted without the office.
    m_session->PowerPointAvailable = true;
    m_window = std::make_unique<MainDialog>(*m_session);
    m_window->show();
}

void FilesFromOutsideTest::cleanup()
{
    // The window was built on the session, and the session uses the working folder, so they go in
    // this order.
    m_window.reset();
    m_session.reset();
    RemoveWorkingFolder(m_workingFolder);
}

void FilesFromOutsideTest::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("files");
    const QString program = QStringLiteral("korvantaplex");
    // The first argument is the program itself and never counts as a file.
    QTest::newRow("none") << QStringList{program} << QStringList{};
    // The current folder is /home/u/shows, so "../photos/a.jpg" becomes /home/u/photos/a.jpg, with
    // the ".." resolved.
    QTest::newRow("relative to the current folder")
        << QStringList{program, QStringLiteral("Talk.plf"), QStringLiteral("../photos/a.jpg")}
        << QStringList{QStringLiteral("/home/u/shows/Talk.plf"), QStringLiteral("/home/u/photos/a.jpg")};
    // The URL's %E5%86%99 is the UTF-8 form of one character and is decoded, while the plain path
    // keeps its space as it is.
    QTest::newRow("absolute and as a URL")
        << QStringList{program, QStringLiteral("/media/STICK/b c.jpg"), QStringLiteral("file:///media/STICK/%E5%86%99.jpg")}
        << QStringList{QStringLiteral("/media/STICK/b c.jpg"), QStringLiteral("/media/STICK/写.jpg")};
    // With no slash after "file:" this is an ordinary file name, taken relative to the current
    // folder.
    QTest::newRow("a name that only looks like a URL")
        << QStringList{program, QStringLiteral("file:notes.jpg")} << QStringList{QStringLiteral("/home/u/shows/file:notes.jpg")};
}

void FilesFromOutsideTest::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, files);
    // The current folder is passed in, so the result does not depend on where the test runs.
    QCOMPARE(CommandLineFiles(arguments, QStringLiteral("/home/u/shows")), files);
}

void FilesFromOutsideTest::eachKindAsADrop_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("images");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("title");   // what the window's title names
    QTest::addColumn<QList<int>>("messages");
    QTest::newRow("a stored presentation opens") << QStringLiteral("plf") << 2 << int(AppState::Saved)
                                                 << QStringLiteral("Talk.plf") << QList<int>{};
    // The test deck's slides are plain colours: no blank pages, nothing to warn about.
    QTest::newRow("a deck converts") << QStringLiteral("deck") << 3 << int(AppState::Unsaved) << QStringLiteral("deck.plf")
                                     << QList<int>{};
    QTest::newRow("images are added") << QStringLiteral("images") << 2 << int(AppState::Unsaved)
                                      << TextTable::BuiltIn()->Text(176) + QStringLiteral(".plf") << QList<int>{};
}

void FilesFromOutsideTest::eachKindAsADrop()
{
    QFETCH(QString, kind);
    QFETCH(int, images);
    QFETCH(int, state);
    QFETCH(QString, title);
    QFETCH(QList<int>, messages);
    QStringList files;
    // The presentation is stored in a folder outside the working folder, as on a stick, and then
    // handed over by its .plf file alone.
    if (kind == QLatin1String("plf")) {
        const QString folder = m_dir.filePath(QStringLiteral("stick/Talk"));
        QVERIFY(QDir().mkpath(folder));
        Presentation stored;
        ImageFixtures::FillPresentation(stored, folder, 2);
        QVERIFY(WritePresentationFile(stored, folder, QStringLiteral("Talk"), Messenger()));
        files << folder + QStringLiteral("/Talk.plf");
    } else if (kind == QLatin1String("deck")) {
        // Three pages, one of them upright, become the three images that the row expects.
        files << Write(m_dir.filePath(QStringLiteral("deck.pdf")), MakeTestPdf({{720, 540}, {720, 540}, {540, 720}}, "Impress"));
    } else {
        files << Write(m_dir.filePath(QStringLiteral("photos/b.jpg")), ImageFixtures::JpegBytes(QSize(320, 240), Qt::blue))
              << Write(m_dir.filePath(QStringLiteral("photos/a.jpg")), ImageFixtures::JpegBytes(QSize(240, 320), Qt::red));
    }
    TestMessageSink sink(*m_session);
    DropWhenFree(m_window->DropTarget(), files, sink.Messages());
    // The count is waited for; the state, title and messages are compared only after it is
    // reached.
    QTRY_COMPARE(m_session->Document().Count(), images);
    QCOMPARE(int(m_session->State()), state);
    QVERIFY2(m_window->windowTitle().contains(title), qPrintable(m_window->windowTitle()));
    QCOMPARE(sink.numbers(), messages);
}

void FilesFromOutsideTest::missingFileIsNamed()
{
    TestMessageSink sink(*m_session);
    const QString gone = m_dir.filePath(QStringLiteral("gone.jpg"));
    const QString photo = Write(m_dir.filePath(QStringLiteral("here.jpg")), ImageFixtures::JpegBytes(QSize(320, 240), Qt::blue));
    DropWhenFree(m_window->DropTarget(), {gone, photo}, sink.Messages());
    // Checked without waiting: the message about the missing file must be there when
    // DropWhenFree() returns, and only one, with the full path in it.
    QCOMPARE(sink.shown().size(), 1);
    QCOMPARE(sink.shown().first().text, FormatMessageText(TextTable::BuiltIn()->Text(1118), {gone}));
    // The file that is there is taken all the same.
    QTRY_COMPARE(m_session->Document().Count(), 1);
}

void FilesFromOutsideTest::waitsForTheWindowToBeFree()
{
    const QString photo = Write(m_dir.filePath(QStringLiteral("later.jpg")), ImageFixtures::JpegBytes(QSize(320, 240), Qt::green));
    // A question stands in front of the window: the files wait until it is answered.
    QDialog question(m_window.get());
    question.setModal(true);
    question.show();
    // The dialog has to be the active modal widget before the files are handed over, or the window
    // could still count as free.
    QTRY_COMPARE(QApplication::activeModalWidget(), &question);
    DropWhenFree(m_window->DropTarget(), {photo}, Messenger());
    // Nothing may have been added at this point; the image is expected only once the dialog has
    // been accepted.
    QCOMPARE(m_session->Document().Count(), 0);
    question.accept();
    QTRY_COMPARE(m_session->Document().Count(), 1);
}

KV_TEST_MAIN(FilesFromOutsideTest, QApplication)
#include "FilesFromOutsideTest.moc"
