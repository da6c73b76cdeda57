#include "report/saveform.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QPushButton>
#include <system_error>
#include <vector>

#include "report/top_ten_page.h"
#include "session/report/linux_report_files.h"
#include "session/report/report_writer.h"
#include "session/scan/folder_caption.h"
#include "toolkit/access_keys.h"
#include "toolkit/drive_box.h"
#include "toolkit/focus_keeping.h"
#include "toolkit/message_boxes.h"
#include "toolkit/report_list_view.h"
#include "toolkit/text.h"

namespace vorlent {

namespace {

constexpr int kClientWidth = 197;
constexpr int kClientHeight = 86;
constexpr QPoint kPlace{256, 198};

// The Top 20 rows as the list holds them: the bytes of each row's name, size text and folder
// path, never the decoded texts shown.
std::vector<TopTenRow> listedRows(const toolkit::ReportListView& list) {
    std::vector<TopTenRow> rows;
    rows.reserve(static_cast<std::size_t>(list.rowCount()));
    for (int row = 0; row < list.rowCount(); ++row) {
        const toolkit::ListRow& listed = list.row(row);
        const auto* folder = dynamic_cast<const TopTenRowData*>(listed.data.get());
        rows.push_back({listed.caption,
                        listed.subItems.empty() ? std::string() : listed.subItems[0],
                        folder ? folder->folderPath : std::string()});
    }
    return rows;
}

}  // namespace

Tsaveform::Tsaveform(QWidget* parent, std::unique_ptr<ReportFiles> files)
    // No border icons at all: no system menu, no close box; above the other windows.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint),
      files_(files ? std::move(files) : std::make_unique<LinuxReportFiles>()) {
    setObjectName(QStringLiteral("saveform"));
    setWindowTitle(QStringLiteral("Vorlent"));
    buildLayout();
    move(kPlace);
}

Tsaveform::~Tsaveform() {
    finishWriting();
}

void Tsaveform::finishWriting() {
    if (writer_.joinable())
        writer_.join();
}

void Tsaveform::buildLayout() {
    setFixedSize(kClientWidth, kClientHeight);

    GroupBox1 = new QGroupBox(QStringLiteral("Save Options"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(5, 7, 99, 68);

    foldertree = new QCheckBox(QStringLiteral("&Folders"), GroupBox1);
    foldertree->setObjectName(QStringLiteral("foldertree"));
    foldertree->setGeometry(16, 21, 78, 17);
    toptwenty = new QCheckBox(QStringLiteral("&Top 20"), GroupBox1);
    toptwenty->setObjectName(QStringLiteral("toptwenty"));
    toptwenty->setGeometry(16, 44, 64, 17);

    save = new QPushButton(QStringLiteral("Ok"), this);
    save->setObjectName(QStringLiteral("save"));
    save->setGeometry(114, 13, 75, 25);
    save->setDefault(true);
    save->setEnabled(false);
    cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setGeometry(113, 47, 75, 25);

    // Alt+F or Alt+T followed at once by Enter: the box is ticked and "Ok" enabled before
    // Enter arrives.
    toolkit::clickAtOnceOnAccessKey(*foldertree);
    toolkit::clickAtOnceOnAccessKey(*toptwenty);

    setTabOrder(foldertree, toptwenty);
    setTabOrder(toptwenty, save);
    setTabOrder(save, cancel);
    foldertree->setFocus();

    connect(foldertree, &QCheckBox::clicked, this, &Tsaveform::foldertreeClick);
    connect(toptwenty, &QCheckBox::clicked, this, &Tsaveform::toptwentyClick);
    connect(save, &QPushButton::clicked, this, &Tsaveform::saveClick);
    connect(cancel, &QPushButton::clicked, this, &Tsaveform::cancelClick);
}

void Tsaveform::attach(Source source, QObject* owner) {
    source_ = std::make_unique<Source>(std::move(source));
    offered_ = false;
    connect(owner, &QObject::destroyed, this, [this] {
        source_.reset();
        offered_ = false;
    });
}

void Tsaveform::withdrawReport() {
    // The tree and the list are about to change: a report being written has read them first.
    finishWriting();
    hide();
    offered_ = false;
    if (source_)
        toolkit::setEnabledKeepingFocus(source_->savebutton, false);
}

void Tsaveform::offerReport() {
    // A scan that was publishing as Close was pressed offers a tree the shutdown will clear.
    if (!source_ || source_->model.flags.ShutdownRequested)
        return;
    offered_ = true;
    toolkit::setEnabledKeepingFocus(source_->savebutton, true);
}

void Tsaveform::foldertreeClick() {
    applySectionRule();
}

void Tsaveform::toptwentyClick() {
    applySectionRule();
}

void Tsaveform::applySectionRule() {
    save->setEnabled(foldertree->isChecked() || toptwenty->isChecked());
}

void Tsaveform::cancelClick() {
    hide();
}

void Tsaveform::reject() {
    cancelClick();
}

void Tsaveform::closeEvent(QCloseEvent* event) {
    cancelClick();
    event->accept();
}

void Tsaveform::saveClick() {
    hide();
    // The tree or the list is changing: nothing is read, nothing is written.
    if (!offered_)
        return;
    QString fileName;
    const bool chosen = runSaveDialog(fileName);
    // While the file dialog was open, a close request may have begun the shutdown.
    if (!offered_)
        return;
    if (!chosen) {
        source_->setStatus(QStringLiteral("Ready"));
        return;
    }
    writeReportTo(fileName);
}

QFileDialog& Tsaveform::saveDialog() {
    // Made when first needed: Qt's own dialog starts reading the current folder as it is made,
    // which the program's start has no need of.
    if (!SaveDialog1) {
        // The system's save-file dialog with nothing set of its own; Qt's own dialog rather
        // than a desktop portal, which could neither be kept from asking before a file is
        // replaced nor be relied on to offer the last name again.
        SaveDialog1 = new QFileDialog(this);
        SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
        SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
        SaveDialog1->setFileMode(QFileDialog::AnyFile);
        SaveDialog1->setOptions(QFileDialog::DontUseNativeDialog |
                                QFileDialog::DontConfirmOverwrite);
    }
    return *SaveDialog1;
}

bool Tsaveform::runSaveDialog(QString& fileName) {
    QFileDialog& dialog = saveDialog();
    if (!lastFileName_.isEmpty())
        dialog.selectFile(lastFileName_);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return false;
    fileName = files.front();
    lastFileName_ = fileName;
    return true;
}

std::optional<ReportError> Tsaveform::writeAway(const std::string& fileName,
                                                ReportSections sections,
                                                const std::vector<TopTenRow>& rows,
                                                char driveLetter) {
    const ReportContent content{
        source_->model.root.get(), rows, driveLetter,
        [&format = source_->format](std::string& line, const FolderNode& node) {
            appendFolderCaption(line, node, format);
        }};
    std::optional<ReportError> error;
    QEventLoop written;
    finishWriting();  // one write at a time
    try {
        writer_ = std::thread([&] {
            error = writeReport(*files_, fileName, sections, content);
            QMetaObject::invokeMethod(&written, &QEventLoop::quit, Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        return writeReport(*files_, fileName, sections, content);
    }
    written.exec(QEventLoop::ExcludeUserInputEvents);
    finishWriting();
    return error;
}

void Tsaveform::writeReportTo(const QString& fileName) {
    source_->setStatus(QStringLiteral("Saving drive information to file..."));
    const std::vector<TopTenRow> rows = listedRows(source_->TopTen);
    const std::optional<ReportError> error = writeAway(
        QFile::encodeName(fileName).toStdString(),
        {foldertree->isChecked(), toptwenty->isChecked()}, rows, source_->DriveSelection.letter());
    // The main window went while the report was written: there is nothing left to tell.
    if (!source_)
        return;
    // The error box tells of a failure while the status bar still says what failed; once it
    // is closed, the writing is over either way.
    if (error)
        source_->messageBoxes.showErrorBox(toolkit::displayText(error->message));
    source_->setStatus(QStringLiteral("Ready"));
}

}  // namespace vorlent
