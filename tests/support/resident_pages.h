#pragma once

// Whether pages of this process are mapped in, from /proc/self/pagemap (its
// "present" bit, which an unprivileged reader sees too).

#include "core/platform/relocation_pages.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>

namespace ferrolyn::test {

// The number of pages in `range` that are mapped in; -1 when pagemap cannot
// be read.
inline long residentPages(const PageRange& range)
{
    const long pageSize = sysconf(_SC_PAGESIZE);
    const int fd = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    long resident = 0;
    for (std::uintptr_t page = range.begin; page < range.end; page += pageSize) {
        std::uint64_t entry = 0;
        if (pread(fd, &entry, sizeof entry, static_cast<off_t>(page / pageSize * sizeof entry)) != sizeof entry) {
            close(fd);
            return -1;
        }
        resident += (entry >> 63) & 1;
    }
    close(fd);
    return resident;
}

} // namespace ferrolyn::test
