#include "session/duplicates/duplicate_files.h"

#include <utility>

#include "engine/search/search_threads.h"
#include "engine/text.h"
#include "session/duplicates/dup_deletion.h"
#include "session/duplicates/dup_name_pattern.h"

namespace vorlent {

namespace {

constexpr char kReadyText[] = "Ready";

}  // namespace

std::string RetrievingText(const std::string& searchName) {
    return "Retrieving information for all [" + searchName + "] files";
}

DuplicateFiles::DuplicateFiles(DuplicateFilesParts parts, DupFileView& view, ThreadStarter& threads)
    : parts_(std::move(parts)), view_(view), threads_(threads) {}

DuplicateFiles::~DuplicateFiles() {
    // Nobody is left to show the rest of the retrieval.
    nextRetrieval();
}

void DuplicateFiles::ShowDuplicates(const std::string& root, const std::string& name,
                                    std::int32_t count) {
    const RetrievalNumber retrieval = nextRetrieval();
    view_.setCheckBoxChecked(false);
    AnyExtension_ = false;
    view_.showDialog();
    SearchRoot_ = root;
    SearchName_ = name;
    ExpectedCount_ = count;
    view_.setStatus(retrieval, RetrievingText(SearchName_));
    startRetrieval(retrieval);
}

void DuplicateFiles::CheckBox1Click(bool checked) {
    const RetrievalNumber retrieval = nextRetrieval();
    if (checked) {
        SavedName_ = SearchName_;
        AnyExtension_ = true;
        SearchName_ = AnyExtensionPattern(SearchName_);
    } else {
        SearchName_ = SavedName_;
        AnyExtension_ = false;
    }
    view_.setStatus(retrieval, RetrievingText(SearchName_));
    startRetrieval(retrieval);
}

void DuplicateFiles::filelistClick() {
    // The list a retrieval fills is empty until it is done; Delete waits for it.
    if (isRetrieving())
        return;
    if (view_.hasSelectedRow()) {
        // Where the files are not on this machine (a scan file's tree) nothing is deleted.
        setDeleteEnabled(deletionOffered());
    } else if (deleteEnabled_) {
        // A click that took the last row out of the selection (Ctrl and a click).
        setDeleteEnabled(false);
    }
}

bool DuplicateFiles::deletionOffered() const {
    return parts_.fileSystem.deletesIn(
        parts_.drives.nativePath(SearchRoot_).value_or(std::string()));
}

void DuplicateFiles::filelistDeletion() {
    if (!view_.hasSelectedRow())
        setDeleteEnabled(false);
}

void DuplicateFiles::DeleteClick() {
    if (isRetrieving() || !deletionOffered())
        return;
    // Delete with no row selected would ask its question about nothing.
    if (!view_.hasSelectedRow()) {
        setDeleteEnabled(false);
        return;
    }
    if (DeleteSelectedRows(view_, parts_.fileSystem))
        DriveChanged_ = true;
    // A protected file answered No leaves its row deselected, and no removal may come after
    // it to disable Delete: every deletion ends with Delete disabled when nothing is selected.
    if (deleteEnabled_ && !view_.hasSelectedRow())
        setDeleteEnabled(false);
}

void DuplicateFiles::setDeleteEnabled(bool enabled) {
    deleteEnabled_ = enabled;
    view_.setDeleteEnabled(enabled);
}

void DuplicateFiles::CloseClick() {
    view_.hideDialog();
    if (!DriveChanged_)
        return;
    if (view_.ask({kRescanCaption, kRescanQuestion, DupAnswer::Yes}) != DupAnswer::Yes)
        return;
    // A Yes that starts no scan leaves the question due at the next Close.
    if (!SearchRoot_.empty() && rescan_ && rescan_(lowerAscii(SearchRoot_.front())))
        DriveChanged_ = false;
}

RetrievalNumber DuplicateFiles::nextRetrieval() {
    RetrievalNumber next = retrievals_.begin();
    // The ended retrieval stops after the entry in hand.
    waitForRetrieval();
    return next;
}

void DuplicateFiles::startRetrieval(RetrievalNumber number) {
    view_.setCheckBoxEnabled(number, false);
    view_.beginListUpdate(number);
    view_.clearRows(number);

    Retrieval retrieval;
    retrieval.number = number;
    retrieval.search = !SearchRoot_.empty() && !SearchName_.empty();
    retrieval.request.rootText = SearchRoot_;
    retrieval.request.volumeRoot = parts_.drives.nativePath(SearchRoot_).value_or(std::string());
    retrieval.request.match = DupNameMatch::forSearch(SearchName_, AnyExtension_);
    if (!AnyExtension_)
        retrieval.request.stopCount = ExpectedCount_;
    searching_.store(number);
    StartedThread started = threads_.start([this, retrieval = std::move(retrieval)]() mutable {
        DupRetrieveThread(std::move(retrieval));
    });
    if (started) {
        thread_ = std::move(started.thread);
        return;
    }
    showRows(number, {});
    view_.showMessage(started.error.message() + ".");
}

void DuplicateFiles::DupRetrieveThread(Retrieval retrieval) {
    const RetrievalNumber number = retrieval.number;
    std::vector<DupRow> rows;
    if (retrieval.search) {
        const unsigned threads = parts_.searchThreads != 0
                                     ? parts_.searchThreads
                                     : defaultSearchThreads(retrieval.request.volumeRoot);
        DupSearchResult result = SearchDuplicates(
            {parts_.fileSystem, parts_.format, parts_.separators}, retrieval.request,
            [this, number] { return !isCurrent(number); }, threads);
        if (result.cut)
            return;
        rows = std::move(result.rows);
        SortDuplicateRows(rows);
    }
    showRows(number, std::move(rows));
}

void DuplicateFiles::showRows(RetrievalNumber number, std::vector<DupRow> rows) {
    // The list holds none of the rows until they all go in at once.
    RetrievalNumber searching = number;
    searching_.compare_exchange_strong(searching, 0);
    retrievals_.tell(number, [&] { view_.addRows(number, std::move(rows)); });
    retrievals_.tell(number, [&] { view_.setStatus(number, kReadyText); });
    retrievals_.tell(number, [&] { view_.endListUpdate(number); });
    retrievals_.tell(number, [&] { view_.setCheckBoxEnabled(number, true); });
}

void DuplicateFiles::waitForRetrieval() {
    if (thread_.joinable())
        thread_.join();
}

}  // namespace vorlent
