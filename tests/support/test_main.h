#pragma once

// Several test files share one program (one per test folder); each file
// registers its test instead of defining `main`. The program's `main`
// (test_main.cpp) takes the test's name as its first argument, removes it
// and runs only that test.
//
// FERROLYN_TEST_MAIN and FERROLYN_TEST_GUILESS_MAIN do what QTEST_MAIN and
// QTEST_GUILESS_MAIN do, in the file that uses them (the application type
// follows that file's Qt modules, and its own __FILE__ is the source path
// QFINDTESTDATA starts from). A file with a `main` of its own writes
// `FERROLYN_TEST_OWN_MAIN(int argc, char** argv) { ... }` instead.
//
// The build force-includes this header; it needs nothing else: the macros
// expand in the test file, after its <QTest>.

namespace ferrolyn::test {

using TestMainFunction = int (*)(int argc, char** argv);

// Registers `main` as the test of `sourceFile` in the group `group`: its name
// is "<group>_<stem>" for tst_<stem>.cpp (the name ctest knows it by).
bool registerTestMain(const char* group, const char* sourceFile, TestMainFunction main);

// The name of the test this process runs: the first argument that starts
// this program again for the same test.
const char* runningTestName();

} // namespace ferrolyn::test

#ifndef FERROLYN_TEST_GROUP
#define FERROLYN_TEST_GROUP ""
#endif

#define FERROLYN_TEST_CONCAT_(a, b) a##b
#define FERROLYN_TEST_CONCAT(a, b) FERROLYN_TEST_CONCAT_(a, b)

// Qt's QTEST_MAIN_WRAPPER, as a registered function instead of `main`.
#define FERROLYN_TEST_MAIN_WRAPPER_(id, TestObject, ...)                                                     \
    static int FERROLYN_TEST_CONCAT(ferrolynTestMain, id)(int argc, char* argv[])                         \
    {                                                                                                     \
        TESTLIB_SELFCOVERAGE_START(#TestObject)                                                           \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                \
        __VA_ARGS__                                                                                       \
        TestObject tc;                                                                                    \
        QTEST_SET_MAIN_SOURCE_PATH                                                                        \
        return QTest::qExec(&tc, argc, argv);                                                             \
    }                                                                                                     \
    [[maybe_unused]] static const bool FERROLYN_TEST_CONCAT(ferrolynTestRegistered, id) =                 \
        ::ferrolyn::test::registerTestMain(FERROLYN_TEST_GROUP, __FILE__,                                 \
                                           &FERROLYN_TEST_CONCAT(ferrolynTestMain, id));

#define FERROLYN_TEST_MAIN(TestObject) FERROLYN_TEST_MAIN_WRAPPER_(__COUNTER__, TestObject, QTEST_MAIN_SETUP())
#define FERROLYN_TEST_GUILESS_MAIN(TestObject)                                                             \
    FERROLYN_TEST_MAIN_WRAPPER_(__COUNTER__, TestObject, QTEST_QAPP_SETUP(QCoreApplication))

// Followed by the parameter list and body of a `main`.
#define FERROLYN_TEST_OWN_MAIN_(id)                                                                        \
    static int FERROLYN_TEST_CONCAT(ferrolynTestMain, id)(int, char**);                                   \
    [[maybe_unused]] static const bool FERROLYN_TEST_CONCAT(ferrolynTestRegistered, id) =                 \
        ::ferrolyn::test::registerTestMain(FERROLYN_TEST_GROUP, __FILE__,                                 \
                                           &FERROLYN_TEST_CONCAT(ferrolynTestMain, id));                  \
    static int FERROLYN_TEST_CONCAT(ferrolynTestMain, id)
#define FERROLYN_TEST_OWN_MAIN FERROLYN_TEST_OWN_MAIN_(__COUNTER__)
