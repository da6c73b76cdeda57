#pragma once
// The scan's view of the main window. A scan run and the scan control call it from any
// thread; each call is handed to the window thread and carried out there, in the order the
// calling thread made its calls.

#include <functional>
#include <string>
#include <vector>

#include "session/scan/scan_view.h"
#include "toolkit/gui_thread.h"
#include "toolkit/message_boxes.h"
#include "ui/main_window_widgets.h"
#include "ui/window_services.h"

namespace vorlent {

class MainWindowView final : public ScanView {
public:
    // The error box is the application's, shown over the window.
    MainWindowView(ScanWidgets widgets, toolkit::MessageBoxes& messageBoxes, ExitRequest exit);

    void setCaption(Caption label, const std::string& text) override;
    void setHint(Caption label, const std::string& text) override;
    void setStatus(const std::string& text) override;
    void setEnabled(Control control, bool enabled) override;
    void setTimerInterval(int milliseconds) override;
    void setTimerEnabled(bool enabled) override;
    void beginUpdate(ListControl list) override;
    void endUpdate(ListControl list) override;
    void clearList(ListControl list) override;
    void rememberTreePlace() override;
    void restoreTreePlace() override;
    void addDuplicateRows(std::vector<DuplicateRow> rows) override;
    void fillTopTen(std::vector<TopTenRow> rows) override;
    void showAnimationFrame(int frame) override;
    void showErrorBox(const std::string& message) override;
    void terminate() override;

    // Window thread: carries out the changes handed over and still waiting, at once, so that
    // a thread waiting in a hand-over goes on while the window thread waits for it to end.
    void runWaitingChanges() const { guiThread_.runWaiting(); }
    // Called on the window thread once a tree walked anew shows its place again (the folder
    // views list the selected folder's files anew).
    void setTreePlaceRestored(std::function<void()> restored) {
        treePlaceRestored_ = std::move(restored);
    }
    // Called on the window thread as the tree notes its place, before the tree walked anew
    // replaces it (the folder map notes the folder it shows).
    void setTreePlaceNoted(std::function<void()> noted) { treePlaceNoted_ = std::move(noted); }

private:
    ScanWidgets widgets_;
    toolkit::MessageBoxes& messageBoxes_;
    ExitRequest exit_;
    toolkit::GuiThread guiThread_;
    std::function<void()> treePlaceRestored_;
    std::function<void()> treePlaceNoted_;
};

}  // namespace vorlent
