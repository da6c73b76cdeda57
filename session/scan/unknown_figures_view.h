#pragma once
// The scan's view for a drive whose figures are not known: a scan read from a file that does
// not tell its drive's size, free space and cluster size (ncdu's and gdu's files). Its drive
// figures and slack show "not known" rather than figures made up, with no hint on them; every
// other call goes to the window's view as it is.

#include <string>
#include <vector>

#include "engine/scan_model.h"
#include "session/scan/scan_view.h"

namespace vorlent {

inline constexpr const char* kNotKnownText = "not known";

// A volume that tells no cluster size: nothing of its figures is known.
inline bool driveFiguresKnown(const DriveFigures& figures) {
    return figures.DriveSize < 0 || figures.ClusterSize > 0;
}

class UnknownFiguresView final : public ScanView {
public:
    // The model's drive figures tell which drive the calls are about; both must outlive this.
    UnknownFiguresView(ScanView& view, const ScanModel& model) : view_(view), model_(model) {}

    void setCaption(Caption label, const std::string& text) override;
    // The hints tell what lies between the drive's figures and the files: nothing of that is
    // known either.
    void setHint(Caption label, const std::string& text) override {
        view_.setHint(label, driveFiguresKnown(model_.drive) ? text : std::string());
    }
    void setStatus(const std::string& text) override { view_.setStatus(text); }
    void setEnabled(Control control, bool enabled) override { view_.setEnabled(control, enabled); }
    void setTimerInterval(int milliseconds) override { view_.setTimerInterval(milliseconds); }
    void setTimerEnabled(bool enabled) override { view_.setTimerEnabled(enabled); }
    void beginUpdate(ListControl list) override { view_.beginUpdate(list); }
    void endUpdate(ListControl list) override { view_.endUpdate(list); }
    void clearList(ListControl list) override { view_.clearList(list); }
    void rememberTreePlace() override { view_.rememberTreePlace(); }
    void restoreTreePlace() override { view_.restoreTreePlace(); }
    void addDuplicateRows(std::vector<DuplicateRow> rows) override {
        view_.addDuplicateRows(std::move(rows));
    }
    void fillTopTen(std::vector<TopTenRow> rows) override { view_.fillTopTen(std::move(rows)); }
    void showAnimationFrame(int frame) override { view_.showAnimationFrame(frame); }
    void showErrorBox(const std::string& message) override { view_.showErrorBox(message); }
    void terminate() override { view_.terminate(); }

private:
    ScanView& view_;
    const ScanModel& model_;
};

}  // namespace vorlent
