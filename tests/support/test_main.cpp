// The `main` of every test program: runs the one registered test named by
// the first argument, with that argument removed.

#include "support/test_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ferrolyn::test {

namespace {

struct Registry {
    std::map<std::string, TestMainFunction> tests;
    std::vector<std::string> duplicates;
    std::string running;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

// "tst_<stem>.cpp" -> "<stem>", from a path with either separator.
std::string stemOf(const char* sourceFile)
{
    std::string name = sourceFile;
    const auto slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const auto dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    if (name.rfind("tst_", 0) == 0)
        name.erase(0, 4);
    return name;
}

void listTests(std::FILE* out)
{
    for (const auto& [name, main] : registry().tests)
        std::fprintf(out, "  %s\n", name.c_str());
}

} // namespace

bool registerTestMain(const char* group, const char* sourceFile, TestMainFunction main)
{
    std::string name = stemOf(sourceFile);
    if (group && *group)
        name = std::string(group) + '_' + name;
    if (!registry().tests.emplace(name, main).second)
        registry().duplicates.push_back(name);
    return true;
}

const char* runningTestName()
{
    return registry().running.c_str();
}

} // namespace ferrolyn::test

int main(int argc, char** argv)
{
    using namespace ferrolyn::test;
    const char* program = argc > 0 ? argv[0] : "test";
    if (!registry().duplicates.empty()) {
        for (const std::string& name : registry().duplicates)
            std::fprintf(stderr, "%s: the test %s is registered twice\n", program, name.c_str());
        return 2;
    }
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: %s TEST [Qt Test options]\nthe tests in this program:\n", program);
        listTests(stderr);
        return 2;
    }
    const auto found = registry().tests.find(argv[1]);
    if (found == registry().tests.end()) {
        std::fprintf(stderr, "%s: no test named %s in this program; it has:\n", program, argv[1]);
        listTests(stderr);
        return 2;
    }
    registry().running = found->first;
    // Every run starts from empty data, settings and cache folders of its own:
    // nothing a crashed or parallel run of the same test left there is read
    // back. A program the test starts again inherits the parent's folders.
    std::unique_ptr<QTemporaryDir> folders;
    if (qEnvironmentVariableIsEmpty("FERROLYN_TEST_HOME")) {
        folders = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tst_")
                                                  + QString::fromStdString(found->first) + QStringLiteral("-XXXXXX"));
        if (!folders->isValid()) {
            std::fprintf(stderr, "%s: no folder for the test's data: %s\n", program,
                         qPrintable(folders->errorString()));
            return 2;
        }
        const QByteArray root = QFile::encodeName(folders->path());
        qputenv("FERROLYN_TEST_HOME", root);
        qputenv("XDG_DATA_HOME", root + "/data");
        qputenv("XDG_CONFIG_HOME", root + "/config");
        qputenv("XDG_CACHE_HOME", root + "/cache");
    }
    // The name a program of its own would have had: it names the test's
    // data and settings folders, so tests run side by side never share them.
    QCoreApplication::setApplicationName(QString::fromStdString("tst_" + found->first));
    // argv[0] stays the program; the rest is the test's own command line.
    std::vector<char*> arguments;
    arguments.push_back(argv[0]);
    for (int i = 2; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    return found->second(argc - 1, arguments.data());
}
