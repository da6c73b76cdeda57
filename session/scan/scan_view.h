#pragma once
// What a scan run and the scan control show: the scan's only way to the windows. The
// program's main window implements it; session tests record the calls and check their order.
// Every call may come from any thread; the implementation carries it out on the window
// thread, in the order the calling thread made the calls.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/fs/listed_entry.h"
#include "engine/names/duplicate_index.h"

namespace vorlent {

// Labels whose caption the scan run and the scan control set.
enum class Caption {
    sizelabel,
    availablelabel,
    availablelabel2,
    filecountlabel,
    foldercountlabel,
    fifoldercount,
    fifolderspace,
    fifilecount,
    fifilespace,
    folderslacklabel,
    FileSlackLabel,
    driveusedlabel,
    scantime,
    dupfcount,
    ttsize,
};

// Controls that the scan run and the scan control enable and disable.
enum class Control { DriveSelection, Pagelister, savebutton };

// The folder tree and the list views.
enum class ListControl { DirTree, filelist, TopTen, duplist };

// One row of the Top 20 page.
struct TopTenRow {
    std::string name;        // as listed
    std::string sizeText;    // the size as the "Size" column shows it
    std::string folderPath;  // the row's own copy: "C:" or "C:\a\b"
    // The folder as the file system names it, from the listed names ("/mnt/c/a/b"); empty
    // where the drive names no volume.
    std::string nativeFolder = {};
    std::int64_t size = -1;       // the file's apparent size in bytes
    EntryIdentity identity = {};  // which file the walk listed
};

class ScanView {
public:
    virtual ~ScanView() = default;

    virtual void setCaption(Caption label, const std::string& text) = 0;
    // The text shown while the pointer rests on the label; empty for none.
    virtual void setHint(Caption label, const std::string& text) = 0;
    virtual void setStatus(const std::string& text) = 0;
    virtual void setEnabled(Control control, bool enabled) = 0;
    virtual void setTimerInterval(int milliseconds) = 0;
    virtual void setTimerEnabled(bool enabled) = 0;

    // Begin and end of a bulk change: nothing in the control repaints in between. For the
    // DirTree, beginUpdate returns only once the view holds no reference to any node, so
    // that the caller may change or release nodes; endUpdate shows the model's tree anew.
    virtual void beginUpdate(ListControl list) = 0;
    virtual void endUpdate(ListControl list) = 0;
    // Empties a list (for TopTen, releasing each row's folder path) or the tree view.
    virtual void clearList(ListControl list) = 0;
    // Around the tree's update of a scan that replaces the tree in place (ScanRun::
    // RefreshScan): the tree view notes the folders it shows expanded, the one at its top and
    // the one selected, by their names, before it lets go of the nodes, and finds them again
    // in the new tree after the update.
    virtual void rememberTreePlace() {}
    virtual void restoreTreePlace() {}

    virtual void addDuplicateRows(std::vector<DuplicateRow> rows) = 0;
    virtual void fillTopTen(std::vector<TopTenRow> rows) = 0;

    // The scan animation shows picture 1 to 4.
    virtual void showAnimationFrame(int frame) = 0;
    // The application's error box with that message (the box adds the "."), for an error that
    // ended an operation; the windows stay usable once it is closed.
    virtual void showErrorBox(const std::string& message) = 0;
    // Asks the application to end its message loop.
    virtual void terminate() = 0;
};

}  // namespace vorlent
