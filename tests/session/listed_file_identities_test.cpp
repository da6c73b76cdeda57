// The files list's table of which file each row was: found by name whatever the order the
// rows came in, in one batch or several, and nothing for a name not listed or after clearing.

#include "session/listing/listed_file_identities.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlent {
namespace {

EntryIdentity identityOf(std::uint64_t inode) {
    return {7, inode, {InodeLife::Clock::Birth, static_cast<std::int64_t>(inode) * 3, 5}};
}

TEST(ListedFileIdentitiesTest, EachNameFindsItsOwnFile) {
    ListedFileIdentities table;
    table.add("zeta", identityOf(1));
    table.add("alpha", identityOf(2));
    ListedFileIdentities batch;
    for (std::uint64_t file = 0; file < 3000; ++file)
        batch.add("f" + std::to_string(file), identityOf(100 + file));
    batch.add("", identityOf(99));
    table.append(std::move(batch));
    EXPECT_EQ(batch.size(), 0u);
    table.add("Alpha", identityOf(3));
    EXPECT_EQ(table.size(), 3004u);

    EXPECT_EQ(table.find("zeta"), identityOf(1));
    EXPECT_EQ(table.find("alpha"), identityOf(2));
    EXPECT_EQ(table.find("Alpha"), identityOf(3));
    EXPECT_EQ(table.find(""), identityOf(99));
    for (std::uint64_t file = 0; file < 3000; file += 7)
        EXPECT_EQ(table.find("f" + std::to_string(file)), identityOf(100 + file)) << file;
    EXPECT_EQ(table.find("f3000"), std::nullopt);
    // Added after a lookup, found all the same.
    table.add("late", identityOf(4));
    EXPECT_EQ(table.find("late"), identityOf(4));

    table.clear();
    EXPECT_EQ(table.find("zeta"), std::nullopt);
    EXPECT_EQ(table.size(), 0u);
}

}  // namespace
}  // namespace vorlent
