#pragma once

// Catching the failure a test expects, as a value it can look at.

#include <exception>
#include <stdexcept>

namespace ferrolyn::test {

// The E that `run()` throws; std::runtime_error when it throws nothing.
// Anything else it throws passes on.
template <typename E, typename F>
E expectThrown(F&& run)
{
    try {
        run();
    } catch (const E& failure) {
        return failure;
    }
    throw std::runtime_error("expected a failure");
}

// The E held by `error`; std::runtime_error when it holds nothing.
// Anything else it holds passes on.
template <typename E>
E thrownAs(const std::exception_ptr& error)
{
    if (!error)
        throw std::runtime_error("expected a failure");
    try {
        std::rethrow_exception(error);
    } catch (const E& failure) {
        return failure;
    }
}

} // namespace ferrolyn::test
