#pragma once

// The result of the steel description parser: shape, dimensions, length, grade.

#include <QHashFunctions>
#include <QString>

#include <optional>
#include <variant>

namespace ferrolyn {

// A length in inches that keeps whether it was made as an integer or a real
// number: the two print differently ("240" and "240.0").
struct SteelLengthNumber {
    double value = 0;
    bool isInteger = false;

    static SteelLengthNumber integer(qint64 v) { return {static_cast<double>(v), true}; }
    static SteelLengthNumber real(double v) { return {v, false}; }

    QString text() const;
    // Numerically equal, integer or real alike.
    friend bool operator==(const SteelLengthNumber& a, const SteelLengthNumber& b) { return a.value == b.value; }
};

// A length that is a word ("SRL", "DRL").
struct SteelLengthSentinel {
    QString value;
    friend bool operator==(const SteelLengthSentinel& a, const SteelLengthSentinel& b) = default;
};

size_t qHash(const SteelLengthNumber& n, size_t seed = 0) noexcept;
size_t qHash(const SteelLengthSentinel& s, size_t seed = 0) noexcept;

// Either kind of parsed length.
class SteelLength {
public:
    SteelLength(SteelLengthNumber n) : m_value(n) {}
    SteelLength(SteelLengthSentinel s) : m_value(std::move(s)) {}

    bool isNumber() const { return std::holds_alternative<SteelLengthNumber>(m_value); }
    bool isSentinel() const { return !isNumber(); }
    const SteelLengthNumber& number() const { return std::get<SteelLengthNumber>(m_value); }
    const SteelLengthSentinel& sentinel() const { return std::get<SteelLengthSentinel>(m_value); }

    // A sentinel's word, or the number's text form.
    QString text() const { return isNumber() ? number().text() : sentinel().value; }

    friend bool operator==(const SteelLength& a, const SteelLength& b) = default;

private:
    std::variant<SteelLengthNumber, SteelLengthSentinel> m_value;
};

size_t qHash(const SteelLength& l, size_t seed = 0) noexcept;

// An absent length gives none.
inline std::optional<QString> lengthText(const std::optional<SteelLength>& l)
{
    if (!l)
        return std::nullopt;
    return l->text();
}

struct ParsedSteel {
    std::optional<QString> shape;
    std::optional<QString> dims;
    std::optional<SteelLength> length;
    std::optional<QString> grade;

    ParsedSteel copyWith(std::optional<SteelLength> newLength) const
    {
        ParsedSteel p = *this;
        p.length = std::move(newLength);
        return p;
    }

    bool isEmpty() const { return !shape && !dims && !length && !grade; }

    // "ParsedSteel(shape: …, dims: …, length: …, grade: …)", absent fields as "null".
    QString toString() const;

    friend bool operator==(const ParsedSteel& a, const ParsedSteel& b) = default;
};

} // namespace ferrolyn
