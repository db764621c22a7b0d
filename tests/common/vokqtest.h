#pragma once
// Test classes of one area share one executable: each file registers its
// class under the file's name, and the shared main runs the one named first
// on the command line ("tst_framework tst_skin -v2" runs tst_skin.cpp's
// class with the usual Qt Test options). ctest runs every class as a test of
// its own.
//
//   VOK_TEST_MAIN(Class)          in place of QTEST_MAIN (a QApplication)
//   VOK_TEST_GUILESS_MAIN(Class)  in place of QTEST_GUILESS_MAIN
//   VOK_TEST_ENTRY(function)      a main of the file's own, int(int, char**)
//
// The files of one executable are compiled together, so each keeps its code
// in a namespace named after the file (tst_engine.cpp: namespace tst_engine)
// and its moc include after that namespace closes.

#include <QString>
#include <QStringList>
#include <QTest>

namespace vok::test {

using Entry = int (*)(int argc, char** argv);

struct Registrar
{
    Registrar(const char* sourceFile, Entry entry);
};

// The arguments that start this same test in a child process of the
// executable (applicationFilePath()): the test's name, then args.
QStringList childArguments(const QStringList& args);

// A test split into parts (vok_add_qtest(... PARTS a b c)) is run by ctest
// once per part, each in a process and home of its own: the part this run
// is to run, empty when the whole test runs (started by hand).
QString testPart();
// Every part ctest runs the test in, empty when it runs whole.
QStringList testParts();

// Runs check once the test class has finished; a non-zero result fails the
// run. For what a test leaves behind that no test function read (an
// unanswered window, say).
void atTestEnd(int (*check)());

} // namespace vok::test

#define VOK_TEST_CAT_(a, b) a##b
#define VOK_TEST_CAT(a, b) VOK_TEST_CAT_(a, b)

#define VOK_TEST_ENTRY(function)                                                                   \
    namespace {                                                                                    \
    const ::vok::test::Registrar VOK_TEST_CAT(vokTestRegistrar_, __LINE__)(__FILE__, &function);   \
    }

#define VOK_TEST_MAIN_WITH_(TestObject, ...)                                                       \
    namespace {                                                                                    \
    int vokTestEntry_##TestObject(int argc, char* argv[])                                          \
    {                                                                                              \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                         \
        __VA_ARGS__                                                                                \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }                                                                                              \
    const ::vok::test::Registrar vokTestRegistrar_##TestObject(__FILE__, &vokTestEntry_##TestObject); \
    }

#define VOK_TEST_MAIN(TestObject) VOK_TEST_MAIN_WITH_(TestObject, QTEST_MAIN_SETUP())
#define VOK_TEST_GUILESS_MAIN(TestObject)                                                          \
    VOK_TEST_MAIN_WITH_(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
