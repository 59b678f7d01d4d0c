#pragma once

// A shared_ptr to an object the test owns on its stack: for APIs that take
// shared ownership of a fake or a spy.

#include <memory>

namespace ferrolyn::test {

template <typename T>
std::shared_ptr<T> unowned(T& value)
{
    return std::shared_ptr<T>(&value, [](T*) {});
}

} // namespace ferrolyn::test
