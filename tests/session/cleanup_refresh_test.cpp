// The figures kept exact in place: on a generated tree on a memory volume, after each kind of
// change made through the windows' actions (a file or a folder moved to the Trash, a file or a
// folder deleted, a name taken twice in the Trash, part of the Trash deleted, changes made
// outside and a rescan), the scan model's tree and figures, the Top 20 rows and the duplicate
// rows that the windows were given equal those of a fresh scan of the same volume.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "engine/fs/linux_cleanup_file_system.h"
#include "engine/fs/linux_file_system.h"
#include "session/cleanup/cleanup_actions.h"
#include "session/scan/folder_paths.h"
#include "session/scan/scan_run.h"
#include "tests/engine/scratch_mounts.h"
#include "tests/session/recording_scan_view.h"
#include "tests/support/listed_identity.h"
#include "tests/support/manual_clock.h"

namespace vorlent {
namespace {

namespace fs = std::filesystem;

class RecordingCleanUpView final : public CleanUpView {
public:
    void setStatus(const std::string& text) override {
        std::lock_guard lock(mutex);
        statuses.push_back(text);
    }
    void showMessage(const std::string& text) override {
        std::lock_guard lock(mutex);
        messages.push_back(text);
    }
    void offerDeletion(std::vector<ChosenItem> items, const std::string&) override {
        std::lock_guard lock(mutex);
        offered += items.size();
    }
    std::mutex mutex;
    std::vector<std::string> statuses;
    std::vector<std::string> messages;
    std::size_t offered = 0;
};

// A scan of the drive with what its windows were given.
struct Scan {
    Scan(FileSystem& files, const DriveTable& drives, const ValueFormat& format, const Clock& clock)
        : run(model, files, drives, view, format, clock, ScanRunOptions{2}) {}
    void scan(char letter) {
        run.PrepareScan(letter);
        run.waitForThreads();
    }
    ScanModel model;
    RecordingScanView view;
    ScanRun run;
};

// Two trees equal node by node: names, pictures, the six counters, order of the children.
void expectSameTree(const FolderNode& one, const FolderNode& other) {
    std::vector<std::pair<const FolderNode*, const FolderNode*>> pending{{&one, &other}};
    while (!pending.empty()) {
        auto [a, b] = pending.back();
        pending.pop_back();
        SCOPED_TRACE(a->record.FolderName);
        ASSERT_EQ(a->record.FolderName, b->record.FolderName);
        EXPECT_EQ(a->imageIndex, b->imageIndex);
        EXPECT_EQ(a->record.FileCount.get(), b->record.FileCount.get());
        EXPECT_EQ(a->record.SubFileCount.get(), b->record.SubFileCount.get());
        EXPECT_EQ(a->record.FileBytes.get(), b->record.FileBytes.get());
        EXPECT_EQ(a->record.SubFileBytes.get(), b->record.SubFileBytes.get());
        EXPECT_EQ(a->record.SubFolderCount.get(), b->record.SubFolderCount.get());
        EXPECT_EQ(a->record.DeepFolderCount.get(), b->record.DeepFolderCount.get());
        EXPECT_EQ(a->unreadable, b->unreadable);
        ASSERT_EQ(a->children.size(), b->children.size());
        for (std::size_t child = 0; child < a->children.size(); ++child) {
            EXPECT_EQ(a->children[child]->row, child);
            pending.emplace_back(a->children[child].get(), b->children[child].get());
        }
    }
}

void expectSameFigures(Scan& kept, Scan& fresh) {
    ASSERT_TRUE(kept.model.root && fresh.model.root);
    expectSameTree(*kept.model.root, *fresh.model.root);
    EXPECT_EQ(kept.model.totals.TotalFiles.get(), fresh.model.totals.TotalFiles.get());
    EXPECT_EQ(kept.model.totals.TotalFolders.get(), fresh.model.totals.TotalFolders.get());
    EXPECT_EQ(kept.model.totals.FileSlackSum, fresh.model.totals.FileSlackSum);
    EXPECT_EQ(kept.model.totals.DuplicateCount, fresh.model.totals.DuplicateCount);
    for (Caption label :
         {Caption::sizelabel, Caption::availablelabel, Caption::availablelabel2,
          Caption::filecountlabel, Caption::foldercountlabel, Caption::folderslacklabel,
          Caption::FileSlackLabel, Caption::driveusedlabel, Caption::dupfcount, Caption::ttsize}) {
        EXPECT_EQ(kept.view.caption(label), fresh.view.caption(label)) << captionName(label);
    }
    // What the file space is made of, as its tooltip explains it.
    EXPECT_EQ(kept.view.hint(Caption::driveusedlabel), fresh.view.hint(Caption::driveusedlabel));
    const std::vector<TopTenRow> top = kept.view.topTenRows();
    const std::vector<TopTenRow> freshTop = fresh.view.topTenRows();
    ASSERT_EQ(top.size(), freshTop.size());
    for (std::size_t row = 0; row < top.size(); ++row) {
        EXPECT_EQ(top[row].name, freshTop[row].name) << row;
        EXPECT_EQ(top[row].size, freshTop[row].size) << row;
        EXPECT_EQ(top[row].folderPath, freshTop[row].folderPath) << row;
        EXPECT_EQ(top[row].nativeFolder, freshTop[row].nativeFolder) << row;
    }
    const std::vector<DuplicateRow> rows = kept.view.duplicateRows();
    const std::vector<DuplicateRow> freshRows = fresh.view.duplicateRows();
    ASSERT_EQ(rows.size(), freshRows.size());
    for (std::size_t row = 0; row < rows.size(); ++row) {
        EXPECT_EQ(rows[row].name, freshRows[row].name);
        EXPECT_EQ(rows[row].count, freshRows[row].count);
    }
}

const FolderNode* nodeAt(const FolderNode& root, const std::vector<std::string>& names) {
    const FolderNode* at = &root;
    for (const std::string& name : names) {
        const FolderNode* found = nullptr;
        for (const auto& child : at->children) {
            if (child->record.FolderName == name)
                found = child.get();
        }
        if (!found)
            return nullptr;
        at = found;
    }
    return at;
}

class CleanUpRefreshTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "mounting a memory volume needs the superuser";
        ASSERT_TRUE(scratch.mountMemoryVolume("vol"));
        ASSERT_TRUE(scratch.mountMemoryVolume("home"));
        drives.add(Drive{'t', scratch.path("vol"), "tmpfs", "", DriveKind::Memory});
        places.homeTrash = scratch.path("home/Trash");
        places.user = geteuid();
        generate();
    }

    std::string vol(const std::string& relative) const { return scratch.path("vol/" + relative); }

    // A tree of nested folders with repeated names in varied case, equal sizes, a few large
    // files for the Top 20, hard links across folders and links.
    void generate() {
        std::mt19937 random(24);
        const std::vector<std::string> names = {"readme.txt", "ReadMe.TXT", "photo.jpg",
                                                "notes.md",   "data.bin",   "a\\b"};
        std::vector<std::string> folders = {""};
        for (int made = 0; made < 40; ++made) {
            const std::string& parent = folders[random() % folders.size()];
            folders.push_back((parent.empty() ? "" : parent + "/") + "f" + std::to_string(made));
        }
        folders.push_back("keep/inner");
        folders.push_back("gone/deeper/deepest");
        for (std::size_t folder = 0; folder < folders.size(); ++folder) {
            const std::string below = folders[folder].empty() ? "" : folders[folder] + "/";
            fs::create_directories(vol(below.empty() ? "." : below));
            const int files = static_cast<int>(random() % 8);
            for (int file = 0; file < files; ++file) {
                const std::string name = random() % 2 ? names[random() % names.size()]
                                                      : "n" + std::to_string(random() % 60);
                const std::uintmax_t size = (random() % 4 == 0) ? 4096 : random() % 100000;
                ASSERT_TRUE(scratch.file("vol/" + below + name, size));
            }
        }
        for (int big = 0; big < 25; ++big) {
            ASSERT_TRUE(scratch.file("vol/" +
                                         folders[static_cast<std::size_t>(big) % folders.size()] +
                                         "/big" + std::to_string(big) + ".iso",
                                     1000000 + static_cast<std::uintmax_t>(big % 5) * 100000));
        }
        ASSERT_TRUE(scratch.file("vol/gone/deeper/linked.bin", 777777));
        scratch.hardLink("vol/gone/deeper/linked.bin", "vol/keep/linked-again.bin");
        ASSERT_TRUE(scratch.file("vol/keep/first.bin", 555555));
        scratch.hardLink("vol/keep/first.bin", "vol/gone/second-name.bin");
        fs::create_directory_symlink("../keep", vol("gone/to-keep"));
        ASSERT_TRUE(scratch.file("vol/keep/readme.txt", 12));
        ASSERT_TRUE(scratch.file("vol/keep/inner/readme.txt", 12));
    }

    void freshScanEquals(Scan& kept) {
        Scan fresh(files, drives, format, clock);
        fresh.scan('t');
        expectSameFigures(kept, fresh);
    }

    testmounts::ScratchMounts scratch;
    DriveTable drives;
    TrashPlaces places;
    LinuxFileSystem files;
    ValueFormat format;
    testsupport::ManualClock clock;
};

TEST_F(CleanUpRefreshTest, AfterEachChangeTheFiguresEqualAFreshScan) {
    Scan kept(files, drives, format, clock);
    kept.scan('t');
    LinuxCleanUpFileSystem space(places);
    RecordingCleanUpView spaceView;
    CleanUpActions actions(kept.model, kept.run, space, spaceView, format, places.homeTrash,
                           places.user);
    ASSERT_TRUE(actions.mayAct());

    const auto folder = [&](std::vector<std::string> names) {
        const FolderNode* node = nodeAt(*kept.model.root, names);
        EXPECT_NE(node, nullptr);
        return node ? actions.folderItem(*node) : std::nullopt;
    };
    const auto file = [&](std::vector<std::string> names, const std::string& name) {
        const FolderNode* node = nodeAt(*kept.model.root, names);
        EXPECT_NE(node, nullptr);
        struct stat status {};
        std::string relative;
        for (const std::string& part : names)
            relative += part + "/";
        lstat(vol(relative + name).c_str(), &status);
        // As the files list of the folder lists it.
        const std::optional<EntryIdentity> listed =
            testsupport::listedFileIdentity(vol(relative.empty() ? "" : relative), name);
        EXPECT_TRUE(listed.has_value());
        return node && listed ? actions.fileItem(*node, name, status.st_size, *listed)
                              : std::nullopt;
    };
    const std::string trash = ".Trash-" + std::to_string(places.user);
    struct Operation {
        std::string name;
        std::function<bool()> run;
        std::function<void()> expect;
    };
    std::int64_t before = 0;
    const auto infoBytes = [&](const std::string& name) {
        return static_cast<std::int64_t>(
            fs::file_size(vol(trash + "/info/" + name + ".trashinfo")));
    };
    const std::vector<Operation> operations = {
        {"a large file to the Trash",
         [&] { return actions.moveToTrash({*file({"keep"}, "first.bin")}); },
         [&] {
             // The item went into the Trash, which is on the drive: only its info file adds.
             EXPECT_EQ(kept.model.root->record.total(), before + infoBytes("first.bin"));
             EXPECT_NE(nodeAt(*kept.model.root, {trash, "files"}), nullptr);
         }},
        {"a folder with a link and a hard link to the Trash",
         [&] { return actions.moveToTrash({*folder({"gone"})}); },
         [&] { EXPECT_EQ(nodeAt(*kept.model.root, {"gone"}), nullptr); }},
        {"a file to the Trash",
         [&] { return actions.moveToTrash({*file({"keep"}, "readme.txt")}); }, [] {}},
        {"a second file of that name to the Trash",
         [&] {
             return actions.moveToTrash({*file({"keep", "inner"}, "readme.txt")});
         },
         [&] { EXPECT_TRUE(fs::exists(vol(trash + "/files/readme.txt.2"))); }},
        {"a hard link deleted whose other name lies in the Trash",
         [&] { return actions.deleteItems({*file({"keep"}, "linked-again.bin")}); },
         [&] { EXPECT_EQ(kept.model.root->record.total(), before); }},
        {"a folder deleted", [&] { return actions.deleteItems({*folder({"f0"})}); },
         [&] {
             EXPECT_EQ(nodeAt(*kept.model.root, {"f0"}), nullptr);
             EXPECT_LT(kept.model.root->record.total(), before);
         }},
        {"part of the Trash deleted",
         [&] {
             return actions.deleteItems({*folder({trash, "files", "gone"})});
         },
         [&] { EXPECT_LT(kept.model.root->record.total(), before); }},
        {"changes outside, then a rescan",
         [&] {
             fs::remove_all(vol("keep/inner"));
             EXPECT_TRUE(scratch.file("vol/new/huge.iso", 9000000));
             EXPECT_TRUE(scratch.file("vol/new/readme.txt", 3));
             return actions.rescanFolder("T:\\keep");
         },
         [&] { EXPECT_NE(nodeAt(*kept.model.root, {"new"}), nullptr); }},
    };
    for (const Operation& operation : operations) {
        SCOPED_TRACE(operation.name);
        before = kept.model.root->record.total();
        ASSERT_TRUE(operation.run());
        kept.run.waitForThreads();
        EXPECT_FALSE(kept.model.flags.ScanRunning);
        EXPECT_TRUE(spaceView.messages.empty()) << spaceView.messages.front();
        operation.expect();
        freshScanEquals(kept);
    }
    EXPECT_EQ(spaceView.offered, 0u);
}

// What cannot be done changes nothing: an item changed since the scan is left, the message
// says why, and the figures stay those of a fresh scan.
TEST_F(CleanUpRefreshTest, AnItemChangedSinceTheScanIsLeftAndTold) {
    Scan kept(files, drives, format, clock);
    kept.scan('t');
    LinuxCleanUpFileSystem space(places);
    RecordingCleanUpView spaceView;
    CleanUpActions actions(kept.model, kept.run, space, spaceView, format, places.homeTrash,
                           places.user);
    const std::optional<ChosenItem> keep = actions.folderItem(*nodeAt(*kept.model.root, {"keep"}));
    ASSERT_TRUE(keep);
    ASSERT_TRUE(scratch.file("vol/keep/added-later.txt", 5));
    ASSERT_TRUE(actions.deleteItems({*keep}));
    kept.run.waitForThreads();
    ASSERT_EQ(spaceView.messages.size(), 1u);
    EXPECT_EQ(spaceView.messages.front(),
              "T:\\keep was not deleted: it changed since the scan (Rescan folder shows it as it "
              "is now).");
    EXPECT_TRUE(fs::exists(vol("keep/first.bin")));
    freshScanEquals(kept);

    // Made anew since the scan with the same names and sizes: a folder of the tree, the
    // largest file of the Top 20 and a file of the files list. Each is told and left.
    const std::optional<ChosenItem> inner =
        actions.folderItem(*nodeAt(*kept.model.root, {"keep", "inner"}));
    const TopFileEntry& largest = kept.model.topFiles.front();
    ASSERT_NE(largest.Folder, nullptr);
    const std::optional<ChosenItem> top = actions.fileItemIn(
        nativeFolderPath(*largest.Folder, kept.run.scanDrive().drive->mountPoint),
        largest.FolderPath, largest.FileName, largest.FileSize,
        EntryIdentity{largest.Device, largest.Inode, largest.Life});
    const std::optional<EntryIdentity> listed =
        testsupport::listedFileIdentity(vol("keep"), "readme.txt");
    ASSERT_TRUE(inner && top && listed);
    const std::optional<ChosenItem> row =
        actions.fileItem(*nodeAt(*kept.model.root, {"keep"}), "readme.txt", 12, *listed);
    ASSERT_TRUE(row);
    const std::string topPath = top->item.way.nativePath();
    const auto sizeOf = [](const std::string& path) { return fs::file_size(path); };
    const std::uintmax_t topSize = sizeOf(topPath);
    fs::remove(topPath);
    ASSERT_TRUE(scratch.file(topPath.substr(scratch.path("").size()), topSize));
    fs::remove(vol("keep/readme.txt"));
    ASSERT_TRUE(scratch.file("vol/keep/readme.txt", 12));
    fs::remove_all(vol("keep/inner"));
    ASSERT_TRUE(scratch.file("vol/keep/inner/readme.txt", 12));

    spaceView.messages.clear();
    ASSERT_TRUE(actions.deleteItems({*inner}));
    kept.run.waitForThreads();
    ASSERT_TRUE(actions.moveToTrash({*top, *row}));
    kept.run.waitForThreads();
    ASSERT_EQ(spaceView.messages.size(), 2u);
    EXPECT_EQ(spaceView.messages[0],
              "T:\\keep\\inner was not deleted: it changed since the scan (Rescan folder shows it "
              "as it is now).");
    EXPECT_EQ(spaceView.messages[1],
              top->pathText +
                  " was not moved: it changed since the scan (Rescan folder shows it "
                  "as it is now).\nT:\\keep\\readme.txt was not moved: it changed since the scan "
                  "(Rescan folder shows it as it is now).");
    EXPECT_TRUE(fs::exists(vol("keep/inner/readme.txt")));
    EXPECT_TRUE(fs::exists(vol("keep/readme.txt")));
    EXPECT_TRUE(fs::exists(topPath));
    freshScanEquals(kept);
}

// Move to Trash does not apply to what lies in a trash, nor to a folder that holds the home
// trash.
TEST_F(CleanUpRefreshTest, WhatLiesInATrashIsTold) {
    fs::create_directories(vol("home/me/.local/share/Trash/files"));
    fs::create_directories(vol(".Trash-" + std::to_string(places.user) + "/files/old"));
    Scan kept(files, drives, format, clock);
    kept.scan('t');
    LinuxCleanUpFileSystem space(places);
    RecordingCleanUpView spaceView;
    CleanUpActions actions(kept.model, kept.run, space, spaceView, format,
                           vol("home/me/.local/share/Trash"), places.user);
    const std::vector<std::pair<std::vector<std::string>, bool>> cases = {
        {{"home"}, true},
        {{"home", "me", ".local", "share", "Trash", "files"}, true},
        {{".Trash-" + std::to_string(places.user), "files", "old"}, true},
        {{"keep"}, false},
        {{"keep", "inner"}, false},
    };
    for (const auto& [names, inTrash] : cases) {
        SCOPED_TRACE(names.back());
        const FolderNode* node = nodeAt(*kept.model.root, names);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(actions.liesInTrash(*actions.folderItem(*node)), inTrash);
    }
}

}  // namespace
}  // namespace vorlent
