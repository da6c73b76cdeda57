#pragma once
// The save-options dialog: which sections of the report to write, the folder tree and the
// Top 20 list, then the file to write them to. It is created hidden when the program starts
// and lives until the program ends, so the tick marks and the last file name carry over from
// one use to the next; "Save information" in the main window shows it.
//
// The report reads the main window's tree and Top 20 list, which must be complete and
// unchanging while they are read. The main window therefore withdraws the report whenever
// they are about to change (a scan is being prepared, the shutdown begins): the dialog hides,
// "Save information" is disabled and an "Ok" that still arrives writes nothing, until the
// next scan has published and offers the report again.
//
// A tree of a million folders takes a tenth of a second and more to write, so the report is
// written on a thread of its own: the windows go on painting and ticking meanwhile, while
// the keyboard and the mouse wait until it is written, as they would for a report written on
// the window thread. Withdrawing the report waits for a write under way to end, so nothing
// changes the tree while the report reads it.

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/scan_model.h"
#include "engine/value_format.h"
#include "session/report/report_files.h"
#include "session/report/report_writer.h"

class QCheckBox;
class QFileDialog;
class QGroupBox;
class QPushButton;

namespace vorlent {

namespace toolkit {
class DriveBox;
class MessageBoxes;
class ReportListView;
}  // namespace toolkit

class Tsaveform : public QDialog {
    Q_OBJECT

public:
    // The report goes to the machine's files, or to those given.
    explicit Tsaveform(QWidget* parent = nullptr, std::unique_ptr<ReportFiles> files = nullptr);
    ~Tsaveform() override;

    // What the report reads and where it reports, all of the main window.
    struct Source {
        const ScanModel& model;             // the folder tree; the shutdown's flag
        toolkit::ReportListView& TopTen;    // the Top 20 rows, as listed
        toolkit::DriveBox& DriveSelection;  // the header's drive letter
        QPushButton& savebutton;
        std::function<void(const QString&)> setStatus;
        toolkit::MessageBoxes& messageBoxes;
        const ValueFormat& format;  // the sizes in the folders' captions
    };
    // Until the owner goes.
    void attach(Source source, QObject* owner);

    // The tree or the list is about to change: the dialog hides and the report is refused.
    void withdrawReport();
    // A scan has published: the report may be written again, unless the shutdown has begun.
    void offerReport();
    bool reportOffered() const { return offered_; }

    // The file name confirmed last; empty before the first.
    const QString& lastFileName() const { return lastFileName_; }

    // Handlers.
    void foldertreeClick();
    void toptwentyClick();
    void saveClick();
    void cancelClick();

    QGroupBox* GroupBox1;
    QCheckBox* foldertree;
    QCheckBox* toptwenty;
    QPushButton* save;
    QPushButton* cancel;
    // The save-file dialog, made the first time it is needed.
    QFileDialog& saveDialog();

protected:
    // Escape and the window manager's close request act as "Cancel".
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildLayout();
    // "Ok" is enabled while at least one section is ticked.
    void applySectionRule();
    // The chosen file, or nothing when the user cancelled.
    bool runSaveDialog(QString& fileName);
    void writeReportTo(const QString& fileName);
    // Writes the report on the writer thread and waits for it, the windows' events going on
    // meanwhile but for the user's input; on this thread when no thread can be started.
    std::optional<ReportError> writeAway(const std::string& fileName, ReportSections sections,
                                         const std::vector<TopTenRow>& rows, char driveLetter);
    // Waits for a write under way to end.
    void finishWriting();

    QFileDialog* SaveDialog1 = nullptr;  // a child of the dialog once made
    std::unique_ptr<ReportFiles> files_;
    std::unique_ptr<Source> source_;
    bool offered_ = false;
    QString lastFileName_;
    std::thread writer_;  // while a report is being written
};

}  // namespace vorlent
