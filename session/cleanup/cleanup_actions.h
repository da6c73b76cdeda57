#pragma once
// "Move to Trash", "Delete..." and "Rescan folder" on what the windows show: a folder of the
// tree, a file of the selected folder, a file of the Top 20. Each runs off the window thread
// inside a refresh of the scan (ScanRun::RefreshScan): the change is made first, then the
// drive is walked again and the new figures replace the old in place, so that every figure
// the windows show is what a fresh scan would show.
//
// Items are named by the names the scan listed, never by a path text; the file system
// reaches each again from the volume's root and acts only while it is what was listed
// (cleanup_file_system.h).

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/fs/cleanup_file_system.h"
#include "engine/scan_model.h"
#include "engine/value_format.h"
#include "engine/walk/scan_drive.h"
#include "session/scan/scan_run.h"

namespace vorlent {

// An item the user picked, with what the windows tell of it.
struct ChosenItem {
    ListedItem item;
    std::string pathText;    // "C:\a\b", as the windows show paths
    std::int64_t bytes = 0;  // as the scan counted them: the folder's total, the file's size
    std::int64_t files = 0;  // files in it and below; 1 for a file
};

// What the actions show. Calls come from the window thread and from the refresh's thread;
// the implementation carries them out on the window thread in the order made.
class CleanUpView {
public:
    virtual ~CleanUpView() = default;
    virtual void setStatus(const std::string& text) = 0;
    // A plain message window with the program's title and an OK button.
    virtual void showMessage(const std::string& text) = 0;
    // No trash could take these items: the window asks whether to delete them instead (the
    // question of deletionQuestion, after why), default No, and calls deleteItems on Yes.
    virtual void offerDeletion(std::vector<ChosenItem> items, const std::string& why) = 0;
};

class CleanUpActions {
public:
    // homeTrash: the user's home trash (TrashPlaces), whose items Move to Trash leaves alone;
    // user: the uid that names the volumes' trashes.
    CleanUpActions(ScanModel& model, ScanRun& run, CleanUpFileSystem& files, CleanUpView& view,
                   const ValueFormat& format, std::string homeTrash, unsigned user);

    // No scan is being prepared or runs, no shutdown is under way, a tree is shown.
    bool mayAct() const;

    // The folder as an item; none for the tree's root (the drive itself) and where the drive
    // names no volume.
    std::optional<ChosenItem> folderItem(const FolderNode& folder) const;
    // A file directly in the folder, of that name, size and identity as listed.
    std::optional<ChosenItem> fileItem(const FolderNode& folder, std::string_view name,
                                       std::int64_t size, const EntryIdentity& identity) const;
    // A file of the folder of that native path (as the Top 20 rows hold it, built from the
    // listed names) and path text; none when the folder lies outside the drive's mount point.
    std::optional<ChosenItem> fileItemIn(const std::string& nativeFolder,
                                         const std::string& folderPathText, std::string_view name,
                                         std::int64_t size, const EntryIdentity& identity) const;
    // The item lies in one of the drive's trash folders or the home trash, or is one, or is a
    // folder that holds the home trash.
    bool liesInTrash(const ChosenItem& item) const;

    // "Delete ...?" with the path text (or the number of items), the size and the number of
    // files.
    std::string deletionQuestion(const std::vector<ChosenItem>& items) const;

    // Start the change and the refresh; false when none may start now (mayAct) or no
    // thread could be started.
    bool moveToTrash(std::vector<ChosenItem> items);
    bool deleteItems(std::vector<ChosenItem> items);
    // Walks again for what changed outside the program, the folder named in the status bar.
    bool rescanFolder(const std::string& pathText);

private:
    void trashAll(const std::vector<ChosenItem>& items);
    void deleteAll(const std::vector<ChosenItem>& items);
    std::string itemsText(const std::vector<ChosenItem>& items) const;

    ScanModel& model_;
    ScanRun& run_;
    CleanUpFileSystem& files_;
    CleanUpView& view_;
    const ValueFormat& format_;
    std::string homeTrash_;
    std::string volumeTrashName_;  // ".Trash-UID"
    // Items that no trash took, offered for deletion once the refresh has ended.
    std::mutex offerMutex_;
    std::vector<ChosenItem> noTrash_;
    std::string noTrashWhy_;
};

// Why the file system left an item as it was, for a message: "it changed since the scan".
std::string whyUnchanged(int error);

}  // namespace vorlent
