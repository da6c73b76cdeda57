#pragma once
// The file list's view of the main window: what the listing of the selected folder's files
// shows in filelist, Pagelister and the status bar. The listing thread's calls are handed to
// the window thread in the order it made them; a call that names a listing is carried out only
// if that listing is still the current one when its turn comes, so nothing of a listing that a
// rescan cut short reaches the controls that the new scan owns, not even a call already queued.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "session/listing/folder_file_listing.h"
#include "session/listing/listed_file_identities.h"
#include "toolkit/job_changes.h"
#include "toolkit/message_boxes.h"
#include "ui/main_window_widgets.h"

namespace vorlent {

class FileListWindowView final : public FileListView {
public:
    explicit FileListWindowView(FileListWidgets widgets);

    // The listing whose numbers decide which calls are carried out; set before it starts one.
    void setListing(const FolderFileListing& listing) {
        changes_.follow([&listing](JobNumber job) { return listing.isCurrent(job); });
    }
    // Window thread: while kept, the listings leave the status bar as it is (a listing made
    // anew after a move to the Trash keeps the text that tells of the move).
    void keepStatus(bool kept) { statusKept_ = kept; }

    void setStatus(ListingNumber listing, const std::string& text) override;
    void setPagelisterEnabled(ListingNumber listing, bool enabled) override;
    void clearFileList() override;
    void addFileRows(ListingNumber listing, std::vector<FileRow> rows) override;

    // A listed file with other names (hard links), found by its name in the folder.
    struct LinkedFile {
        std::uint32_t linkCount = 1;
        std::int64_t size = 0;
    };
    // Window thread: the listed file of that name when it has other names; nullptr else.
    const LinkedFile* linkedFile(std::string_view name) const;
    // Window thread: the bytes of the listed files that have one name only, and of the others.
    std::int64_t singleNameBytes() const { return singleNameBytes_; }
    std::int64_t linkedBytes() const { return linkedBytes_; }
    // Window thread: which file each listed row was, by its name.
    const ListedFileIdentities& identities() const { return identities_; }

private:
    FileListWidgets widgets_;
    // Of the rows the list holds, written on the window thread only.
    std::unordered_map<std::string, LinkedFile> linkedFiles_;
    ListedFileIdentities identities_;
    std::int64_t singleNameBytes_ = 0;
    std::int64_t linkedBytes_ = 0;
    toolkit::JobChanges changes_;
    bool statusKept_ = false;

public:
    // The boxes the error box is shown through; set before a listing starts.
    void setMessageBoxes(toolkit::MessageBoxes& messageBoxes) { messageBoxes_ = &messageBoxes; }
    void showErrorBox(const std::string& message) override;

private:
    toolkit::MessageBoxes* messageBoxes_ = nullptr;
};

}  // namespace vorlent
