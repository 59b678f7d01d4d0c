#pragma once

// A shared library's relocation tables (DT_RELA, DT_REL, DT_RELR) are read by
// the dynamic linker once, while it loads the library, and stay resident for
// the life of the process. Once a load is done their whole pages can leave
// the process's mapping: they are read-only pages of the file, so a later
// read would only fault them in again. The PLT's relocations (DT_JMPREL,
// read by lazy binding), the symbol and string tables and the hash are kept.
//
//   const LoadedObjects before = loadedObjects();
//   library.load();
//   releaseRelocationPages(objectsLoadedSince(before));

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <link.h>

namespace ferrolyn {

// The loaded objects, by load address and program headers.
struct LoadedObject {
    std::uintptr_t base = 0;
    const ElfW(Phdr)* phdrs = nullptr;
    std::size_t phdrCount = 0;

    friend bool operator==(const LoadedObject&, const LoadedObject&) = default;
};
using LoadedObjects = std::vector<LoadedObject>;

LoadedObjects loadedObjects();
// Those loaded now that were not in `before`.
LoadedObjects objectsLoadedSince(const LoadedObjects& before);
// The object whose loaded segments hold `address`; one without program
// headers when none does.
LoadedObject loadedObjectAt(const void* address);

// A span of whole pages, [begin, end).
struct PageRange {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;

    friend bool operator==(const PageRange&, const PageRange&) = default;
};

// The whole pages that hold nothing but the object's load-time relocations,
// in non-writable segments of its file. None for an object with text
// relocations (its code pages are written while it loads) or without a
// dynamic section. Addresses in the dynamic section may or may not have the
// load address added already (glibc adds it where the section is writable).
std::vector<PageRange> relocationPages(const LoadedObject& object, std::size_t pageSize);

// Drops the relocation pages of each object still loaded from the process's
// mapping (about 0.3 ms for 3 MiB). Returns their size in bytes, whether or
// not they were mapped in.
std::size_t releaseRelocationPages(std::span<const LoadedObject> objects);

} // namespace ferrolyn
