#pragma once
// The duplicate files dialog's view of its window: what the dialog's behaviour shows in the
// list, the buttons, the check box and the status bar, and its questions through the program's
// message boxes. A retrieval's calls are handed to the window thread in the order it made them;
// each is carried out only if that retrieval is still the current one when its turn comes, so
// nothing of a retrieval that a newer one ended reaches the dialog, not even a call already
// queued.

#include <string>
#include <vector>

#include "session/duplicates/dup_file_view.h"
#include "toolkit/job_changes.h"
#include "toolkit/message_boxes.h"

namespace vorlent {

class DuplicateFiles;
class TDupFileInfo;

class DupFileWindowView final : public DupFileView {
public:
    DupFileWindowView(TDupFileInfo& dialog, toolkit::MessageBoxes& messageBoxes);

    // Whose numbers decide which calls are carried out; set before the first retrieval.
    void setFiles(const DuplicateFiles& files);

    void setStatus(RetrievalNumber retrieval, const std::string& text) override;
    void setCheckBoxEnabled(RetrievalNumber retrieval, bool enabled) override;
    void beginListUpdate(RetrievalNumber retrieval) override;
    void endListUpdate(RetrievalNumber retrieval) override;
    void clearRows(RetrievalNumber retrieval) override;
    void addRows(RetrievalNumber retrieval, std::vector<DupRow> rows) override;

    void showDialog() override;
    void hideDialog() override;
    void setCheckBoxChecked(bool checked) override;
    void setDeleteEnabled(bool enabled) override;

    int rowCount() const override;
    bool hasSelectedRow() const override;
    bool isRowSelected(int row) const override;
    void deselectRow(int row) override;
    void focusRow(int row) override;
    const ListedFile* listedFile(int row) const override;
    void removeRow(int row) override;

    DupAnswer ask(const DupQuestion& question) override;
    void showMessage(const std::string& text) override;

private:
    TDupFileInfo& dialog_;
    toolkit::MessageBoxes& messageBoxes_;
    toolkit::JobChanges changes_;
};

}  // namespace vorlent
