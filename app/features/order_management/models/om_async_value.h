#pragma once

// The load state that the order-management holders publish: loading, data or
// error, with the failure's text.

#include <QString>

namespace ferrolyn {

enum class OmLoadStatus { loading, data, error };

template <typename T>
struct OmAsyncValue {
    OmLoadStatus status = OmLoadStatus::loading;
    T value{};
    QString error; // the failure's message while status is error

    bool isLoading() const { return status == OmLoadStatus::loading; }
    bool hasData() const { return status == OmLoadStatus::data; }
    bool hasError() const { return status == OmLoadStatus::error; }

    static OmAsyncValue loading() { return {}; }
    static OmAsyncValue data(T v) { return {OmLoadStatus::data, std::move(v), QString()}; }
    static OmAsyncValue failed(QString message) { return {OmLoadStatus::error, T{}, std::move(message)}; }

    bool operator==(const OmAsyncValue&) const = default;
};

} // namespace ferrolyn
