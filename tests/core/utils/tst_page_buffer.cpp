// Large-buffer memory: blocks on either side of the mapping threshold are
// whole and writable to their last byte, mapped ones start on a huge page,
// containers keep their contents while growing across the threshold, and a
// buffer's ownership moves without a double release.

#include "core/utils/page_buffer.h"

#include <QtTest>

#include <cstdint>
#include <string>
#include <vector>

using namespace ferrolyn;

class TestPageBuffer : public QObject {
    Q_OBJECT

private slots:
    void blocksAreWholeAndWritable_data()
    {
        QTest::addColumn<qulonglong>("bytes");
        const std::size_t threshold = page_memory::kMapThreshold;
        QTest::newRow("one byte") << qulonglong(1);
        QTest::newRow("just below the threshold") << qulonglong(threshold - 1);
        QTest::newRow("at the threshold") << qulonglong(threshold);
        QTest::newRow("not a whole number of huge pages") << qulonglong(threshold + page_memory::kHugePage / 2 + 3);
    }

    void blocksAreWholeAndWritable()
    {
        QFETCH(qulonglong, bytes);
        auto* block = static_cast<unsigned char*>(page_memory::allocate(bytes));
        QVERIFY(block);
        // Every page written, and read back: a mapping cut short faults here.
        block[bytes - 1] = 0xa5;
        QCOMPARE(block[bytes - 1], 0xa5);
        for (std::size_t i = 0; i < bytes; i += 4096)
            block[i] = static_cast<unsigned char>(i / 4096);
        for (std::size_t i = 0; i < bytes; i += 4096)
            QCOMPARE(block[i], static_cast<unsigned char>(i / 4096));
        if (page_memory::mapped(bytes))
            QCOMPARE(reinterpret_cast<std::uintptr_t>(block) % page_memory::kHugePage, std::uintptr_t(0));
        page_memory::release(block, bytes);
    }

    // A vector grows by copying from an ordinary block into a mapped one,
    // and a string by appending across it; nothing is lost on the way.
    void containersGrowAcrossTheThreshold()
    {
        std::vector<std::uint64_t, PageAllocator<std::uint64_t>> numbers;
        const std::size_t count = page_memory::kMapThreshold / sizeof(std::uint64_t) * 2 + 17;
        for (std::size_t i = 0; i < count; ++i)
            numbers.push_back(i * 2654435761u);
        QVERIFY(page_memory::mapped(numbers.capacity() * sizeof(std::uint64_t)));
        for (std::size_t i = 0; i < count; ++i) {
            if (numbers[i] != i * 2654435761u)
                QFAIL(qPrintable(QStringLiteral("value %1 changed while growing").arg(i)));
        }
        const auto copy = numbers;
        QVERIFY(copy == numbers);

        std::basic_string<char, std::char_traits<char>, PageAllocator<char>> text;
        const std::string piece = "PLATE 1/4 X 48 X 96;";
        while (text.size() < page_memory::kMapThreshold * 2)
            text.append(piece);
        QCOMPARE(text.size() % piece.size(), std::size_t(0));
        QCOMPARE(std::string_view(text).substr(text.size() - piece.size()), std::string_view(piece));
        text.shrink_to_fit();
        QCOMPARE(std::string_view(text).substr(0, piece.size()), std::string_view(piece));
    }

    void bufferMovesAndTruncates()
    {
        const std::size_t size = page_memory::kMapThreshold + 100;
        PageBuffer first(size);
        QCOMPARE(first.size(), size);
        first.data()[size - 1] = 'z';
        first.truncate(size + 1000); // never past the capacity
        QCOMPARE(first.size(), size);
        first.truncate(10);
        QCOMPARE(first.size(), std::size_t(10));
        QCOMPARE(first.capacity(), size);

        PageBuffer second(std::move(first));
        QCOMPARE(first.data(), nullptr);
        QCOMPARE(first.size(), std::size_t(0));
        QCOMPARE(second.data()[size - 1], 'z');

        PageBuffer small(64);
        small = std::move(second); // the small block goes, the large one arrives
        QCOMPARE(small.capacity(), size);
        QCOMPARE(second.capacity(), std::size_t(0));
        small = PageBuffer();
        QVERIFY(small.empty());
        QCOMPARE(small.data(), nullptr);

        const PageBuffer none(0);
        QCOMPARE(none.data(), nullptr);
        QCOMPARE(none.begin(), none.end());
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestPageBuffer)
#include "tst_page_buffer.moc"
