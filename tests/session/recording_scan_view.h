#pragma once
// A ScanView that records every call as one readable line, in call order, from whatever
// thread made it, and keeps what a window would now show (captions, status, enabling, rows).
//
// Lines: "caption sizelabel 1.0 kb", "status Ready", "enable Pagelister 0", "interval 188",
// "timer 1", "begin DirTree", "end DirTree", "clear TopTen", "duplicates 2 rows",
// "top20 3 rows", "frame 2", "error box Disk full", "terminate".

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "session/scan/scan_view.h"

namespace vorlent {

inline const char* captionName(Caption label) {
    switch (label) {
        case Caption::sizelabel:
            return "sizelabel";
        case Caption::availablelabel:
            return "availablelabel";
        case Caption::availablelabel2:
            return "availablelabel2";
        case Caption::filecountlabel:
            return "filecountlabel";
        case Caption::foldercountlabel:
            return "foldercountlabel";
        case Caption::fifoldercount:
            return "fifoldercount";
        case Caption::fifolderspace:
            return "fifolderspace";
        case Caption::fifilecount:
            return "fifilecount";
        case Caption::fifilespace:
            return "fifilespace";
        case Caption::folderslacklabel:
            return "folderslacklabel";
        case Caption::FileSlackLabel:
            return "FileSlackLabel";
        case Caption::driveusedlabel:
            return "driveusedlabel";
        case Caption::scantime:
            return "scantime";
        case Caption::dupfcount:
            return "dupfcount";
        case Caption::ttsize:
            return "ttsize";
    }
    return "?";
}

inline const char* controlName(Control control) {
    switch (control) {
        case Control::DriveSelection:
            return "DriveSelection";
        case Control::Pagelister:
            return "Pagelister";
        case Control::savebutton:
            return "savebutton";
    }
    return "?";
}

inline const char* listName(ListControl list) {
    switch (list) {
        case ListControl::DirTree:
            return "DirTree";
        case ListControl::filelist:
            return "filelist";
        case ListControl::TopTen:
            return "TopTen";
        case ListControl::duplist:
            return "duplist";
    }
    return "?";
}

class RecordingScanView final : public ScanView {
public:
    // Called after each call has been recorded, on the calling thread and outside the
    // recorder's lock, with the call's line: lets a test look at the model at that moment.
    std::function<void(const std::string& line)> onCall;

    void setCaption(Caption label, const std::string& text) override {
        record(std::string("caption ") + captionName(label) + " " + text,
               [&] { captions_[label] = text; });
    }
    // Kept, not recorded as a line: the order of the run's steps is told by the others.
    void setHint(Caption label, const std::string& text) override {
        std::lock_guard lock(mutex_);
        hints_[label] = text;
    }
    void setStatus(const std::string& text) override {
        record("status " + text, [&] { status_ = text; });
    }
    void setEnabled(Control control, bool enabled) override {
        record(std::string("enable ") + controlName(control) + (enabled ? " 1" : " 0"),
               [&] { enabled_[control] = enabled; });
    }
    void setTimerInterval(int milliseconds) override {
        record("interval " + std::to_string(milliseconds), [&] { interval_ = milliseconds; });
    }
    void setTimerEnabled(bool enabled) override {
        record(enabled ? "timer 1" : "timer 0", [&] { timerEnabled_ = enabled; });
    }
    void beginUpdate(ListControl list) override {
        record(std::string("begin ") + listName(list), [&] { ++updateDepth_[list]; });
    }
    void endUpdate(ListControl list) override {
        record(std::string("end ") + listName(list), [&] { --updateDepth_[list]; });
    }
    void clearList(ListControl list) override {
        record(std::string("clear ") + listName(list), [&] {
            if (list == ListControl::duplist)
                duplicateRows_.clear();
            if (list == ListControl::TopTen)
                topTenRows_.clear();
        });
    }
    void addDuplicateRows(std::vector<DuplicateRow> rows) override {
        record("duplicates " + std::to_string(rows.size()) + " rows", [&] {
            for (DuplicateRow& row : rows)
                duplicateRows_.push_back(std::move(row));
        });
    }
    void fillTopTen(std::vector<TopTenRow> rows) override {
        record("top20 " + std::to_string(rows.size()) + " rows",
               [&] { topTenRows_ = std::move(rows); });
    }
    void showAnimationFrame(int frame) override {
        record("frame " + std::to_string(frame), [&] { frame_ = frame; });
    }
    void showErrorBox(const std::string& message) override {
        record("error box " + message, [] {});
    }
    void terminate() override {
        record("terminate", [&] { terminated_ = true; });
    }

    // Every line so far.
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // The lines since the last call, which forgets them.
    std::vector<std::string> takeLines() {
        std::lock_guard lock(mutex_);
        return std::exchange(lines_, {});
    }

    // What the window would show now; empty for a caption never set.
    std::string caption(Caption label) const {
        std::lock_guard lock(mutex_);
        auto found = captions_.find(label);
        return found == captions_.end() ? std::string() : found->second;
    }
    std::string hint(Caption label) const {
        std::lock_guard lock(mutex_);
        auto found = hints_.find(label);
        return found == hints_.end() ? std::string() : found->second;
    }
    std::string status() const {
        std::lock_guard lock(mutex_);
        return status_;
    }
    // Controls start enabled, as the window creates them.
    bool isEnabled(Control control) const {
        std::lock_guard lock(mutex_);
        auto found = enabled_.find(control);
        return found == enabled_.end() || found->second;
    }
    bool timerEnabled() const {
        std::lock_guard lock(mutex_);
        return timerEnabled_;
    }
    int timerInterval() const {
        std::lock_guard lock(mutex_);
        return interval_;
    }
    // How many updates of the list are open (begun, not yet ended).
    int updateDepth(ListControl list) const {
        std::lock_guard lock(mutex_);
        auto found = updateDepth_.find(list);
        return found == updateDepth_.end() ? 0 : found->second;
    }
    std::vector<TopTenRow> topTenRows() const {
        std::lock_guard lock(mutex_);
        return topTenRows_;
    }
    std::vector<DuplicateRow> duplicateRows() const {
        std::lock_guard lock(mutex_);
        return duplicateRows_;
    }
    int animationFrame() const {
        std::lock_guard lock(mutex_);
        return frame_;
    }
    bool terminated() const {
        std::lock_guard lock(mutex_);
        return terminated_;
    }

private:
    template <typename Apply>
    void record(std::string line, Apply&& apply) {
        {
            std::lock_guard lock(mutex_);
            apply();
            lines_.push_back(line);
        }
        if (onCall)
            onCall(line);
    }

    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::map<Caption, std::string> captions_;
    std::map<Caption, std::string> hints_;
    std::string status_;
    std::map<Control, bool> enabled_;
    bool timerEnabled_ = true;  // the window creates its timer enabled, at 1000 ms
    int interval_ = 1000;
    std::map<ListControl, int> updateDepth_;
    std::vector<TopTenRow> topTenRows_;
    std::vector<DuplicateRow> duplicateRows_;
    int frame_ = 0;
    bool terminated_ = false;
};

}  // namespace vorlent
