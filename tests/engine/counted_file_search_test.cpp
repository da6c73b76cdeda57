// The counted file search on several threads against the one on one thread: the same files in
// the same order and the same stop, wherever the copies lie, whatever the helpers; and a stop
// that abandons the work ahead at once.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/search/file_search.h"
#include "tests/support/forwarding_dup_dialog_file_system.h"
#include "tests/support/gate.h"
#include "tests/support/listing_dup_dialog_file_system.h"
#include "tests/support/memory_file_system.h"

namespace vorlent {
namespace {

// The copies looked for are the names that start with "copy".
class Copies final : public FileNameTest {
public:
    bool wanted(std::string_view name) const override { return name.starts_with("copy"); }
};

std::vector<std::string> described(const FileSearchResult& result) {
    std::vector<std::string> all;
    for (const FoundFile& file : result.files) {
        all.push_back(file.relativeFolder + "|" + file.name + "|" +
                      std::to_string(file.details.size) + "|" + std::to_string(file.details.inode));
    }
    return all;
}

// A random tree of folders, each below one made before it, every folder's subfolders in the
// order they were made; folders are numbered in the one thread's search order.
class RandomTree {
public:
    RandomTree(MemoryFileSystem& memory, int folders, unsigned seed) : memory_(memory) {
        std::mt19937 random(seed);
        std::vector<std::string> made{"/c"};
        std::vector<std::vector<int>> children(folders);
        memory.addFolder("/c");
        for (int folder = 1; folder < folders; ++folder) {
            const int parent = static_cast<int>(random() % folder);
            made.push_back(made[parent] + "/d" + std::to_string(folder));
            children[parent].push_back(folder);
            memory.addFolder(made.back());
            // Other files beside the folders.
            if (random() % 2 == 0)
                memory.addFile(made[parent] + "/other" + std::to_string(folder), 1);
        }
        std::vector<int> due{0};
        while (!due.empty()) {
            const int folder = due.back();
            due.pop_back();
            inOrder_.push_back(made[folder]);
            due.insert(due.end(), children[folder].rbegin(), children[folder].rend());
        }
    }

    int folders() const { return static_cast<int>(inOrder_.size()); }
    const std::string& folder(int place) const { return inOrder_[place]; }

    void addCopies(int place, int copies) {
        for (int copy = 0; copy < copies; ++copy) {
            memory_.addFile(inOrder_[place] + "/copy" + std::to_string(next_), 10 + next_);
            ++next_;
        }
    }

private:
    MemoryFileSystem& memory_;
    std::vector<std::string> inOrder_;
    int next_ = 0;
};

struct CountedCase {
    const char* what;
    // Folders by their place in the search order, and the copies each holds.
    std::vector<std::pair<int, int>> copies;
    std::int64_t stopCount;
    // A folder, by its place, that cannot be read; -1: none.
    int unreadable = -1;
};

constexpr int kFolders = 1500;
constexpr int kLast = kFolders - 1;

TEST(CountedFileSearchTest, EveryThreadCountFindsTheFilesOfOneThreadAndStopsWhereItStops) {
    const std::vector<CountedCase> cases = {
        {"early", {{0, 1}, {2, 1}, {5, 2}}, 4},
        {"late", {{kLast - 40, 1}, {kLast - 3, 1}, {kLast, 1}}, 3},
        {"spread", {{1, 1}, {300, 1}, {600, 2}, {900, 1}, {1200, 1}, {kLast, 1}}, 7},
        {"fewer than expected", {{10, 1}, {700, 1}, {1400, 1}}, 4},
        {"reached inside a folder's listing", {{3, 1}, {800, 6}, {801, 1}}, 4},
        {"a folder unreadable midway", {{4, 1}, {750, 2}, {751, 1}, {1300, 1}}, 4, 750},
        {"a count of none", {{0, 1}, {20, 1}}, 0},
    };
    for (const CountedCase& counted : cases) {
        MemoryFileSystem memory;
        RandomTree tree(memory, kFolders, 20270103);
        ASSERT_EQ(tree.folders(), kFolders);
        for (const auto& [place, copies] : counted.copies)
            tree.addCopies(place, copies);
        if (counted.unreadable >= 0)
            memory.setUnreadable(tree.folder(counted.unreadable));
        ListingDupDialogFileSystem files(memory);
        const Copies copies;
        const FileSearchRequest request{"/c", copies, counted.stopCount, {}};
        const auto never = [] { return false; };

        const FileSearchResult one = SearchFiles(files, request, never, 1);
        ASSERT_FALSE(one.cut);
        for (unsigned helpers = 0; helpers <= 7; ++helpers) {
            const FileSearchResult several = SearchFiles(files, request, never, helpers + 1);
            EXPECT_EQ(described(several), described(one)) << counted.what << ", " << helpers;
            EXPECT_EQ(several.foldersOpened, one.foldersOpened) << counted.what << ", " << helpers;
            EXPECT_FALSE(several.cut);
        }
        EXPECT_EQ(memory.openListings(), 0) << counted.what;
    }
}

// Notes every folder asked for and whether the search had told its stop by then; holds the
// threads that open the folders given until the test lets them go, and the reader of one entry
// until those threads have all come to their gates.
class StopWatch final : public testsupport::ForwardingDupDialogFileSystem {
public:
    using ForwardingDupDialogFileSystem::ForwardingDupDialogFileSystem;

    std::map<std::string, testsupport::Gate> openGates;
    std::string heldFolder;
    std::string heldEntry;
    std::atomic<bool> stopTold{false};
    std::atomic<int> openedAfterStop{0};

    std::unique_ptr<SearchFolder> openSearchRoot(const std::string& folder) override {
        asked(folder);
        return testsupport::wrapSearchFolder<Folder>(inner().openSearchRoot(folder), *this, folder);
    }

    std::set<std::string> askedFor() {
        std::lock_guard lock(mutex_);
        return asked_;
    }

private:
    class Folder final : public testsupport::ForwardingSearchFolder {
    public:
        Folder(std::unique_ptr<SearchFolder> inner, StopWatch& watch, std::string path)
            : ForwardingSearchFolder(std::move(inner)), watch_(watch), path_(std::move(path)) {}

        bool next(SearchEntry& entry) override {
            const bool more = inner().next(entry);
            if (more && path_ == watch_.heldFolder && entry.name == watch_.heldEntry) {
                for (auto& [folder, gate] : watch_.openGates)
                    EXPECT_TRUE(gate.waitForArrival()) << folder;
            }
            return more;
        }
        SubfolderOpening openSubfolder(std::string_view name) override {
            std::string path = path_ + "/" + std::string(name);
            watch_.asked(path);
            if (auto gate = watch_.openGates.find(path); gate != watch_.openGates.end())
                gate->second.arriveAndWait();
            SubfolderOpening opening = inner().openSubfolder(name);
            opening.folder =
                testsupport::wrapSearchFolder<Folder>(std::move(opening.folder), watch_, path);
            return opening;
        }

    private:
        StopWatch& watch_;
        std::string path_;
    };

    void asked(const std::string& folder) {
        if (stopTold.load())
            ++openedAfterStop;
        std::lock_guard lock(mutex_);
        asked_.insert(folder);
    }

    std::mutex mutex_;
    std::set<std::string> asked_;
};

// Seven helpers hold at the folders beside the copies' while the calling thread reaches the
// stop; let go, they end with the folder in hand and open nothing more.
TEST(CountedFileSearchTest, TheStopAbandonsTheWorkAheadAtOnce) {
    MemoryFileSystem memory;
    memory.addFolder("/c/a");
    memory.addFile("/c/a/copy0", 1);
    memory.addFile("/c/a/b/copy1", 1);
    memory.addFile("/c/a/b/other", 1);
    for (int beside = 1; beside <= 7; ++beside) {
        const std::string folder = "/c/z" + std::to_string(beside);
        for (int below = 0; below < 4; ++below)
            memory.addFile(folder + "/s" + std::to_string(below) + "/copy", 1);
    }
    ListingDupDialogFileSystem files(memory);
    StopWatch watch(files);
    for (int beside = 1; beside <= 7; ++beside)
        watch.openGates["/c/z" + std::to_string(beside)];
    watch.heldFolder = "/c/a/b";
    watch.heldEntry = "copy1";

    const Copies copies;
    FileSearchRequest request{"/c", copies, 2, {}};
    request.stopped = [&watch] {
        watch.stopTold = true;
        for (auto& [folder, gate] : watch.openGates)
            gate.release();
    };
    const FileSearchResult result = SearchFiles(
        watch, request, [] { return false; }, 8);

    ASSERT_EQ(result.files.size(), 2u);
    EXPECT_EQ(result.files[0].name, "copy0");
    EXPECT_EQ(result.files[1].relativeFolder, "a/b");
    EXPECT_EQ(result.foldersOpened, 3);
    EXPECT_TRUE(watch.stopTold);
    EXPECT_EQ(watch.openedAfterStop, 0);
    const std::set<std::string> asked = watch.askedFor();
    for (int beside = 1; beside <= 7; ++beside) {
        const std::string folder = "/c/z" + std::to_string(beside);
        EXPECT_TRUE(asked.contains(folder)) << folder;
        EXPECT_FALSE(asked.contains(folder + "/s0")) << folder;
    }
    EXPECT_EQ(memory.openListings(), 0);
}

}  // namespace
}  // namespace vorlent
