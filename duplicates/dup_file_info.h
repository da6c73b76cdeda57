#pragma once
// The duplicate files dialog: every file on the scanned drive that bears one name, and the
// deletion of the copies the user selects. It is created hidden when the program starts, lives
// until the program ends and keeps its state and its list from one opening to the next; the
// Duplicates page opens it. It is modeless: the main window stays usable while it is shown.
// Its behaviour lives in session/duplicate_files.h; this is its window.

#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/fs/drive_table.h"
#include "engine/fs/dup_dialog_file_system.h"
#include "engine/value_format.h"
#include "session/duplicates/dup_date_time.h"
#include "session/duplicates/duplicate_files.h"
#include "toolkit/message_boxes.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QStatusBar;

namespace vorlent {

namespace toolkit {
class ReportListView;
}

class DupFileWindowView;

// What the dialog works with; every reference must outlive it.
struct DupFileServices {
    DupDialogFileSystem& fileSystem;
    const DriveTable& drives;
    const ValueFormat& format;
    DateTimeSeparators separators;
    toolkit::MessageBoxes& messageBoxes;
    // Threads for a search of the whole drive; 0: as many as the walk takes for the drive.
    unsigned searchThreads = 0;
};

class TDupFileInfo : public QDialog {
    Q_OBJECT

public:
    explicit TDupFileInfo(const DupFileServices& services, QWidget* parent = nullptr);
    // Ends a retrieval under way and waits for its thread.
    ~TDupFileInfo() override;

    // Opens the dialog for that drive root ("c:"), name and number of files of the name.
    void ShowDuplicates(const std::string& root, const std::string& name, std::int32_t count);
    // How Close's re-scan starts a scan of a drive letter; true when one was started.
    void setRescan(std::function<bool(char letter)> rescan);

    // Handlers.
    void CheckBox1Click(bool checked);
    void filelistClick();
    void filelistDeletion();
    void DeleteClick();
    void CloseClick();

    // Shows the dialog (centred on the screen the first time) and brings it to the front.
    void showInFront();

    DuplicateFiles& files() { return *files_; }

    // Components.
    toolkit::ReportListView* filelist;
    QPushButton* Delete;
    QPushButton* Close;
    QCheckBox* CheckBox1;
    QLabel* Label1;
    QStatusBar* Status1;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildLayout();
    void connectHandlers();

    bool placed_ = false;
    // Declared before the behaviour, whose retrieval thread calls it until it has ended.
    std::unique_ptr<DupFileWindowView> view_;
    std::unique_ptr<DuplicateFiles> files_;
};

}  // namespace vorlent
