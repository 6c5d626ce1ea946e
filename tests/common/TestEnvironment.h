#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Gives a test process a home of its own before Qt reads any location: HOME, the XDG folders
// and TMPDIR all point into one temporary folder that is removed when the test ends, so no
// test touches the user's settings, documents or working folder, and tests can run side by side.
class TestEnvironment {
public:
    TestEnvironment();
    QString home() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

QString FixturePath(const QString& name);
// The tests' build folder (kept between runs) and Qt's resource compiler. They stay out of the
// tests' compile lines so that clones side by side share compiled tests.
QString TestBinaryDir();
QString RccExecutable();
// The source tree, and the build's folder that holds the English pack as en/LangRC_trial.rcc
// (as a program's folder does).
QString SourceDir();
QString LanguagePackFolder();
// The built kvpx, for tests that need it as a process of its own.
QString KvpxExecutable();
// The built desktop program; empty where it is not built.
QString DesktopExecutable();

// A test class's main(). Several test classes can share one program (tests/CMakeLists.txt puts
// them in batches); the program then runs the one its first argument names, with the arguments
// after it, as if it were that test's own program.
using TestEntry = int (*)(int argc, char* argv[]);
struct TestEntryRegistration {
    TestEntryRegistration(const char* testClass, TestEntry entry);
};
// What starts this test class again in its program, as a process of its own: put these first.
QStringList TestProgramArguments();

// KV_TEST_ENTRY(TestClass) { ... return QTest::qExec(...); } is the test's main() body.
#define KV_TEST_ENTRY(TestClass)                                                         \
    static int Run##TestClass(int argc, char* argv[]);                                   \
    static const TestEntryRegistration kvRegister##TestClass(#TestClass, Run##TestClass); \
    static int Run##TestClass(int argc, char* argv[])

// Declares main() for a QtTest class, with the private environment above.
// AppType is QCoreApplication, QGuiApplication or QApplication.
#define KV_TEST_MAIN(TestClass, AppType)                                \
    KV_TEST_ENTRY(TestClass)                                            \
    {                                                                   \
        TestEnvironment environment;                                    \
        AppType app(argc, argv);                                        \
        app.setAttribute(Qt::AA_Use96Dpi, true);                        \
        TestClass test;                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                      \
        return QTest::qExec(&test, argc, argv);                         \
    }
