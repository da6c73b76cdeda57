#include "types/file_types_window.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/walk/walk_threads.h"
#include "session/scan/folder_paths.h"
#include "toolkit/folder_tree_model.h"
#include "toolkit/text.h"
#include "types/share_bar.h"

namespace vorlent {

namespace {

// How often the window looks at a count under way.
constexpr int kPollMilliseconds = 50;

const char* const kNoFolderText = "No folder is counted.";
const char* const kRescanText =
    "A new scan has begun. Choose \"Show file types\" on a folder of the tree to count its "
    "types again.";
const char* const kClosedText = "The count was ended when the window closed.";

// The path text the files of the folder show as their folder: "C:" for the root's own files,
// as the Top 20 shows them, "C:\a\b" below.
std::string filesFolderText(const FolderNode& folder) {
    std::string text = folderPathText(folder);
    if (!folder.parent && !text.empty() && text.back() == '\\')
        text.pop_back();
    return text;
}

}  // namespace

TFileTypes::TFileTypes(toolkit::FolderTreeModel& tree, FileSystem& fileSystem,
                       const ValueFormat& format, ThreadStarter& starter, QWidget* parent)
    : QWidget(parent, Qt::Window),
      tree_(tree),
      fileSystem_(fileSystem),
      format_(format),
      model_(format),
      job_(fileSystem, names_, starter) {
    setObjectName(QStringLiteral("FileTypes"));
    setWindowTitle(QStringLiteral("File types"));
    resize(720, 560);

    Captionlabel = new QLabel(this);
    Captionlabel->setObjectName(QStringLiteral("Captionlabel"));
    Captionlabel->setTextFormat(Qt::PlainText);
    Captionlabel->setMinimumWidth(1);
    QFont bold = Captionlabel->font();
    bold.setBold(true);
    Captionlabel->setFont(bold);
    Statuslabel = new QLabel(QString::fromUtf8(kNoFolderText), this);
    Statuslabel->setObjectName(QStringLiteral("Statuslabel"));
    Statuslabel->setTextFormat(Qt::PlainText);
    Statuslabel->setWordWrap(true);
    Progressbar = new QProgressBar(this);
    Progressbar->setObjectName(QStringLiteral("Progressbar"));
    Progressbar->setVisible(false);

    Typelist = new QTableView(this);
    Typelist->setObjectName(QStringLiteral("Typelist"));
    Typelist->setModel(&model_);
    Typelist->setSortingEnabled(true);
    Typelist->setSelectionBehavior(QAbstractItemView::SelectRows);
    Typelist->setSelectionMode(QAbstractItemView::SingleSelection);
    Typelist->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Typelist->setWordWrap(false);
    Typelist->verticalHeader()->setVisible(false);
    Typelist->horizontalHeader()->setStretchLastSection(true);
    Typelist->horizontalHeader()->setSortIndicator(static_cast<int>(TypeColumn::Size),
                                                   Qt::DescendingOrder);
    Typelist->setItemDelegateForColumn(static_cast<int>(TypeColumn::Share), new ShareBar(Typelist));
    // Rows as high as a line of text, the share's bar taking what the others leave.
    Typelist->verticalHeader()->setDefaultSectionSize(Typelist->fontMetrics().height() + 6);
    const int digits = Typelist->fontMetrics().horizontalAdvance(QStringLiteral("0000000.0 gb"));
    Typelist->setColumnWidth(static_cast<int>(TypeColumn::Name), 180);
    Typelist->setColumnWidth(static_cast<int>(TypeColumn::Extensions), 120);
    Typelist->setColumnWidth(static_cast<int>(TypeColumn::Files), digits * 3 / 4);
    Typelist->setColumnWidth(static_cast<int>(TypeColumn::Size), digits);
    Typelist->setColumnWidth(static_cast<int>(TypeColumn::SizeOnDisk), digits);

    Fileslabel = new QLabel(QStringLiteral("Double-click a type to see its largest files."), this);
    Fileslabel->setObjectName(QStringLiteral("Fileslabel"));
    Fileslabel->setTextFormat(Qt::PlainText);
    Filelist = new QTreeWidget(this);
    Filelist->setObjectName(QStringLiteral("Filelist"));
    Filelist->setRootIsDecorated(false);
    Filelist->setColumnCount(3);
    Filelist->setHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Folder")});
    Filelist->setColumnWidth(0, 220);
    Filelist->setColumnWidth(1, 90);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(Captionlabel);
    layout->addWidget(Statuslabel);
    layout->addWidget(Progressbar);
    layout->addWidget(Typelist, 3);
    layout->addWidget(Fileslabel);
    layout->addWidget(Filelist, 2);

    pollTimer_ = new QTimer(this);
    pollTimer_->setInterval(kPollMilliseconds);
    connect(pollTimer_, &QTimer::timeout, this, &TFileTypes::poll);
    connect(Typelist, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { TypelistDblClick(index.row()); });
    // Emitted synchronously inside the model's beginUpdate, before its caller goes on to
    // change or release any node.
    connect(&tree_, &QAbstractItemModel::modelAboutToBeReset, this, &TFileTypes::treeResetting);
}

TFileTypes::~TFileTypes() {
    job_.stop();
}

void TFileTypes::showFolder(const FolderNode* folder, const std::string& mountPoint,
                            unsigned threads) {
    job_.stop();
    pollTimer_->stop();
    clearRows();
    show();
    raise();
    activateWindow();
    if (!folder || tree_.isUpdating()) {
        Captionlabel->clear();
        Statuslabel->setText(QString::fromUtf8(kNoFolderText));
        return;
    }
    folderText_ = toolkit::displayText(folderPathText(*folder));
    Captionlabel->setText(folderText_);
    expectedFiles_ = std::max<std::int64_t>(
        folder->record.FileCount.get() + folder->record.SubFileCount.get(), 0);
    FileTypesRequest request;
    request.nativeFolder = nativeFolderPath(*folder, mountPoint);
    request.folderText = filesFolderText(*folder);
    request.threads = threads != 0 ? threads : defaultWalkThreads(mountPoint);
    // The count's end reaches the window at once, not at the next look at its progress.
    const auto done = [this] {
        QMetaObject::invokeMethod(this, &TFileTypes::poll, Qt::QueuedConnection);
    };
    if (const std::optional<std::string> error = job_.start(std::move(request), done)) {
        Statuslabel->setText(QStringLiteral("The types could not be counted: ") +
                             toolkit::displayText(*error) + QStringLiteral("."));
        return;
    }
    Progressbar->setRange(0, 1000);
    Progressbar->setValue(0);
    Progressbar->setVisible(true);
    Statuslabel->setText(QStringLiteral("Counting the files' types..."));
    pollTimer_->start();
}

void TFileTypes::poll() {
    if (job_.running()) {
        const std::int64_t counted = job_.filesCounted();
        // The scan's count of the folder's files, which the disk may have changed since.
        const double done =
            expectedFiles_ > 0
                ? std::min(1.0, static_cast<double>(counted) / static_cast<double>(expectedFiles_))
                : 0.0;
        Progressbar->setValue(static_cast<int>(done * 1000));
        Statuslabel->setText(QStringLiteral("Counting the files' types... ") +
                             QString::fromStdString(format_.FormatCount(counted)) +
                             QStringLiteral(" files"));
        return;
    }
    pollTimer_->stop();
    Progressbar->setVisible(false);
    if (std::optional<FileTypesResult> result = job_.takeResult())
        showResult(*result);
}

void TFileTypes::showResult(const FileTypesResult& result) {
    if (!result.folderRead) {
        Statuslabel->setText(QStringLiteral("The folder ") + folderText_ +
                             QStringLiteral(" could not be read: it may have been removed or "
                                            "moved since the scan."));
        return;
    }
    Statuslabel->setText(
        QString::fromStdString(format_.FormatCount(result.files)) + QStringLiteral(" files of ") +
        QString::number(static_cast<qlonglong>(result.rows.size())) + QStringLiteral(" types: ") +
        QString::fromStdString(format_.FormatSize(result.bytes)) + QStringLiteral(", ") +
        QString::fromStdString(format_.FormatSize(result.diskBytes)) + QStringLiteral(" on disk"));
    model_.setRows(result.rows);
    // The rows come largest first; the header says so.
    Typelist->horizontalHeader()->setSortIndicator(static_cast<int>(TypeColumn::Size),
                                                   Qt::DescendingOrder);
}

void TFileTypes::TypelistDblClick(int row) {
    const FileTypeRow* type = model_.rowAt(row);
    Filelist->clear();
    if (!type)
        return;
    Fileslabel->setText(QStringLiteral("Largest files of ") + toolkit::displayText(type->name) +
                        QStringLiteral(":"));
    QList<QTreeWidgetItem*> items;
    for (const TypedFile& file : type->largest) {
        auto* item = new QTreeWidgetItem;
        item->setText(0, toolkit::displayText(file.name));
        item->setText(1, QString::fromStdString(format_.FormatSize(file.size)));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(2, toolkit::displayText(*file.folder));
        items.push_back(item);
    }
    Filelist->addTopLevelItems(items);
}

void TFileTypes::clearRows() {
    model_.setRows({});
    Filelist->clear();
    Progressbar->setVisible(false);
    Fileslabel->setText(QStringLiteral("Double-click a type to see its largest files."));
}

void TFileTypes::treeResetting() {
    // The rows hold no node, but they are the last scan's: a new scan ends the count and them.
    if (!tree_.isUpdating())
        return;
    job_.stop();
    pollTimer_->stop();
    clearRows();
    Captionlabel->clear();
    Statuslabel->setText(QString::fromUtf8(kRescanText));
}

void TFileTypes::closeEvent(QCloseEvent* event) {
    if (job_.running()) {
        job_.stop();
        pollTimer_->stop();
        clearRows();
        Statuslabel->setText(QString::fromUtf8(kClosedText));
    }
    QWidget::closeEvent(event);
}

}  // namespace vorlent
