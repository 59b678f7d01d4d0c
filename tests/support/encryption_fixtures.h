#pragma once

// Shared fixtures of the encryption tests.

#include "core/encryption/secure_random.h"

#include <QFile>
#include <QList>
#include <QStringList>
#include <QtGlobal>

#include <cstdint>
#include <deque>
#include <span>

namespace ferrolyn::test {

// The bytes of tests/data/encryption/<name>; stops the test run when it is missing.
inline QByteArray readEncryptionFixture(const QString& name)
{
    QFile file(QStringLiteral(FERROLYN_TEST_DATA_DIR "/encryption/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// Rows of a tab-separated fixture, without its "#" header.
inline QList<QStringList> readEncryptionTable(const QString& name)
{
    QList<QStringList> rows;
    const QStringList lines =
        QString::fromUtf8(readEncryptionFixture(name)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        if (!line.startsWith(QLatin1Char('#')))
            rows << line.split(QLatin1Char('\t'));
    }
    return rows;
}

// Hands out fixed bytes, so that a "random" IV or nonce is known in advance.
class FixedRandom final : public SecureRandom {
public:
    explicit FixedRandom(const QByteArray& bytes) : m_bytes(bytes.cbegin(), bytes.cend()) {}
    void fill(std::span<std::uint8_t> out) override
    {
        for (auto& b : out) {
            if (m_bytes.empty())
                qFatal("FixedRandom ran out of bytes");
            b = static_cast<std::uint8_t>(m_bytes.front());
            m_bytes.pop_front();
        }
    }
    bool drained() const { return m_bytes.empty(); }

private:
    std::deque<char> m_bytes;
};

} // namespace ferrolyn::test
