#pragma once
// The duplicate files dialog's behaviour over an in-memory drive c (the folder /c), with the
// dialog recorded (recording_dup_file_view.h) and a search that can be held at an entry.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/fs/drive_table.h"
#include "tests/support/listing_dup_dialog_file_system.h"
#include "session/duplicates/duplicate_files.h"
#include "tests/session/recording_dup_file_view.h"
#include "tests/support/forwarding_file_system.h"
#include "tests/support/gate.h"
#include "tests/support/memory_file_system.h"

namespace vorlent {

// Passes every call on; a listing that reads the held entry waits at the gate first, once.
class HoldingFileSystem final : public testsupport::ForwardingFileSystem {
public:
    explicit HoldingFileSystem(FileSystem& inner) : ForwardingFileSystem(inner) {}

    // Call this while no search runs, since held_ has no lock; once an entry has been held, a
    // later name holds nothing because passed_ stays true.
    void holdAt(std::string entry) { held_ = std::move(entry); }
    testsupport::Gate gate;

    std::unique_ptr<DirectoryListing> openListing(const std::string& folder,
                                                  std::string_view pattern) override {
        ++listingsOpened;
        return testsupport::wrapListing<Listing>(inner().openListing(folder, pattern), *this);
    }

    // Counts the root and each subfolder, before the open is tried: a root with 21 subfolders, all
    // searched, adds 22.
    std::atomic<int> listingsOpened{0};

private:
    class Listing final : public testsupport::ForwardingListing {
    public:
        Listing(std::unique_ptr<DirectoryListing> inner, HoldingFileSystem& owner)
            : ForwardingListing(std::move(inner)), owner_(owner) {}
        bool next(DirEntry& entry) override {
            if (!inner().next(entry))
                return false;
            // The exchange comes last, so that only a matching entry uses up the single hold; the
            // searcher has not yet received that entry while it waits.
            if (!owner_.held_.empty() && entry.name == owner_.held_ &&
                !owner_.passed_.exchange(true))
                owner_.gate.arriveAndWait();
            return true;
        }
        // Subfolders open through their parent's listing, not openListing, so without wrapping
        // here the hold and the count would stop at the root.
        std::unique_ptr<DirectoryListing> openSubfolder(std::string_view name,
                                                        std::string_view pattern) override {
            ++owner_.listingsOpened;
            return testsupport::wrapListing<Listing>(inner().openSubfolder(name, pattern), owner_);
        }

    private:
        HoldingFileSystem& owner_;
    };

    std::string held_;
    std::atomic<bool> passed_{false};
};

class DupFilesTest : public ::testing::Test {
protected:
    DupFilesTest() {
        setenv("TZ", "UTC", 1);
        tzset();
        memory.addFolder("/c");
        drives.add(Drive{'c', "/c", "ext4", "", DriveKind::Fixed});
        // The dialog's placeholder row.
        DupRow placeholder;
        placeholder.name = "Filename";
        placeholder.location = placeholder.sizeText = placeholder.dateText = "N/A";
        view.rows.push_back(placeholder);
        view.selected.push_back(false);
        // The dialog takes the view in its constructor, so the link back can be set only once both
        // exist.
        view.files = &files;
    }

    // ShowDuplicates, then the retrieval's calls carried out once it has ended.
    void show(const std::string& name, std::int32_t count, const std::string& root = "c:") {
        files.ShowDuplicates(root, name, count);
        view.finishRetrieval();
    }
    void toggle(bool checked) {
        view.checked = checked;
        files.CheckBox1Click(checked);
        view.finishRetrieval();
    }

    MemoryFileSystem memory;
    HoldingFileSystem holding{memory};
    ListingDupDialogFileSystem listed{holding, memory};
    DriveTable drives;
    ValueFormat format;
    RecordingDupFileView view;
    DuplicateFiles files{{listed, drives, format, DateTimeSeparators{}, 1}, view};
};

constexpr std::int64_t kDaySeconds = 24 * 60 * 60;

}  // namespace vorlent
