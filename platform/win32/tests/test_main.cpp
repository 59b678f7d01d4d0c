#include "child_modes.h"
#include "test_runner.h"

#include "ferrolyn_win32/runner_startup.h"

#include <cstdio>
#include <cstring>

namespace ferrolyn::win32::test {

namespace {

int g_failuresInTest = 0;

} // namespace

std::vector<TestCase>& registry()
{
    static std::vector<TestCase> tests;
    return tests;
}

void recordFailure(const char* file, int line, const std::string& what)
{
    ++g_failuresInTest;
    std::printf("  %s:%d: %s\n", file, line, what.c_str());
}

std::string describe(const std::wstring& value)
{
    return "\"" + Utf8FromWide(value.c_str()) + "\"";
}

std::string describe(const std::u16string& value)
{
    return "\"" + Utf8FromUtf16(value) + "\"";
}

} // namespace ferrolyn::win32::test

int main(int argc, char** argv)
{
    using namespace ferrolyn::win32::test;
    if (const int childResult = RunChildMode(); childResult >= 0)
        return childResult;

    const char* filter = argc > 1 ? argv[1] : nullptr;
    int passed = 0;
    int failed = 0;
    for (const TestCase& test : registry()) {
        if (filter && !std::strstr(test.name, filter))
            continue;
        g_failuresInTest = 0;
        test.run();
        if (g_failuresInTest == 0) {
            ++passed;
            std::printf("PASS %s\n", test.name);
        } else {
            ++failed;
            std::printf("FAIL %s\n", test.name);
        }
        std::fflush(stdout);
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
