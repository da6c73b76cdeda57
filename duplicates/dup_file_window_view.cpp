#include "duplicates/dup_file_window_view.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QStatusBar>
#include <memory>
#include <utility>

#include "duplicates/dup_file_info.h"
#include "session/duplicates/duplicate_files.h"
#include "toolkit/focus_keeping.h"
#include "toolkit/list_row.h"
#include "toolkit/report_list_view.h"
#include "toolkit/text.h"

namespace vorlent {

namespace {

// The file a row lists, owned by the row.
struct ListedFileData final : toolkit::RowData {
    explicit ListedFileData(ListedFile listed) : file(std::move(listed)) {}
    ListedFile file;
};

toolkit::Answer toolkitAnswer(DupAnswer answer) {
    return answer == DupAnswer::Yes ? toolkit::Answer::Yes : toolkit::Answer::No;
}

}  // namespace

DupFileWindowView::DupFileWindowView(TDupFileInfo& dialog, toolkit::MessageBoxes& messageBoxes)
    : dialog_(dialog), messageBoxes_(messageBoxes), changes_(&dialog) {}

void DupFileWindowView::setFiles(const DuplicateFiles& files) {
    changes_.follow([&files](JobNumber job) { return files.isCurrent(job); });
}

void DupFileWindowView::setStatus(RetrievalNumber retrieval, const std::string& text) {
    changes_.post(retrieval,
                  [this, text] { dialog_.Status1->showMessage(toolkit::displayText(text)); });
}

void DupFileWindowView::setCheckBoxEnabled(RetrievalNumber retrieval, bool enabled) {
    // Space on the box starts a retrieval, which disables the box: the focus waits on the
    // dialog and comes back to the box, so that the next Space toggles it again.
    changes_.post(retrieval, [this, enabled] {
        toolkit::setEnabledKeepingFocus(*dialog_.CheckBox1, enabled);
    });
}

// The list is not frozen while a retrieval runs: it is emptied as the retrieval begins and
// gets no row until all of them go in at once, so it shows no change of the retrieval until
// then. Frozen, it would not be drawn at all: on the first opening the whole list, header
// included, would stay black, and later the last name's rows would stay on screen.
void DupFileWindowView::beginListUpdate(RetrievalNumber) {}

void DupFileWindowView::endListUpdate(RetrievalNumber) {}

void DupFileWindowView::clearRows(RetrievalNumber retrieval) {
    changes_.post(retrieval, [this] { dialog_.filelist->clear(); });
}

void DupFileWindowView::addRows(RetrievalNumber retrieval, std::vector<DupRow> rows) {
    // The rows are made on the retrieval thread, so the window thread only inserts them.
    auto listRows = std::make_shared<std::vector<toolkit::ListRow>>();
    listRows->reserve(rows.size());
    for (DupRow& row : rows) {
        toolkit::ListRow listRow;
        listRow.caption = std::move(row.name);
        listRow.subItems = {std::move(row.location), std::move(row.sizeText),
                            std::move(row.dateText)};
        listRow.data = std::make_unique<ListedFileData>(std::move(row.file));
        listRows->push_back(std::move(listRow));
    }
    changes_.post(retrieval, [this, listRows] { dialog_.filelist->addRows(std::move(*listRows)); });
}

void DupFileWindowView::showDialog() {
    dialog_.showInFront();
}

void DupFileWindowView::hideDialog() {
    dialog_.hide();
}

void DupFileWindowView::setCheckBoxChecked(bool checked) {
    // Only a click is the user's toggle: setting the box reports none.
    dialog_.CheckBox1->setChecked(checked);
}

void DupFileWindowView::setDeleteEnabled(bool enabled) {
    dialog_.Delete->setEnabled(enabled);
}

int DupFileWindowView::rowCount() const {
    return dialog_.filelist->rowCount();
}

bool DupFileWindowView::hasSelectedRow() const {
    return dialog_.filelist->selectionModel()->hasSelection();
}

bool DupFileWindowView::isRowSelected(int row) const {
    return dialog_.filelist->isRowSelected(row);
}

void DupFileWindowView::deselectRow(int row) {
    dialog_.filelist->setRowSelected(row, false);
}

void DupFileWindowView::focusRow(int row) {
    dialog_.filelist->setFocusedRow(row);
    dialog_.filelist->scrollToRow(row);
}

// Returns null for a row out of range and, through the dynamic_cast, for a row that carries no
// data or data of another kind. The pointer leads into data that the row owns, so it must not be
// used after the row is removed or the list cleared.
const ListedFile* DupFileWindowView::listedFile(int row) const {
    if (row < 0 || row >= rowCount())
        return nullptr;
    const auto* data = dynamic_cast<const ListedFileData*>(dialog_.filelist->rowData(row));
    return data != nullptr ? &data->file : nullptr;
}

void DupFileWindowView::removeRow(int row) {
    dialog_.filelist->removeRow(row);
}

// An answer other than Yes comes back as No, so the caller has just two cases to handle.
DupAnswer DupFileWindowView::ask(const DupQuestion& question) {
    const toolkit::Answer answer = messageBoxes_.askYesNo(
        &dialog_, toolkit::displayText(question.caption), toolkit::displayText(question.text),
        toolkitAnswer(question.defaultAnswer));
    return answer == toolkit::Answer::Yes ? DupAnswer::Yes : DupAnswer::No;
}

void DupFileWindowView::showMessage(const std::string& text) {
    messageBoxes_.showPlainMessage(toolkit::displayText(text));
}

}  // namespace vorlent
