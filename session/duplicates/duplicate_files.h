#pragma once
// The duplicate files dialog's behaviour: ShowDuplicates, the retrieval of every file of one
// name on a background thread of its own (DupRetrieveThread), the any-extension box, the
// enabling of Delete, the deletion of the selected rows' files and the re-scan that Close
// offers after a deletion. The dialog state (SearchRoot, SearchName, SavedName, ExpectedCount,
// AnyExtension, DriveChanged) lives here and outlasts every opening of the dialog.
//
// Who calls what:
//  - Window thread: ShowDuplicates from the Duplicates page's double-click; CheckBox1Click,
//    filelistClick, filelistDeletion, DeleteClick and CloseClick from the dialog's controls;
//    isCurrent from the view, each time it carries out a call that names a retrieval.
//  - DupFileView: the window thread starts each retrieval (its status text, CheckBox1
//    disabled, the list's update opened and every row removed, so that Delete ends disabled);
//    the retrieval thread makes every later call: the sorted rows in one insertion, "Ready",
//    the list's update closed, CheckBox1 enabled.
//
// One retrieval at a time: a ShowDuplicates or a toggle while one runs ends it at its next stop
// test (after the entry in hand), waits for its thread and then starts the new one; nothing of
// the ended one reaches the dialog afterwards. While a retrieval searches, a click on the list
// does not enable Delete and DeleteClick does nothing; the list it fills is empty meanwhile.
//
// A retrieval whose thread cannot be started ends at once as one that found nothing, with a
// message that gives the system's reason; a toggle or another ShowDuplicates tries anew.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "engine/fs/drive_table.h"
#include "engine/fs/dup_dialog_file_system.h"
#include "engine/threads/thread_starter.h"
#include "engine/value_format.h"
#include "session/duplicates/dup_date_time.h"
#include "session/duplicates/dup_file_view.h"
#include "session/duplicates/dup_search.h"

namespace vorlent {

inline constexpr char kRescanCaption[] = "Drive Information Changed";
inline constexpr char kRescanQuestion[] =
    "The contents of the drive have changed, re-scan drive now?";

// The status text of a retrieval for that SearchName.
std::string RetrievingText(const std::string& searchName);

struct DuplicateFilesParts {
    DupDialogFileSystem& fileSystem;
    const DriveTable& drives;  // maps SearchRoot to its volume's root
    const ValueFormat& format;
    DateTimeSeparators separators;
    // Threads for a search; 0: as many as the walk takes for the drive.
    unsigned searchThreads = 0;
};

class DuplicateFiles {
public:
    // Every reference must outlive this object; the retrieval threads are started by threads.
    DuplicateFiles(DuplicateFilesParts parts, DupFileView& view,
                   ThreadStarter& threads = systemThreads());
    // Ends a retrieval under way and waits for its thread.
    ~DuplicateFiles();

    DuplicateFiles(const DuplicateFiles&) = delete;
    DuplicateFiles& operator=(const DuplicateFiles&) = delete;

    // CheckBox1 cleared and AnyExtension off (no retrieval of its own), the dialog shown,
    // SearchRoot, SearchName and ExpectedCount set, the status text, a retrieval started.
    void ShowDuplicates(const std::string& root, const std::string& name, std::int32_t count);
    // The user ticked (checked) or cleared CheckBox1.
    void CheckBox1Click(bool checked);
    // A mouse click on the list: Delete enabled when a row is selected, disabled when none is.
    void filelistClick();
    // A row was removed: Delete disabled when no row is selected.
    void filelistDeletion();
    // Deletes the selected rows' files; Delete ends disabled when no row is left selected, and
    // with no row selected nothing is asked.
    void DeleteClick();
    // Hides the dialog; after a deletion, offers a re-scan of SearchRoot's drive.
    void CloseClick();

    // How the re-scan starts: the main window's scan of that drive letter; true when a scan was
    // started (false while one is being prepared or runs, or after Close).
    void setRescan(std::function<bool(char letter)> rescan) { rescan_ = std::move(rescan); }

    // Any thread: whether the retrieval of that number is the current one.
    bool isCurrent(RetrievalNumber retrieval) const { return retrievals_.isCurrent(retrieval); }
    // Whether a retrieval is still searching: its list is empty until it has done so.
    bool isRetrieving() const { return searching_.load() != 0; }
    // The files of the searched drive are on this machine, so that they can be deleted.
    bool deletionOffered() const;
    // Waits until the retrieval thread (if any) has ended (tests, benchmarks).
    void waitForRetrieval();

    const std::string& SearchRoot() const { return SearchRoot_; }
    const std::string& SearchName() const { return SearchName_; }
    const std::string& SavedName() const { return SavedName_; }
    std::int32_t ExpectedCount() const { return ExpectedCount_; }
    bool AnyExtension() const { return AnyExtension_; }
    bool DriveChanged() const { return DriveChanged_; }

private:
    struct Retrieval {
        RetrievalNumber number = 0;
        bool search = false;  // false when SearchRoot or SearchName is empty
        DupSearchRequest request;
    };

    // Ends the current retrieval (if any) and waits for it; returns the new one's number.
    RetrievalNumber nextRetrieval();
    // The retrieval's first steps, on the window thread, and its thread.
    void startRetrieval(RetrievalNumber number);
    void DupRetrieveThread(Retrieval retrieval);
    // The retrieval's last steps: its rows in the list, "Ready", CheckBox1 enabled.
    void showRows(RetrievalNumber number, std::vector<DupRow> rows);
    // Enables or disables Delete and remembers which (window thread).
    void setDeleteEnabled(bool enabled);

    DuplicateFilesParts parts_;
    DupFileView& view_;
    ThreadStarter& threads_;
    std::function<bool(char)> rescan_;

    std::string SearchRoot_;
    std::string SearchName_;
    std::string SavedName_;
    std::int32_t ExpectedCount_ = 0;
    bool AnyExtension_ = false;
    bool DriveChanged_ = false;
    // What Delete shows: disabled when the dialog is made; changed only through this object.
    bool deleteEnabled_ = false;

    NumberedJobs retrievals_;
    std::atomic<RetrievalNumber> searching_{0};
    std::jthread thread_;
};

}  // namespace vorlent
