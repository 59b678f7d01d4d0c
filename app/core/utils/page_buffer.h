#pragma once

// Memory for large buffers that are filled soon after they are made (the
// opened catalogue's text and tables). From kMapThreshold bytes on, a buffer
// gets its own mapping aligned to 2 MiB and marked for transparent huge
// pages, so writing it in costs one page fault per 2 MiB instead of one per
// 4 KiB; where huge pages are refused it works as ordinary memory. Smaller
// buffers, and every buffer off Linux, come from operator new.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace ferrolyn {

namespace page_memory {

inline constexpr std::size_t kHugePage = std::size_t(2) << 20;
inline constexpr std::size_t kMapThreshold = std::size_t(4) << 20;

inline constexpr std::size_t roundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

// Whether a block of this size is mapped (and must be unmapped).
inline constexpr bool mapped(std::size_t bytes)
{
#if defined(__linux__)
    return bytes >= kMapThreshold;
#else
    (void)bytes;
    return false;
#endif
}

inline void* allocate(std::size_t bytes)
{
#if !defined(__linux__)
    return ::operator new(bytes);
#else
    if (!mapped(bytes))
        return ::operator new(bytes);
    if (bytes > std::numeric_limits<std::size_t>::max() / 2)
        throw std::bad_alloc();
    const std::size_t length = roundUp(bytes, kHugePage);
    // One huge page more than needed, so that a 2 MiB boundary falls inside;
    // the parts before and after the aligned run are given back at once.
    void* raw = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = roundUp(start, kHugePage);
    if (aligned > start)
        munmap(raw, aligned - start);
    const std::uintptr_t end = start + length + kHugePage;
    if (end > aligned + length)
        munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
#if defined(MADV_HUGEPAGE)
    // Refused (no THP in this kernel, or switched off): ordinary pages.
    madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(aligned);
#endif
}

inline void release(void* block, std::size_t bytes) noexcept
{
    if (!block)
        return;
    if (!mapped(bytes)) {
        ::operator delete(block);
        return;
    }
#if defined(__linux__)
    munmap(block, roundUp(bytes, kHugePage));
#endif
}

} // namespace page_memory

// A standard allocator over page_memory, for containers that grow large.
template <typename T>
struct PageAllocator {
    using value_type = T;

    PageAllocator() noexcept = default;
    template <typename U>
    PageAllocator(const PageAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T*>(page_memory::allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { page_memory::release(p, n * sizeof(T)); }

    template <typename U>
    bool operator==(const PageAllocator<U>&) const noexcept
    {
        return true;
    }
};

// A byte buffer of a fixed capacity, left uninitialised, whose size can be
// cut back. Moves, never copies.
class PageBuffer {
public:
    PageBuffer() = default;
    explicit PageBuffer(std::size_t capacity)
        : m_data(capacity ? static_cast<char*>(page_memory::allocate(capacity)) : nullptr), m_capacity(capacity),
          m_size(capacity)
    {
    }
    PageBuffer(PageBuffer&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_capacity(std::exchange(other.m_capacity, 0)),
          m_size(std::exchange(other.m_size, 0))
    {
    }
    PageBuffer& operator=(PageBuffer&& other) noexcept
    {
        if (this != &other) {
            page_memory::release(m_data, m_capacity);
            m_data = std::exchange(other.m_data, nullptr);
            m_capacity = std::exchange(other.m_capacity, 0);
            m_size = std::exchange(other.m_size, 0);
        }
        return *this;
    }
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;
    ~PageBuffer() { page_memory::release(m_data, m_capacity); }

    char* data() noexcept { return m_data; }
    const char* data() const noexcept { return m_data; }
    const char* begin() const noexcept { return m_data; }
    const char* end() const noexcept { return m_data + m_size; }
    std::size_t size() const noexcept { return m_size; }
    std::size_t capacity() const noexcept { return m_capacity; }
    bool empty() const noexcept { return m_size == 0; }
    // Keeps the first `size` bytes (at most the capacity).
    void truncate(std::size_t size) noexcept { m_size = size < m_capacity ? size : m_capacity; }

private:
    char* m_data = nullptr;
    std::size_t m_capacity = 0;
    std::size_t m_size = 0;
};

} // namespace ferrolyn
