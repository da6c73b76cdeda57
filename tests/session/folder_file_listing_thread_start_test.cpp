// A listing of the selected folder's files whose thread cannot be started: it ends at once as
// a listing of nothing does (the list empty, the page control enabled, "Ready"), with the
// application's error box, and no folder counts as listed, so choosing the page again lists.
// With a starter that refuses, and for a user at the system's limit.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/fs/drive_table.h"
#include "engine/scan_model.h"
#include "engine/value_format.h"
#include "session/listing/folder_file_listing.h"
#include "tests/engine/thread_limit.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/refusing_starter.h"

namespace vorlent {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Notes every call as it is made, from any thread: "pagelister 1", "clear", "status Ready",
// "rows 2", "error box <message>"; keeps the rows.
class NotingFileListView final : public FileListView {
public:
    void setStatus(ListingNumber, const std::string& text) override { note("status " + text); }
    void setPagelisterEnabled(ListingNumber, bool enabled) override {
        note(enabled ? "pagelister 1" : "pagelister 0");
    }
    void clearFileList() override {
        note("clear");
        std::lock_guard lock(mutex_);
        rows_.clear();
    }
    void addFileRows(ListingNumber, std::vector<FileRow> rows) override {
        note("rows " + std::to_string(rows.size()));
        std::lock_guard lock(mutex_);
        for (FileRow& row : rows)
            rows_.push_back(std::move(row.name));
    }
    void showErrorBox(const std::string& message) override { note("error box " + message); }

    std::vector<std::string> takeLines() {
        std::lock_guard lock(mutex_);
        return std::move(lines_);
    }
    std::vector<std::string> rows() {
        std::lock_guard lock(mutex_);
        return rows_;
    }

private:
    void note(std::string line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }

    std::mutex mutex_;
    std::vector<std::string> lines_;
    std::vector<std::string> rows_;
};

// The drive c with a file in its root and two in C:\DOS, scanned into a tree.
struct ListingParts {
    ListingParts() {
        memory.addFile("/c/IO.SYS", 40);
        memory.addFile("/c/DOS/EDIT.COM", 7);
        memory.addFile("/c/DOS/MEM.EXE", 8);
        drives.add(Drive{'c', "/c", "ext4", "", DriveKind::Fixed});
        drive = resolveScanDrive('C', drives);
        model.root = std::make_unique<FolderNode>();
        model.root->record.FolderName = "C:\\";
        auto dos = std::make_unique<FolderNode>();
        dos->record.FolderName = "DOS";
        dosNode = &model.root->addChild(std::move(dos));
    }

    MemoryFileSystem memory;
    DriveTable drives;
    ScanDrive drive;
    ScanModel model;
    ValueFormat format;
    NotingFileListView view;
    const FolderNode* dosNode = nullptr;
};

struct FolderFileListingThreadStartTest : ::testing::Test, ListingParts {
    void list(const FolderNode* folder) {
        listing.listSelectedFolder(folder, drive);
        listing.waitForListing();
    }

    RefusingStarter starter{1};
    FolderFileListing listing{model, memory, view, format, starter};
};

TEST_F(FolderFileListingThreadStartTest,
       EndsAsAListingOfNothingWithTheErrorBoxAndTheNextChoiceLists) {
    // A listing that runs, so that the refused one has rows to empty.
    list(dosNode);
    ASSERT_THAT(view.rows(), ElementsAre("EDIT.COM", "MEM.EXE"));
    view.takeLines();

    EXPECT_NO_THROW(list(model.root.get()));
    EXPECT_THAT(view.takeLines(),
                ElementsAre("pagelister 0", "clear", "pagelister 1", "status Ready",
                            std::string("error box ") + kNoThreadMessage));
    EXPECT_THAT(view.rows(), IsEmpty());
    EXPECT_FALSE(model.flags.FileListRunning);
    EXPECT_EQ(model.ListedNode.load(), nullptr);
    EXPECT_EQ(listing.FileListPath(), "");

    // Choosing the page again, for the same folder, lists it once a thread can be started.
    starter.allow(1);
    list(model.root.get());
    EXPECT_THAT(view.takeLines(), ElementsAre("pagelister 0", "clear", "status Scanning files...",
                                              "rows 1", "pagelister 1", "status Ready"));
    EXPECT_THAT(view.rows(), ElementsAre("IO.SYS"));
    EXPECT_EQ(model.ListedNode.load(), model.root.get());
    EXPECT_EQ(listing.FileListPath(), "C:\\");
    EXPECT_FALSE(model.flags.FileListRunning);
}

TEST(FolderFileListingThreadLimitTest, AUserAtTheThreadLimitGetsTheErrorBox) {
    // Room for the child itself and no thread.
    const std::optional<std::string> failure = threadlimit::runUnderThreadLimit(1, [] {
        ListingParts parts;
        FolderFileListing listing(parts.model, parts.memory, parts.view, parts.format);
        listing.listSelectedFolder(parts.model.root.get(), parts.drive);
        listing.waitForListing();
        const std::vector<std::string> lines = parts.view.takeLines();
        if (lines.empty() || lines.back() != std::string("error box ") + kNoThreadMessage)
            return "the last call was " + (lines.empty() ? std::string("none") : lines.back());
        if (parts.model.flags.FileListRunning)
            return std::string("the listing was left running");
        return std::string();
    });
    if (!failure)
        GTEST_SKIP() << "a child at the thread limit cannot be arranged here";
    EXPECT_EQ(*failure, "");
}

}  // namespace
}  // namespace vorlent
