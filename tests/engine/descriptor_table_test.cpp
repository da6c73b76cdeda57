// Growing the process's table of descriptors ahead of a walk: the table takes the places asked
// for, at most the process's limit, and no descriptor is left open.

#include "engine/fs/budget/descriptor_table.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vorlent {
namespace {

// The places of the process's table of descriptors ("FDSize" of /proc/self/status).
long tablePlaces() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("FDSize:", 0) == 0)
            return std::stol(line.substr(7));
    }
    return -1;
}

long openDescriptors() {
    const std::filesystem::directory_iterator listing("/proc/self/fd");
    return static_cast<long>(std::distance(listing, std::filesystem::directory_iterator{}));
}

TEST(DescriptorTable, TakesThePlacesAskedForWithinTheLimitAndLeavesNothingOpen) {
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    const long most = limit.rlim_cur == RLIM_INFINITY ? 1 << 20 : static_cast<long>(limit.rlim_cur);
    const long before = openDescriptors();
    const int asked = static_cast<int>(std::min<long>(most, 2048));
    reserveDescriptorSlots(asked);
    EXPECT_GE(tablePlaces(), asked);
    // Past the limit the table grows to the limit, without a failure.
    reserveDescriptorSlots(static_cast<int>(std::min<long>(most * 2, 1 << 30)));
    EXPECT_GE(tablePlaces(), std::min<long>(most, 1 << 20));
    EXPECT_EQ(openDescriptors(), before);
}

}  // namespace
}  // namespace vorlent
