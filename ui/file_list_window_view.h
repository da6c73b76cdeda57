#pragma once
// The file list's view of the main window: what the listing of the selected folder's files
// shows in filelist, Pagelister and the status bar. The listing thread's calls are handed to
// the window thread in the order it made them; a call that names a listing is carried out only
// if that listing is still the current one when its turn comes, so nothing of a listing that a
// rescan cut short reaches the controls that the new scan owns, not even a call already queued.

#include <string>
#include <vector>

#include "session/listing/folder_file_listing.h"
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

    void setStatus(ListingNumber listing, const std::string& text) override;
    void setPagelisterEnabled(ListingNumber listing, bool enabled) override;
    void clearFileList() override;
    void addFileRows(ListingNumber listing, std::vector<FileRow> rows) override;

private:
    FileListWidgets widgets_;
    toolkit::JobChanges changes_;

public:
    // The boxes the error box is shown through; set before a listing starts.
    void setMessageBoxes(toolkit::MessageBoxes& messageBoxes) { messageBoxes_ = &messageBoxes; }
    void showErrorBox(const std::string& message) override;

private:
    toolkit::MessageBoxes* messageBoxes_ = nullptr;
};

}  // namespace vorlent
