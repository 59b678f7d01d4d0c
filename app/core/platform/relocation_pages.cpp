/*
 * Gives memory back to the system by dropping the pages of relocation tables that the loader has
 * already worked through. Loaded objects are listed from their program headers, and comparing two
 * listings shows what a load added. For each object the dynamic section locates the tables, which
 * are narrowed to whole pages in read-only, file-backed segments. Such pages can be dropped
 * because the kernel reads them from the file again if they are touched.
 */
#include "core/platform/relocation_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

namespace ferrolyn {

namespace {

// Stores a pointer to the program headers, not a copy, so an entry's headers may be read only
// while its object stays loaded. Returning 0 continues the iteration.
int collectObject(dl_phdr_info* info, size_t, void* data)
{
    static_cast<LoadedObjects*>(data)->push_back({info->dlpi_addr, info->dlpi_phdr, info->dlpi_phnum});
    return 0;
}

struct Table {
    std::uintptr_t address = 0;
    std::uintptr_t size = 0;
};

} // namespace

LoadedObjects loadedObjects()
{
    LoadedObjects objects;
    dl_iterate_phdr(collectObject, &objects);
    return objects;
}

LoadedObjects objectsLoadedSince(const LoadedObjects& before)
{
    LoadedObjects added = loadedObjects();
    std::erase_if(added, [&](const LoadedObject& object) {
        return std::find(before.begin(), before.end(), object) != before.end();
    });
    return added;
}

LoadedObject loadedObjectAt(const void* address)
{
    const auto where = reinterpret_cast<std::uintptr_t>(address);
    for (const LoadedObject& object : loadedObjects()) {
        for (std::size_t i = 0; i < object.phdrCount; ++i) {
            const ElfW(Phdr)& phdr = object.phdrs[i];
            const std::uintptr_t begin = object.base + phdr.p_vaddr;
            // Subtracting `begin` after the lower bound is checked avoids the overflow that adding
            // p_memsz to it could cause.
            if (phdr.p_type == PT_LOAD && where >= begin && where - begin < phdr.p_memsz)
                return object;
        }
    }
    return {};
}

std::vector<PageRange> relocationPages(const LoadedObject& object, std::size_t pageSize)
{
    if (!object.phdrs)
        return {};
    const std::span<const ElfW(Phdr)> phdrs(object.phdrs, object.phdrCount);
    const ElfW(Phdr)* dynamic = nullptr;
    // These starting values leave low above high when there is no PT_LOAD segment, which the check
    // after the loop rejects.
    std::uintptr_t low = UINTPTR_MAX;
    std::uintptr_t high = 0;
    for (const ElfW(Phdr)& phdr : phdrs) {
        if (phdr.p_type == PT_DYNAMIC)
            dynamic = &phdr;
        if (phdr.p_type == PT_LOAD) {
            low = std::min<std::uintptr_t>(low, object.base + phdr.p_vaddr);
            high = std::max<std::uintptr_t>(high, object.base + phdr.p_vaddr + phdr.p_memsz);
        }
    }
    if (!dynamic || low >= high)
        return {};

    // An address the loader has already moved lies inside the object; one it
    // left as written is relative to the load address.
    const auto loaded = [&](std::uintptr_t value) { return value >= low && value < high ? value : value + object.base; };

    Table rela, rel, relr, plt;
    bool textRelocations = false;
    const auto* entry = reinterpret_cast<const ElfW(Dyn)*>(object.base + dynamic->p_vaddr);
    // The walk ends at DT_NULL or at the segment's size, whichever comes first.
    const std::size_t entries = dynamic->p_memsz / sizeof(ElfW(Dyn));
    for (std::size_t i = 0; i < entries && entry[i].d_tag != DT_NULL; ++i) {
        const ElfW(Dyn)& d = entry[i];
        switch (d.d_tag) {
        // For an object spanning 0x10000 to 0x20000 with base 0x10000, the pointer 0x400 becomes
        // 0x10400, while 0x10400 is kept.
        case DT_RELA: rela.address = loaded(d.d_un.d_ptr); break;
        case DT_RELASZ: rela.size = d.d_un.d_val; break;
        case DT_REL: rel.address = loaded(d.d_un.d_ptr); break;
        case DT_RELSZ: rel.size = d.d_un.d_val; break;
        case DT_RELR: relr.address = loaded(d.d_un.d_ptr); break;
        case DT_RELRSZ: relr.size = d.d_un.d_val; break;
        case DT_JMPREL: plt.address = loaded(d.d_un.d_ptr); break;
        case DT_PLTRELSZ: plt.size = d.d_un.d_val; break;
        case DT_TEXTREL: textRelocations = true; break;
        case DT_FLAGS: textRelocations = textRelocations || (d.d_un.d_val & DF_TEXTREL); break;
        default: break;
        }
    }
    // With text relocations the loader has patched segments that are otherwise read-only. Dropping
    // such pages would lose the patches, so the object is left alone.
    if (textRelocations)
        return {};

    std::vector<PageRange> pages;
    const auto addPages = [&](std::uintptr_t begin, std::uintptr_t end) {
        // Rounds inwards, so that pages shared with neighbouring data stay. With 4096-byte pages,
        // 0x1100 to 0x4200 shrinks to 0x2000 to 0x4000, and a table that covers no whole page
        // yields nothing.
        begin = (begin + pageSize - 1) / pageSize * pageSize;
        end = end / pageSize * pageSize;
        if (begin >= end)
            return;
        // Only pages of the file that the process never writes.
        for (const ElfW(Phdr)& phdr : phdrs) {
            const std::uintptr_t segment = object.base + phdr.p_vaddr;
            // The end is measured with p_filesz, not p_memsz, since memory past the file's bytes
            // has no content in the file to come back from.
            if (phdr.p_type == PT_LOAD && !(phdr.p_flags & PF_W) && begin >= segment
                && end <= segment + phdr.p_filesz) {
                pages.push_back({begin, end});
                return;
            }
        }
    };
    for (const Table& table : {rela, rel, relr}) {
        // Skips tables the object does not have and those whose end would wrap around.
        if (table.address == 0 || table.size == 0 || table.address + table.size < table.address)
            continue;
        const std::uintptr_t end = table.address + table.size;
        // Some linkers count the PLT's relocations in DT_RELASZ; they stay.
        if (plt.size != 0 && plt.address < end && table.address < plt.address + plt.size) {
            // Cuts the PLT's part out, as lazy binding still reads it at a function's first call.
            // For a table from 0x1000 to 0x9000 with the PLT at 0x7000 to 0x9000, this adds 0x1000
            // to 0x7000 and the next call gets an empty range.
            addPages(table.address, std::max(table.address, plt.address));
            addPages(std::min(end, plt.address + plt.size), end);
        } else {
            addPages(table.address, end);
        }
    }
    return pages;
}

std::size_t releaseRelocationPages(std::span<const LoadedObject> objects)
{
    // The callback is a plain C function pointer, so its lambda cannot capture; everything it
    // needs travels through this struct.
    struct Work {
        std::span<const LoadedObject> objects;
        std::size_t pageSize;
        std::size_t released = 0;
    } work{objects, static_cast<std::size_t>(sysconf(_SC_PAGESIZE))};
    // Under the loader's lock, so that no object is unloaded meanwhile; one
    // unloaded since it was listed is not found.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto& work = *static_cast<Work*>(data);
            const LoadedObject object{info->dlpi_addr, info->dlpi_phdr, info->dlpi_phnum};
            // Matching against the live listing comes before the headers are read, because those
            // of an unloaded object are no longer mapped.
            if (std::find(work.objects.begin(), work.objects.end(), object) == work.objects.end())
                return 0;
            for (const PageRange& range : relocationPages(object, work.pageSize)) {
                // A range the kernel refuses is left out of the total and the rest are still
                // tried. The total counts address space, whether or not the pages were in memory.
                if (madvise(reinterpret_cast<void*>(range.begin), range.end - range.begin, MADV_DONTNEED) == 0)
                    work.released += range.end - range.begin;
            }
            return 0;
        },
        &work);
    return work.released;
}

} // namespace ferrolyn
