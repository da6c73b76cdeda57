#pragma once
// The duplicate files dialog as a test sees it: what the dialog would now show (rows, their
// selection, Delete, CheckBox1, the status text, shown or hidden) and every call carried out,
// as one readable line each, in the order carried out. Calls made on the window thread (the
// thread that made the view) are carried out at once; calls from any other thread wait in a
// queue until the window thread runs it (applyQueued). A call that names a retrieval is carried
// out only while files->isCurrent(number) holds at that moment, else dropped. Removing rows
// tells the dialog's behaviour, as the list's removal event does (filelistDeletion). Questions
// take their answers from a queue, the default answer when it is empty.
//
// Lines: "status 1 Ready", "checkbox 1 off", "begin 1", "clear 1", "rows 1 3", "end 1",
// "checked off", "show", "hide", "delete on", "focus 2", "deselect 1", "remove 0",
// "ask Confirm Delete: <text> [No]", "message <text>".

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "session/duplicates/dup_file_view.h"
#include "session/duplicates/duplicate_files.h"

namespace vorlent {

class RecordingDupFileView final : public DupFileView {
public:
    // Set before the first retrieval: whose numbers decide and whom the list's events reach.
    DuplicateFiles* files = nullptr;

    // What the dialog shows.
    std::vector<DupRow> rows;
    std::vector<bool> selected;
    int focused = -1;
    bool deleteEnabled = false;
    bool checkBoxEnabled = true;
    bool checked = false;
    bool shown = false;
    bool updating = false;
    std::string status;
    std::vector<std::string> lines;
    std::vector<DupQuestion> questions;
    std::deque<DupAnswer> answers;

    void setStatus(RetrievalNumber number, const std::string& text) override {
        carryOut(number, "status " + std::to_string(number) + " " + text,
                 [this, text] { status = text; });
    }
    void setCheckBoxEnabled(RetrievalNumber number, bool enabled) override {
        carryOut(number, "checkbox " + std::to_string(number) + (enabled ? " on" : " off"),
                 [this, enabled] { checkBoxEnabled = enabled; });
    }
    void beginListUpdate(RetrievalNumber number) override {
        carryOut(number, "begin " + std::to_string(number), [this] { updating = true; });
    }
    void endListUpdate(RetrievalNumber number) override {
        carryOut(number, "end " + std::to_string(number), [this] { updating = false; });
    }
    void clearRows(RetrievalNumber number) override {
        carryOut(number, "clear " + std::to_string(number), [this] {
            const std::size_t former = rows.size();
            rows.clear();
            selected.clear();
            focused = -1;
            for (std::size_t row = 0; row < former; ++row)
                files->filelistDeletion();
        });
    }
    void addRows(RetrievalNumber number, std::vector<DupRow> added) override {
        auto shared = std::make_shared<std::vector<DupRow>>(std::move(added));
        carryOut(number, "rows " + std::to_string(number) + " " + std::to_string(shared->size()),
                 [this, shared] {
                     for (DupRow& row : *shared) {
                         rows.push_back(std::move(row));
                         selected.push_back(false);
                     }
                 });
    }

    void showDialog() override {
        windowCall("show", [this] { shown = true; });
    }
    void hideDialog() override {
        windowCall("hide", [this] { shown = false; });
    }
    void setCheckBoxChecked(bool on) override {
        windowCall(on ? "checked on" : "checked off", [this, on] { checked = on; });
    }
    void setDeleteEnabled(bool enabled) override {
        windowCall(enabled ? "delete on" : "delete off",
                   [this, enabled] { deleteEnabled = enabled; });
    }

    int rowCount() const override { return static_cast<int>(rows.size()); }
    bool hasSelectedRow() const override {
        return std::find(selected.begin(), selected.end(), true) != selected.end();
    }
    bool isRowSelected(int row) const override {
        return row >= 0 && row < rowCount() && selected[static_cast<std::size_t>(row)];
    }
    void deselectRow(int row) override {
        windowCall("deselect " + std::to_string(row),
                   [this, row] { selected.at(static_cast<std::size_t>(row)) = false; });
    }
    void focusRow(int row) override {
        windowCall("focus " + std::to_string(row), [this, row] { focused = row; });
    }
    const ListedFile* listedFile(int row) const override {
        return row >= 0 && row < rowCount() ? &rows[static_cast<std::size_t>(row)].file : nullptr;
    }
    void removeRow(int row) override {
        windowCall("remove " + std::to_string(row), [this, row] {
            rows.erase(rows.begin() + row);
            selected.erase(selected.begin() + row);
        });
        files->filelistDeletion();
    }

    DupAnswer ask(const DupQuestion& question) override {
        windowCall("ask " + question.caption + ": " + question.text +
                       (question.defaultAnswer == DupAnswer::Yes ? " [Yes]" : " [No]"),
                   [] {});
        questions.push_back(question);
        if (answers.empty())
            return question.defaultAnswer;
        const DupAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void showMessage(const std::string& text) override {
        windowCall("message " + text, [] {});
    }

    // The user selects these rows with the mouse (and only these) and so clicks the list.
    void clickRows(std::initializer_list<int> chosen) {
        selectRows(chosen);
        files->filelistClick();
    }
    // The rows become the selection without a click (the keyboard).
    void selectRows(std::initializer_list<int> chosen) {
        selected.assign(rows.size(), false);
        for (int row : chosen)
            selected.at(static_cast<std::size_t>(row)) = true;
    }

    // Window thread: carries out the calls other threads made, in their order.
    void applyQueued() {
        std::vector<Queued> queued;
        {
            std::lock_guard lock(mutex_);
            queued.swap(queue_);
        }
        for (Queued& call : queued)
            apply(call.number, call.line, call.change);
    }
    // Carries out the retrieval's queued calls once its thread has ended.
    void finishRetrieval() {
        files->waitForRetrieval();
        applyQueued();
    }

    // The lines from the first one that starts with that text on.
    std::vector<std::string> linesFrom(const std::string& start) const {
        for (std::size_t at = 0; at < lines.size(); ++at) {
            if (lines[at].starts_with(start))
                return {lines.begin() + static_cast<std::ptrdiff_t>(at), lines.end()};
        }
        return {};
    }
    std::vector<std::string> captions() const {
        std::vector<std::string> all;
        for (const DupRow& row : rows)
            all.push_back(row.name + " @ " + row.location);
        return all;
    }

private:
    struct Queued {
        RetrievalNumber number;
        std::string line;
        std::function<void()> change;
    };

    template <typename Change>
    void carryOut(RetrievalNumber number, std::string line, Change change) {
        if (std::this_thread::get_id() == windowThread_) {
            apply(number, line, change);
            return;
        }
        std::lock_guard lock(mutex_);
        queue_.push_back({number, std::move(line), std::move(change)});
    }
    void apply(RetrievalNumber number, const std::string& line,
               const std::function<void()>& change) {
        if (files == nullptr || !files->isCurrent(number))
            return;
        lines.push_back(line);
        change();
    }
    template <typename Change>
    void windowCall(std::string line, Change change) {
        EXPECT_EQ(std::this_thread::get_id(), windowThread_) << line;
        lines.push_back(std::move(line));
        change();
    }

    std::thread::id windowThread_ = std::this_thread::get_id();
    std::mutex mutex_;
    std::vector<Queued> queue_;
};

}  // namespace vorlent
