#include "engine/fs/budget/descriptor_table.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace vorlent {

void reserveDescriptorSlots(int slots) {
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        slots = static_cast<int>(std::min<rlim_t>(static_cast<rlim_t>(slots), limit.rlim_cur));
    if (slots < 2)
        return;
    const int probe = ::open("/", O_PATH | O_CLOEXEC);
    if (probe < 0)
        return;
    // A copy at the highest place asked for makes the table that large; it is closed at once.
    const int high = fcntl(probe, F_DUPFD_CLOEXEC, slots - 1);
    if (high >= 0)
        close(high);
    close(probe);
}

}  // namespace vorlent
