#pragma once

// An arena for gumbo's allocations during one parse (GumboOptions'
// allocator, deallocator and userdata): the output is released with the
// arena, not through gumbo_destroy_output.

#include <gumbo.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FERROLYN_HTML_ARENA_POISON 1
#endif
#endif
#if !defined(FERROLYN_HTML_ARENA_POISON) && defined(__SANITIZE_ADDRESS__)
#define FERROLYN_HTML_ARENA_POISON 1
#endif
#ifndef FERROLYN_HTML_ARENA_POISON
#define FERROLYN_HTML_ARENA_POISON 0
#endif
#if FERROLYN_HTML_ARENA_POISON
#include <sanitizer/asan_interface.h>
#endif

#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <utility>
#include <vector>

namespace ferrolyn::html_tree_detail {

// Gumbo's memory for one parse: it makes thousands of small allocations and
// frees them all at the end, so they are cut from a few large blocks that go
// together. Under ASan every allocation is unpoisoned on its own, with a
// poisoned gap after it, and poisoned again when gumbo frees it.
class GumboArena {
public:
    GumboArena() = default;
    GumboArena(const GumboArena&) = delete;
    GumboArena& operator=(const GumboArena&) = delete;
    ~GumboArena()
    {
        for (size_t i = 0; i < m_blocks.size(); ++i) {
            char* block = m_blocks[i];
            if (i == 0 && !t_spare.block) {
                // Kept for the thread's next parse, poisoned whole again.
                poison(block, size_t((m_blocks.size() == 1 ? m_next : block + kBlockSize) - block));
                t_spare.block = block;
                continue;
            }
            unpoison(block, kBlockSize);
            std::free(block);
        }
        for (void* block : m_large)
            std::free(block);
    }

    static void* allocate(void* self, size_t size) { return static_cast<GumboArena*>(self)->take(size); }
    static void deallocate(void* self, void* pointer) { static_cast<GumboArena*>(self)->release(pointer); }

private:
    static constexpr size_t kAlign = alignof(std::max_align_t);
    static constexpr size_t kBlockSize = 64 * 1024;
#if FERROLYN_HTML_ARENA_POISON
    static constexpr size_t kHeader = kAlign; // the size, read back on release
    static constexpr size_t kGap = kAlign;
#else
    static constexpr size_t kHeader = 0;
    static constexpr size_t kGap = 0;
#endif
    static constexpr size_t kLarge = kBlockSize / 4;

    static size_t rounded(size_t size) { return (size + kAlign - 1) & ~(kAlign - 1); }
    // Under ASan, whether the code may touch [at, at + size).
    static void setUsable(void* at, size_t size, bool usable)
    {
#if FERROLYN_HTML_ARENA_POISON
        if (usable)
            ASAN_UNPOISON_MEMORY_REGION(at, size);
        else
            ASAN_POISON_MEMORY_REGION(at, size);
#else
        (void)at, (void)size, (void)usable;
#endif
    }
    static void poison(void* at, size_t size) { setUsable(at, size, false); }
    static void unpoison(void* at, size_t size) { setUsable(at, size, true); }

    void* take(size_t size)
    {
        if (size >= kLarge) {
            // Large buffers (a long text's) come from malloc, not to waste a block's tail.
            void* block = std::malloc(size ? size : 1);
            if (!block)
                return nullptr;
            m_large.push_back(block);
            return block;
        }
        const size_t need = kHeader + rounded(size ? size : 1) + kGap;
        if (size_t(m_end - m_next) < need) {
            m_blocks.reserve(m_blocks.size() + 1);
            char* block = std::exchange(t_spare.block, nullptr);
            if (!block) {
                block = static_cast<char*>(std::malloc(kBlockSize));
                if (!block)
                    return nullptr;
                poison(block, kBlockSize);
            }
            m_blocks.push_back(block);
            m_next = block;
            m_end = block + kBlockSize;
        }
        char* out = m_next + kHeader;
        m_next += need;
#if FERROLYN_HTML_ARENA_POISON
        unpoison(out - kHeader, sizeof(size_t));
        *reinterpret_cast<size_t*>(out - kHeader) = size;
        poison(out - kHeader, sizeof(size_t));
#endif
        unpoison(out, size);
        return out;
    }

    void release(void* pointer)
    {
        if (!pointer)
            return;
        if (!m_large.empty()) {
            // Large buffers are few; a freed one goes back to malloc at once.
            for (auto it = m_large.rbegin(); it != m_large.rend(); ++it) {
                if (*it == pointer) {
                    std::free(pointer);
                    m_large.erase(std::next(it).base());
                    return;
                }
            }
        }
#if FERROLYN_HTML_ARENA_POISON
        char* at = static_cast<char*>(pointer);
        unpoison(at - kHeader, sizeof(size_t));
        const size_t size = *reinterpret_cast<size_t*>(at - kHeader);
        poison(at - kHeader, sizeof(size_t));
        poison(at, size);
#endif
    }

    // A block a finished parse left, warm, for the thread's next one.
    struct Spare {
        char* block = nullptr;
        ~Spare()
        {
            if (block)
                unpoison(block, kBlockSize);
            std::free(block);
        }
    };
    static thread_local Spare t_spare;

    std::vector<char*> m_blocks;
    std::vector<void*> m_large;
    char* m_next = nullptr;
    char* m_end = nullptr;
};

inline thread_local GumboArena::Spare GumboArena::t_spare;

// Options for a parse whose allocations come from `arena`.
inline GumboOptions gumboOptionsWith(GumboArena& arena)
{
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &GumboArena::allocate;
    options.deallocator = &GumboArena::deallocate;
    options.userdata = &arena;
    return options;
}

} // namespace ferrolyn::html_tree_detail
