// Which pages of a loaded library hold only its load-time relocations, and
// dropping them from the mapping of a library this test has loaded (the app
// library it links).

#include "core/platform/app_engine.h"
#include "core/platform/relocation_pages.h"

#include "support/resident_pages.h"

#include <QtTest>

#include <dlfcn.h>

#include <array>
#include <memory>
#include <numeric>
#include <vector>

using namespace ferrolyn;

namespace {

// The made-up layouts use a fixed page size, so the expected offsets hold on every machine. The
// test on the real library asks the system instead.
constexpr std::size_t kPage = 0x1000;

// A library as the loader describes it: a read-only segment with the
// relocation tables [0, 0x10000), code [0x10000, 0x20000) and a writable
// segment that starts with the dynamic section [0x20000, 0x28000).
struct FakeLibrary {
    static constexpr std::uintptr_t kDynamicAt = 0x20000;
    // Page alignment makes base() a multiple of kPage, so rounding to pages gives the same offsets
    // wherever the object is placed. Unfilled slots stay zero, which is DT_NULL, and so end the
    // section after the entries a test has set.
    alignas(kPage) std::array<ElfW(Dyn), 16> dynamic{};
    std::array<ElfW(Phdr), 4> phdrs{};

    FakeLibrary()
    {
        phdrs[0] = segment(PT_LOAD, PF_R, 0, 0x10000);
        phdrs[1] = segment(PT_LOAD, PF_R | PF_X, 0x10000, 0x10000);
        phdrs[2] = segment(PT_LOAD, PF_R | PF_W, kDynamicAt, 0x8000);
        phdrs[3] = segment(PT_DYNAMIC, PF_R | PF_W, kDynamicAt, sizeof dynamic);
    }

    // File size and memory size are equal, so no segment has a zero-filled tail. Header fields not
    // set here stay zero.
    static ElfW(Phdr) segment(ElfW(Word) type, ElfW(Word) flags, std::uintptr_t at, std::size_t size)
    {
        ElfW(Phdr) phdr{};
        phdr.p_type = type;
        phdr.p_flags = flags;
        phdr.p_vaddr = at;
        phdr.p_filesz = size;
        phdr.p_memsz = size;
        return phdr;
    }

    // Chosen so that base() + 0x20000 is the real address of the dynamic array. Only that array
    // has memory behind it; the addresses of the relocation tables are just numbers, to be
    // calculated with but not read.
    std::uintptr_t base() const { return reinterpret_cast<std::uintptr_t>(dynamic.data()) - kDynamicAt; }
    // Points into this object and depends on its address, so the library must stay alive and in
    // place while the result is in use.
    LoadedObject object() const { return {base(), phdrs.data(), phdrs.size()}; }
};

// One dynamic entry to be written; depending on the tag, the value is an address, a size or flags.
struct Entry {
    ElfW(Sxword) tag;
    std::uintptr_t value;
};

// Tells which of the tags used here hold addresses. Only those move with the load address; sizes
// and flags must stay as they are.
bool isAddress(ElfW(Sxword) tag)
{
    return tag == DT_RELA || tag == DT_REL || tag == DT_RELR || tag == DT_JMPREL;
}

} // namespace

class TestRelocationPages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Relocations of the PLT are kept out of the result, since lazy binding can still read them
    // long after loading. With a table at 0x1000 to 0x9000 and PLT relocations at 0x3000 to
    // 0x4000, two ranges remain around the hole. If they start at 0x6800 and run to the end, the
    // rest stops at 0x6800 and is rounded down to 0x6000.
    void onlyWholePagesOfTheLoadTimeTablesInReadOnlySegments()
    {
        struct Case {
            const char* name;
            std::vector<Entry> entries;
            std::vector<PageRange> pages; // offsets from the load address
        };
        // Starts are rounded up and ends down, because a partly covered page also holds other
        // data. A table at 0x1010 of size 0x5000 ends at 0x6010 and gives 0x2000 to 0x6000. One at
        // 0x1100 of size 0x800 ends at 0x1900 and covers no whole page. A table that leaves its
        // segment, such as 0xe000 + 0x4000 = 0x12000 against an end of 0x10000, is dropped and not
        // clipped.
        const std::vector<Case> cases = {
            {"the pages inside a table", {{DT_RELA, 0x1010}, {DT_RELASZ, 0x5000}}, {{0x2000, 0x6000}}},
            {"a table on page boundaries", {{DT_RELA, 0x2000}, {DT_RELASZ, 0x3000}}, {{0x2000, 0x5000}}},
            {"a table shorter than a page", {{DT_RELA, 0x1100}, {DT_RELASZ, 0x800}}, {}},
            {"a table within one page", {{DT_RELA, 0x1000}, {DT_RELASZ, 0xfff}}, {}},
            {"relocations with and without addends", {{DT_REL, 0x1000}, {DT_RELSZ, 0x2000}}, {{0x1000, 0x3000}}},
            {"relative relocations packed apart",
             {{DT_RELA, 0x1000}, {DT_RELASZ, 0x3000}, {DT_RELR, 0x4000}, {DT_RELRSZ, 0x2008}},
             {{0x1000, 0x4000}, {0x4000, 0x6000}}},
            {"the PLT's relocations counted at the end",
             {{DT_RELA, 0x1000}, {DT_RELASZ, 0x8000}, {DT_JMPREL, 0x6800}, {DT_PLTRELSZ, 0x2800}},
             {{0x1000, 0x6000}}},
            {"the PLT's relocations counted in the middle",
             {{DT_RELA, 0x1000}, {DT_RELASZ, 0x8000}, {DT_JMPREL, 0x3000}, {DT_PLTRELSZ, 0x1000}},
             {{0x1000, 0x3000}, {0x4000, 0x9000}}},
            {"the PLT's relocations after the table",
             {{DT_RELA, 0x1000}, {DT_RELASZ, 0x3800}, {DT_JMPREL, 0x4800}, {DT_PLTRELSZ, 0x3000}},
             {{0x1000, 0x4000}}},
            {"a table in a writable segment", {{DT_RELA, 0x21000}, {DT_RELASZ, 0x3000}}, {}},
            {"a table running past its segment", {{DT_RELA, 0xe000}, {DT_RELASZ, 0x4000}}, {}},
            {"text relocations", {{DT_RELA, 0x1000}, {DT_RELASZ, 0x3000}, {DT_TEXTREL, 0}}, {}},
            {"text relocations in the flags",
             {{DT_RELA, 0x1000}, {DT_RELASZ, 0x3000}, {DT_FLAGS, DF_BIND_NOW | DF_TEXTREL}}, {}},
            {"other flags", {{DT_RELA, 0x1000}, {DT_RELASZ, 0x3000}, {DT_FLAGS, DF_BIND_NOW}}, {{0x1000, 0x4000}}},
            {"a size without a table", {{DT_RELASZ, 0x3000}}, {}},
            {"entries after the end are not read",
             {{DT_RELA, 0x1000}, {DT_NULL, 0}, {DT_RELASZ, 0x3000}}, {}},
        };
        for (const Case& c : cases) {
            // As the linker wrote the addresses, and with the load address
            // added (as glibc does where the dynamic section is writable).
            for (const bool moved : {false, true}) {
                // A new library for each run starts with an all-zero dynamic section, so no entry
                // of an earlier case is left over.
                const auto library = std::make_unique<FakeLibrary>();
                std::size_t i = 0;
                for (const Entry& entry : c.entries) {
                    library->dynamic[i].d_tag = entry.tag;
                    library->dynamic[i].d_un.d_val = entry.value + (moved && isAddress(entry.tag) ? library->base() : 0);
                    ++i;
                }
                // The expected ranges are absolute in both forms: whether or not the entries carry
                // the load address, the same pages must come out.
                std::vector<PageRange> expected = c.pages;
                for (PageRange& range : expected)
                    range = {range.begin + library->base(), range.end + library->base()};
                const QByteArray label = QByteArray(c.name) + (moved ? " (moved)" : "");
                // Comparing the vectors also fixes the order and the split: ranges that touch,
                // such as 0x1000 to 0x4000 and 0x4000 to 0x6000, stay two entries.
                QVERIFY2(relocationPages(library->object(), kPage) == expected, label.constData());
            }
        }
    }

    void withoutADynamicSectionThereIsNothing()
    {
        FakeLibrary library;
        library.dynamic[0] = {DT_RELA, {0x1000}};
        library.dynamic[1] = {DT_RELASZ, {0x3000}};
        LoadedObject object = library.object();
        // The dynamic entries are still in memory and describe a usable table, so the empty result
        // can only come from the header being left out.
        object.phdrCount = 3; // PT_DYNAMIC left out
        QVERIFY(relocationPages(object, kPage).empty());
        QVERIFY(relocationPages(LoadedObject{}, kPage).empty());
    }

    // Only objects the loader has: the pages of one it does not know (here
    // the memory around the fake) are left alone.
    void anObjectTheLoaderDoesNotListIsLeftAlone()
    {
        const auto library = std::make_unique<FakeLibrary>();
        library->dynamic[0] = {DT_RELA, {0x1000}};
        library->dynamic[1] = {DT_RELASZ, {0x3000}};
        // Shows that the fake does have pages to give back, so the zero below means that they were
        // refused, not that there were none.
        QVERIFY(!relocationPages(library->object(), kPage).empty());
        const LoadedObject object = library->object();
        QCOMPARE(releaseRelocationPages(std::span(&object, 1)), std::size_t(0));
    }

    // The pages leave the mapping, and what is read there afterwards is the
    // file's bytes again: the library still resolves and runs.
    void aLoadedLibraryGivesBackItsTablesAndStillWorks()
    {
        // The object is found by an address inside it. This function is part of the app library,
        // so its address leads there.
        const LoadedObject app = loadedObjectAt(reinterpret_cast<const void*>(&releaseRelocationPages));
        QVERIFY(app.phdrs);
        const auto pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::vector<PageRange> pages = relocationPages(app, pageSize);
        QVERIFY2(!pages.empty(), "the app library has relocations");

        std::size_t bytes = 0;
        std::uint64_t sum = 0;
        for (const PageRange& range : pages) {
            bytes += range.end - range.begin;
            // Reading every word brings the pages into memory, which the resident count below
            // relies on, and gives a sum to compare with later. The volatile access makes each
            // read really happen, and unsigned overflow just wraps.
            for (std::uintptr_t at = range.begin; at < range.end; at += sizeof(std::uint64_t))
                sum += *reinterpret_cast<const volatile std::uint64_t*>(at);
            QCOMPARE(test::residentPages(range), long((range.end - range.begin) / pageSize));
        }

        // The return value is in bytes and has to match the total of the ranges.
        QCOMPARE(releaseRelocationPages(std::span(&app, 1)), bytes);
        for (const PageRange& range : pages)
            QCOMPARE(test::residentPages(range), 0L);

        // This second read faults the pages in again from the file. A page changed in memory after
        // mapping would come back without its changes, which is why libraries with text
        // relocations yield no pages.
        std::uint64_t again = 0;
        for (const PageRange& range : pages) {
            for (std::uintptr_t at = range.begin; at < range.end; at += sizeof(std::uint64_t))
                again += *reinterpret_cast<const volatile std::uint64_t*>(at);
        }
        QCOMPARE(again, sum);

        Dl_info info{};
        QVERIFY(dladdr(reinterpret_cast<const void*>(&releaseRelocationPages), &info) && info.dli_fname);
        // RTLD_NOLOAD gives a handle only if the library is already loaded, so the lookup below
        // runs on the mapping whose pages were dropped. It still adds a reference, which dlclose
        // gives back.
        void* handle = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
        QVERIFY(handle);
        QVERIFY(dlsym(handle, platform::kAppEntrySymbol));
        dlclose(handle);
    }

    void objectsLoadedSinceLeavesOutThoseLoadedBefore()
    {
        const LoadedObjects now = loadedObjects();
        QVERIFY(!now.empty());
        QVERIFY(objectsLoadedSince(now).empty());
        LoadedObjects fewer = now;
        const LoadedObject app = loadedObjectAt(reinterpret_cast<const void*>(&releaseRelocationPages));
        // Erases every entry equal to the app library; the size check that follows shows that it
        // was listed exactly once.
        std::erase(fewer, app);
        QCOMPARE(fewer.size(), now.size() - 1);
        // With the app library missing from the earlier list, it alone must count as newly loaded.
        QVERIFY(objectsLoadedSince(fewer) == LoadedObjects{app});
        QVERIFY2(!loadedObjectAt(nullptr).phdrs, "no library holds address 0");
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestRelocationPages)
#include "tst_relocation_pages.moc"
