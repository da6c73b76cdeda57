#include "ui/main_window_view.h"

#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <memory>
#include <utility>

#include "duplicates/duplicates_page.h"
#include "report/saveform.h"
#include "report/top_ten_page.h"
#include "toolkit/drive_box.h"
#include "toolkit/focus_keeping.h"
#include "toolkit/folder_tree_view.h"
#include "toolkit/report_list_view.h"
#include "toolkit/row_block.h"
#include "toolkit/text.h"

namespace vorlent {

namespace {

toolkit::ReportListView* listOf(const ScanWidgets& widgets, ListControl list) {
    switch (list) {
        case ListControl::filelist:
            return widgets.filelist;
        case ListControl::TopTen:
            return widgets.TabSheet3->TopTen;
        case ListControl::duplist:
            return widgets.TabSheet4->duplist;
        case ListControl::DirTree:
            break;
    }
    return nullptr;
}

QWidget* controlOf(const ScanWidgets& widgets, Control control) {
    switch (control) {
        case Control::DriveSelection:
            return widgets.DriveSelection;
        case Control::Pagelister:
            return widgets.Pagelister;
        case Control::savebutton:
            return widgets.savebutton;
    }
    return nullptr;
}

}  // namespace

MainWindowView::MainWindowView(ScanWidgets widgets, toolkit::MessageBoxes& messageBoxes,
                               ExitRequest exit)
    : widgets_(std::move(widgets)),
      messageBoxes_(messageBoxes),
      exit_(std::move(exit)),
      guiThread_(widgets_.window) {}

void MainWindowView::setCaption(Caption label, const std::string& text) {
    guiThread_.post([this, label, text] {
        if (QLabel* shown = widgets_.captions.find(label))
            shown->setText(toolkit::displayText(text));
    });
}

void MainWindowView::setHint(Caption label, const std::string& text) {
    guiThread_.post([this, label, text] {
        if (QLabel* shown = widgets_.captions.find(label))
            shown->setToolTip(toolkit::displayText(text));
    });
}

void MainWindowView::setStatus(const std::string& text) {
    guiThread_.post([this, text] { widgets_.showStatus(toolkit::displayText(text)); });
}

void MainWindowView::setEnabled(Control control, bool enabled) {
    guiThread_.post([this, control, enabled] {
        // "Save information" follows whether the report may read the tree and the list.
        if (control == Control::savebutton) {
            enabled ? widgets_.saveform->offerReport() : widgets_.saveform->withdrawReport();
            return;
        }
        // A rescan chosen in the drive box must not leave the focus on "Close".
        if (QWidget* widget = controlOf(widgets_, control))
            toolkit::setEnabledKeepingFocus(*widget, enabled);
    });
}

void MainWindowView::setTimerInterval(int milliseconds) {
    guiThread_.post([this, milliseconds] { widgets_.Timer1->setInterval(milliseconds); });
}

void MainWindowView::setTimerEnabled(bool enabled) {
    guiThread_.post([this, enabled] {
        // Enabling a running timer leaves its pace alone.
        if (!enabled) {
            widgets_.Timer1->stop();
        } else if (!widgets_.Timer1->isActive()) {
            widgets_.Timer1->start();
        }
    });
}

void MainWindowView::beginUpdate(ListControl list) {
    if (list == ListControl::DirTree) {
        // The caller goes on to change or release nodes: it may do so only once the tree
        // view has let go of every one of them, and the report may no longer read them.
        guiThread_.postAndWait([this] {
            widgets_.saveform->withdrawReport();
            widgets_.DirTree->beginUpdate();
        });
        return;
    }
    guiThread_.post([this, list] { listOf(widgets_, list)->beginUpdate(); });
}

void MainWindowView::endUpdate(ListControl list) {
    guiThread_.post([this, list] {
        if (list == ListControl::DirTree) {
            widgets_.DirTree->endUpdate();
        } else {
            listOf(widgets_, list)->endUpdate();
        }
    });
}

void MainWindowView::clearList(ListControl list) {
    // The tree's nodes belong to the scan model, which releases them while the tree is in
    // its update; the tree view has nothing of its own to empty.
    if (list == ListControl::DirTree)
        return;
    // Emptying a list releases what its rows own (the Top 20 rows' folder paths).
    guiThread_.post([this, list] { listOf(widgets_, list)->clear(); });
}

void MainWindowView::rememberTreePlace() {
    guiThread_.post([this] {
        widgets_.DirTree->rememberPlace();
        if (treePlaceNoted_)
            treePlaceNoted_();
    });
}

void MainWindowView::restoreTreePlace() {
    guiThread_.post([this] {
        widgets_.DirTree->restorePlace();
        if (treePlaceRestored_)
            treePlaceRestored_();
    });
}

void MainWindowView::addDuplicateRows(std::vector<DuplicateRow> rows) {
    // The list's block is made here, on the scan thread, and the names are released here too:
    // the window thread only moves the block into the list.
    auto block = std::make_shared<toolkit::RowBlock>(DuplicatesPage::rowBlockOf(rows));
    rows = {};
    guiThread_.post([this, block] { widgets_.TabSheet4->addRows(std::move(*block)); });
}

void MainWindowView::fillTopTen(std::vector<TopTenRow> rows) {
    auto shared = std::make_shared<std::vector<TopTenRow>>(std::move(rows));
    guiThread_.post([this, shared] { widgets_.TabSheet3->fill(std::move(*shared)); });
}

void MainWindowView::showAnimationFrame(int frame) {
    guiThread_.post([this, frame] {
        if (frame < 1 || frame > static_cast<int>(widgets_.AnimationIcons.size()))
            return;
        widgets_.Image1->setPixmap(widgets_.AnimationIcons[static_cast<std::size_t>(frame - 1)]);
    });
}

void MainWindowView::showErrorBox(const std::string& message) {
    guiThread_.post([this, message] { messageBoxes_.showErrorBox(toolkit::displayText(message)); });
}

void MainWindowView::terminate() {
    // Queued even when asked on the window thread, so that every change that other threads
    // handed over before (the shutdown's clearing of the tree and the lists) is carried out
    // before the program ends.
    QMetaObject::invokeMethod(
        widgets_.window, [this] { exit_(0); }, Qt::QueuedConnection);
}

}  // namespace vorlent
