#pragma once
// The file types window: for a folder of the last scan and everything below it, one row per
// type of file (by the file's name, as the shared MIME database tells it), with its extensions,
// the number of files, their size and size on disk and their share of the folder, largest
// first and sortable by every column. A double-click on a row lists the largest files of that
// type with their folders.
//
// The folder is listed anew on threads of their own, with progress; the window thread only
// looks at the count's progress now and then and takes the rows once they are done. Closing
// the window ends a count under way, and so does a new scan: the window then holds no node of
// the tree, as the tree's update asks.

#include <QString>
#include <QWidget>
#include <cstdint>
#include <string>

#include "engine/fs/file_system.h"
#include "engine/scan_model.h"
#include "engine/threads/thread_starter.h"
#include "engine/value_format.h"
#include "session/types/file_types_job.h"
#include "types/file_types_model.h"
#include "types/mime_type_names.h"

class QLabel;
class QProgressBar;
class QTableView;
class QTimer;
class QTreeWidget;

namespace vorlent {

namespace toolkit {
class FolderTreeModel;
}

class TFileTypes : public QWidget {
    Q_OBJECT

public:
    // Watches the tree model for the resets that begin its updates; the model, the file
    // system and the starter must outlive the window.
    TFileTypes(toolkit::FolderTreeModel& tree, FileSystem& fileSystem, const ValueFormat& format,
               ThreadStarter& starter, QWidget* parent = nullptr);
    ~TFileTypes() override;

    // Shows the window and counts the types of that folder of the tree the model shows, which
    // lies on the volume at that mount point; threads 0 takes the walk's own number for it.
    // Nothing is counted for nullptr or a tree in its update.
    void showFolder(const FolderNode* folder, const std::string& mountPoint, unsigned threads = 0);

    // A double-click on a row of the types: the largest files of that type.
    void TypelistDblClick(int row);

    // True while a count runs.
    bool counting() const { return job_.running(); }
    const FileTypesModel& types() const { return model_; }
    const FileTypesJob& job() const { return job_; }

    QLabel* Captionlabel;  // the folder's path
    QLabel* Statuslabel;   // the progress, the totals or why nothing is shown
    QProgressBar* Progressbar;
    QTableView* Typelist;
    QLabel* Fileslabel;  // which type's files Filelist shows
    QTreeWidget* Filelist;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void treeResetting();
    // Looks at the count under way: its progress, or its rows once done.
    void poll();
    void showResult(const FileTypesResult& result);
    void clearRows();

    toolkit::FolderTreeModel& tree_;
    FileSystem& fileSystem_;
    const ValueFormat& format_;
    MimeTypeNames names_;
    FileTypesModel model_;
    FileTypesJob job_;
    QTimer* pollTimer_;
    QString folderText_;
    std::int64_t expectedFiles_ = 0;
};

}  // namespace vorlent
