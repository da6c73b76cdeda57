// The scan's view for a scan file without drive figures: the drive figures and the slack show
// "not known" and lose their hints, and every other call reaches the window's view as made.

#include "session/scan/unknown_figures_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlent {
namespace {

// Every call as a line.
class CallLines final : public ScanView {
public:
    std::vector<std::string> lines;

    void setCaption(Caption label, const std::string& text) override {
        lines.push_back("caption " + std::to_string(int(label)) + " " + text);
    }
    void setHint(Caption label, const std::string& text) override {
        lines.push_back("hint " + std::to_string(int(label)) + " " + text);
    }
    void setStatus(const std::string& text) override { lines.push_back("status " + text); }
    void setEnabled(Control, bool enabled) override {
        lines.push_back(std::string("enable ") + (enabled ? "1" : "0"));
    }
    void setTimerInterval(int milliseconds) override {
        lines.push_back("interval " + std::to_string(milliseconds));
    }
    void setTimerEnabled(bool) override { lines.push_back("timer"); }
    void beginUpdate(ListControl) override { lines.push_back("begin"); }
    void endUpdate(ListControl) override { lines.push_back("end"); }
    void clearList(ListControl) override { lines.push_back("clear"); }
    void rememberTreePlace() override { lines.push_back("remember place"); }
    void restoreTreePlace() override { lines.push_back("restore place"); }
    void addDuplicateRows(std::vector<DuplicateRow> rows) override {
        lines.push_back("duplicates " + std::to_string(rows.size()));
    }
    void fillTopTen(std::vector<TopTenRow> rows) override {
        lines.push_back("top20 " + std::to_string(rows.size()));
    }
    void showAnimationFrame(int frame) override {
        lines.push_back("frame " + std::to_string(frame));
    }
    void showErrorBox(const std::string& message) override { lines.push_back("box " + message); }
    void terminate() override { lines.push_back("terminate"); }
};

void callEverything(ScanView& view) {
    view.setCaption(Caption::sizelabel, "1.0 gb");
    view.setCaption(Caption::FileSlackLabel, "3 kb");
    view.setCaption(Caption::driveusedlabel, "7 b");
    view.setHint(Caption::driveusedlabel, "gap");
    view.setStatus("Ready");
    view.setEnabled(Control::savebutton, true);
    view.setTimerInterval(188);
    view.setTimerEnabled(true);
    view.beginUpdate(ListControl::DirTree);
    view.endUpdate(ListControl::DirTree);
    view.clearList(ListControl::TopTen);
    view.rememberTreePlace();
    view.restoreTreePlace();
    view.addDuplicateRows({});
    view.fillTopTen({});
    view.showAnimationFrame(2);
    view.showErrorBox("oops");
    view.terminate();
}

TEST(UnknownFiguresView, PassesEveryCallOnAndHidesOnlyFiguresNotKnown) {
    const std::vector<std::string> rest = {
        "status Ready", "enable 1", "interval 188",   "timer",         "begin",
        "end",          "clear",    "remember place", "restore place", "duplicates 0",
        "top20 0",      "frame 2",  "box oops",       "terminate"};
    struct Case {
        DriveFigures figures;
        std::vector<std::string> figureLines;
    };
    const int size = int(Caption::sizelabel);
    const int slack = int(Caption::FileSlackLabel);
    const int used = int(Caption::driveusedlabel);
    const std::vector<Case> cases = {
        // A drive's own figures, and a drive that is not ready ("n/a" comes from the run).
        {{1 << 30, 1 << 20, 4096},
         {"caption " + std::to_string(size) + " 1.0 gb",
          "caption " + std::to_string(slack) + " 3 kb", "caption " + std::to_string(used) + " 7 b",
          "hint " + std::to_string(used) + " gap"}},
        {{-1, -1, 1},
         {"caption " + std::to_string(size) + " 1.0 gb",
          "caption " + std::to_string(slack) + " 3 kb", "caption " + std::to_string(used) + " 7 b",
          "hint " + std::to_string(used) + " gap"}},
        // A scan file that tells no figures: a volume of no clusters.
        {{0, 0, 0},
         {"caption " + std::to_string(size) + " not known",
          "caption " + std::to_string(slack) + " not known",
          "caption " + std::to_string(used) + " 7 b", "hint " + std::to_string(used) + " "}},
    };
    for (const Case& given : cases) {
        ScanModel model;
        model.drive = given.figures;
        CallLines window;
        UnknownFiguresView view(window, model);
        callEverything(view);
        std::vector<std::string> expected = given.figureLines;
        expected.insert(expected.end(), rest.begin(), rest.end());
        EXPECT_EQ(window.lines, expected) << given.figures.ClusterSize;
    }
}

}  // namespace
}  // namespace vorlent
