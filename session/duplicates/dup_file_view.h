#pragma once
// What the duplicate files dialog shows and asks: its controls (the list filelist, the buttons
// Delete and Close, the check box CheckBox1, the status bar Status1), the dialog itself, and
// its questions and messages. The dialog implements it; tests record the calls.
//
// Calls that name a retrieval come from the window thread and from the retrieval's thread.
// The implementation carries each out on the window thread, in the order the calling thread
// made its calls, only if files.isCurrent(retrieval) still holds at the moment it is carried
// out (otherwise it is dropped), and never waits for the window thread inside such a call:
// that is how nothing of a retrieval that a newer one ended reaches the dialog. Every other
// call comes from the window thread alone and is carried out at once.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/fs/dup_dialog_file_system.h"
#include "session/duplicates/dup_row.h"
#include "session/jobs/numbered_jobs.h"

namespace vorlent {

// Each retrieval gets a number of its own; it is current until the next one starts.
using RetrievalNumber = JobNumber;

enum class DupAnswer { Yes, No };

// A Yes/No question with the question-mark icon, modal to every window of the program.
struct DupQuestion {
    std::string caption;
    std::string text;
    DupAnswer defaultAnswer = DupAnswer::No;
};

class DupFileView {
public:
    virtual ~DupFileView() = default;

    // Calls of a retrieval.
    virtual void setStatus(RetrievalNumber retrieval, const std::string& text) = 0;
    virtual void setCheckBoxEnabled(RetrievalNumber retrieval, bool enabled) = 0;
    // Open and close the list's update: in between the list shows nothing of the retrieval
    // but its emptying, and is still drawn (empty) while the retrieval runs. An update that a
    // newer retrieval opens again while one is open stays one update, which the newer
    // retrieval closes.
    virtual void beginListUpdate(RetrievalNumber retrieval) = 0;
    virtual void endListUpdate(RetrievalNumber retrieval) = 0;
    // Removes every row, each through the list's removal event (filelistDeletion).
    virtual void clearRows(RetrievalNumber retrieval) = 0;
    // Appends the rows, in the order given, in one insertion.
    virtual void addRows(RetrievalNumber retrieval, std::vector<DupRow> rows) = 0;

    // Window thread only.
    virtual void showDialog() = 0;  // shown and brought to the front, or kept so
    virtual void hideDialog() = 0;
    // Ticks or clears CheckBox1 without it counting as a click.
    virtual void setCheckBoxChecked(bool checked) = 0;
    virtual void setDeleteEnabled(bool enabled) = 0;

    virtual int rowCount() const = 0;
    virtual bool hasSelectedRow() const = 0;
    virtual bool isRowSelected(int row) const = 0;
    virtual void deselectRow(int row) = 0;
    // Makes the row the focused one and scrolls it into view.
    virtual void focusRow(int row) = 0;
    // The file that row lists; nullptr for a row that lists none (the placeholder row).
    virtual const ListedFile* listedFile(int row) const = 0;
    // Removes the row (the rows below move up), through the list's removal event.
    virtual void removeRow(int row) = 0;

    virtual DupAnswer ask(const DupQuestion& question) = 0;
    // A plain message with the program's title and an OK button.
    virtual void showMessage(const std::string& text) = 0;
};

}  // namespace vorlent
