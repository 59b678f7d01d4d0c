#pragma once

// A tiny dependency-free test runner. A test is a function registered with
// TEST(name); CHECK and CHECK_EQ record failures and go on. main() runs every
// test (or those whose name contains argv[1]) and ends with "N passed, N failed".

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace ferrolyn::win32::test {

struct TestCase {
    const char* name;
    void (*run)();
};

std::vector<TestCase>& registry();
void recordFailure(const char* file, int line, const std::string& what);

struct Registrar {
    Registrar(const char* name, void (*run)()) { registry().push_back({name, run}); }
};

template <typename T>
std::string describe(const T& value)
{
    std::ostringstream out;
    if constexpr (requires { out << value; })
        out << value;
    else
        out << "<value>";
    return out.str();
}

std::string describe(const std::wstring& value);
std::string describe(const std::u16string& value);

} // namespace ferrolyn::win32::test

#define FERROLYN_CONCAT_INNER(a, b) a##b
#define FERROLYN_CONCAT(a, b) FERROLYN_CONCAT_INNER(a, b)

#define TEST(name)                                                                                     \
    static void name();                                                                                \
    static ::ferrolyn::win32::test::Registrar FERROLYN_CONCAT(registrar_, name)(#name, &name);         \
    static void name()

#define CHECK(condition)                                                                               \
    do {                                                                                               \
        if (!(condition))                                                                              \
            ::ferrolyn::win32::test::recordFailure(__FILE__, __LINE__, "CHECK(" #condition ")");       \
    } while (false)

#define CHECK_EQ(actual, expected)                                                                     \
    do {                                                                                               \
        const auto& ferrolynActual = (actual);                                                         \
        const auto& ferrolynExpected = (expected);                                                     \
        if (!(ferrolynActual == ferrolynExpected))                                                     \
            ::ferrolyn::win32::test::recordFailure(                                                    \
                __FILE__, __LINE__,                                                                    \
                std::string(#actual " == " #expected ": got ")                                         \
                    + ::ferrolyn::win32::test::describe(ferrolynActual) + ", expected "                \
                    + ::ferrolyn::win32::test::describe(ferrolynExpected));                            \
    } while (false)

// A row of a table: its sentence shows in a failure.
#define CHECK_ROW(row, condition)                                                                      \
    do {                                                                                               \
        if (!(condition))                                                                              \
            ::ferrolyn::win32::test::recordFailure(__FILE__, __LINE__,                                 \
                                                   std::string((row)) + ": CHECK(" #condition ")");    \
    } while (false)
