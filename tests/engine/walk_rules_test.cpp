#include "engine/walk/walk_rules.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace vorlent {
namespace {

// A listing of a few files named "0", "1", ... that counts every fetch.
class CountingListing final : public DirectoryListing {
public:
    explicit CountingListing(int files) : files_(files) {}

    bool next(DirEntry& entry) override {
        // Counted before the end check, so the call that finds nothing is a fetch too: three files
        // read to the end make 4.
        ++fetches;
        if (given_ == files_)
            return false;
        name_ = std::to_string(given_++);
        entry = DirEntry{};
        entry.name = name_;
        return true;
    }
    std::unique_ptr<DirectoryListing> openSubfolder(std::string_view, std::string_view) override {
        return nullptr;
    }

    int fetches = 0;

private:
    int files_;
    int given_ = 0;
    std::string name_;
};

TEST(EntryFetchTest, StopsAfterTheEntryInHandButNeverBeforeAListingsFirstEntry) {
    struct Case {
        const char* what;
        int stopAfterDelivered;  // the stop is requested once this many entries came; -1 never
        std::vector<std::string> delivered;
        int fetches;  // the entry in hand when the stop is seen was fetched all the same
    };
    const Case cases[] = {
        {"no stop", -1, {"0", "1", "2"}, 4},
        {"stop before the first fetch", 0, {"0"}, 2},
        {"stop after the second entry", 2, {"0", "1"}, 3},
        {"stop after the last entry", 3, {"0", "1", "2"}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<bool> stop{false};
        EntryFetch fetch(stop);
        CountingListing listing(3);
        std::vector<std::string> delivered;
        DirEntry entry;
        while (true) {
            // With 2, the third pass raises the flag; the listing still hands over "2", which is
            // dropped, so 3 fetches deliver 2 names. No size equals -1.
            if (static_cast<int>(delivered.size()) == c.stopAfterDelivered)
                stop = true;
            if (!fetch.next(listing, entry))
                break;
            delivered.emplace_back(entry.name);
        }
        EXPECT_EQ(delivered, c.delivered);
        EXPECT_EQ(listing.fetches, c.fetches);
    }
}

TEST(EntryFetchTest, AListingOpenedAfterTheStopStillDeliversItsFirstEntry) {
    std::atomic<bool> stop{false};
    EntryFetch fetch(stop);
    CountingListing parent(3);
    DirEntry entry;
    ASSERT_TRUE(fetch.next(parent, entry));
    stop = true;
    CountingListing child(3);
    // Announced before the child's first fetch. The exemption covers that one entry: the second is
    // fetched, counted and withheld.
    fetch.listingOpened();
    ASSERT_TRUE(fetch.next(child, entry));
    EXPECT_EQ(entry.name, "0");
    EXPECT_FALSE(fetch.next(child, entry));
    EXPECT_FALSE(fetch.next(parent, entry));
    EXPECT_EQ(child.fetches, 2);
    EXPECT_EQ(parent.fetches, 2);
}

TEST(WalkRulesTest, DotEntriesAndANewFolderNode) {
    EXPECT_TRUE(isDotEntry("."));
    EXPECT_TRUE(isDotEntry(".."));
    for (const char* name : {"...", ".git", "a", ""})
        EXPECT_FALSE(isDotEntry(name)) << name;

    const std::unique_ptr<FolderNode> node = makeFolderNode("Program Files\xC3\x89");
    EXPECT_EQ(node->record.FolderName, "Program Files\xC3\x89");
    EXPECT_EQ(node->imageIndex, kClosedFolder);
    EXPECT_EQ(node->selectedImageIndex, kOpenFolder);
    EXPECT_EQ(node->parent, nullptr);
    EXPECT_TRUE(node->children.empty());
}

TEST(WalkRulesTest, ATopFilesTableIsLargestFirstWhenNoSlotOutgrowsTheOneBefore) {
    TopFilesTable table;
    emptyTopFiles(table);
    EXPECT_TRUE(isLargestFirst(table));
    table[0].FileSize = 9;
    table[1].FileSize = 9;
    table[2].FileSize = 3;
    EXPECT_TRUE(isLargestFirst(table));
    // The slot before it is still as emptied, so an empty slot must rank below a real size of 0.
    table[kTopFileSlots - 1].FileSize = 0;
    EXPECT_FALSE(isLargestFirst(table));
}

}  // namespace
}  // namespace vorlent
