// The save-options dialog and the report it writes: the dialog as designed, the rule that
// enables "Ok", "Cancel", Escape and the close request, the save-file dialog, the report of
// the scan the window shows, tick marks and file name kept for the whole run, the error box,
// and the report withdrawn from a rescan or Close to the next publication.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "report/saveform.h"
#include "session/scan/scan_control.h"
#include "tests/session/memory_report_files.h"
#include "tests/ui/window_fixture.h"
#include "toolkit/folder_tree_view.h"
#include "ui/form_look.h"

namespace vorlent {
namespace {

// A folder for the report files, removed afterwards.
class ReportFolder {
public:
    ReportFolder() {
        char pattern[] = "/tmp/vorlent-window-report-XXXXXX";
        root_ = mkdtemp(pattern);
    }
    ~ReportFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    ReportFolder(const ReportFolder&) = delete;
    ReportFolder& operator=(const ReportFolder&) = delete;

    QString path(const std::string& name) const {
        return QString::fromStdString(root_ + "/" + name);
    }
    std::optional<std::string> content(const std::string& name) const {
        std::ifstream in(root_ + "/" + name, std::ios::binary);
        if (!in)
            return std::nullopt;
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    bool empty() const { return std::filesystem::is_empty(root_); }

private:
    std::string root_;
};

// What the save-file dialog did: whether it showed, and the name it offered.
struct Answered {
    bool shown = false;
    QString offered;
};

// Answers the save-file dialog as soon as it shows: with that file name, or cancelled when
// the name is empty. Keeps the name the dialog offered. A dialog that stays open after its
// answer is cancelled, so that a failing test fails rather than waits.
class FileDialogAnswer {
public:
    FileDialogAnswer(Tsaveform& form, QString name) {
        QObject::connect(&poll_, &QTimer::timeout, [this, &form, name] {
            QFileDialog& dialog = form.saveDialog();
            if (!dialog.isVisible())
                return;
            if (shown) {
                ADD_FAILURE() << "the save-file dialog did not take its answer";
                poll_.stop();
                dialog.reject();
                return;
            }
            shown = true;
            offered = dialog.selectedFiles().value(0);
            if (name.isEmpty()) {
                dialog.reject();
            } else {
                // Typed into the name field, as a user would.
                dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
                static_cast<QDialog&>(dialog).accept();
            }
        });
        poll_.start(5);
    }

    Answered result() const { return {shown, offered}; }

    bool shown = false;
    QString offered;

private:
    QTimer poll_;
};

// Drive c with a branch two levels below dos, collapsed in the folder view.
void deeperDriveC(MemoryFileSystem& memory) {
    memory.addFile("/c/dos/sub/deep/old.txt", 100);
}

const std::string kDriveCLines =
    "C:\\ - 5.3 kb\r\n"
    "\tdos - 5.0 kb\r\n"
    "\t\tsub - 100 b\r\n"
    "\t\t\tdeep - 100 b\r\n";
const std::string kDriveCTopTwenty =
    "Top 20 - Largest Files on c:\r\n"
    "\r\n"
    "      4.9 kb - C:\\dos\\command.com\r\n"
    "       300 b - C:\\autoexec.bat\r\n"
    "       100 b - C:\\dos\\sub\\deep\\old.txt\r\n";

// The main window after its first scan, with the dialog opened by "Save information".
struct ScannedWindow {
    explicit ScannedWindow(char letter = 'c') : bench(deeperDriveC), form(bench.begin(letter)) {
        scanned = bench.waitForScanEnd();
    }
    Tsaveform& dialog() { return bench.app->saveform(); }
    void open() {
        QTest::mouseClick(form.savebutton, Qt::LeftButton);
        QApplication::processEvents();
    }
    // Opens the dialog, sets the ticks and presses "Ok", answering the file dialog.
    Answered save(bool folders, bool topTwenty, const QString& name) {
        open();
        dialog().foldertree->setChecked(folders);
        dialog().toptwenty->setChecked(topTwenty);
        dialog().foldertreeClick();
        FileDialogAnswer answer(dialog(), name);
        QTest::mouseClick(dialog().save, Qt::LeftButton);
        return answer.result();
    }

    WindowBench bench;
    TVorlentForm& form;
    bool scanned = false;
};

void pressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(widget, &release);
}

TEST(SaveFormTest, AsDesigned) {
    WindowBench bench;
    Tsaveform& dialog = bench.app->saveform();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.windowTitle(), "Vorlent");
    EXPECT_EQ(dialog.size(), QSize(197, 86));
    EXPECT_EQ(dialog.pos(), QPoint(256, 198));
    EXPECT_EQ(dialog.font().pixelSize(), kFormFontPixels);
    const Qt::WindowFlags flags = dialog.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    for (const Qt::WindowType icon :
         {Qt::WindowSystemMenuHint, Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
          Qt::WindowMaximizeButtonHint, Qt::WindowContextHelpButtonHint}) {
        EXPECT_FALSE(flags & icon) << icon;
    }

    EXPECT_EQ(dialog.GroupBox1->geometry(), QRect(5, 7, 99, 68));
    EXPECT_EQ(dialog.GroupBox1->title(), "Save Options");
    EXPECT_EQ(dialog.foldertree->parentWidget(), dialog.GroupBox1);
    EXPECT_EQ(dialog.foldertree->geometry(), QRect(16, 21, 78, 17));
    EXPECT_EQ(dialog.foldertree->text(), "&Folders");
    EXPECT_FALSE(dialog.foldertree->isChecked());
    EXPECT_EQ(dialog.toptwenty->parentWidget(), dialog.GroupBox1);
    EXPECT_EQ(dialog.toptwenty->geometry(), QRect(16, 44, 64, 17));
    EXPECT_EQ(dialog.toptwenty->text(), "&Top 20");
    EXPECT_FALSE(dialog.toptwenty->isChecked());
    EXPECT_EQ(dialog.save->geometry(), QRect(114, 13, 75, 25));
    EXPECT_EQ(dialog.save->text(), "Ok");
    EXPECT_TRUE(dialog.save->isDefault());
    EXPECT_FALSE(dialog.save->isEnabled());
    EXPECT_EQ(dialog.cancel->geometry(), QRect(113, 47, 75, 25));
    EXPECT_EQ(dialog.cancel->text(), "Cancel");
    EXPECT_TRUE(dialog.cancel->isEnabled());

    // Tab order: the group's boxes, "Ok", "Cancel", and round again.
    std::vector<QWidget*> order;
    QWidget* widget = dialog.foldertree;
    for (int step = 0; step < 4; ++step) {
        order.push_back(widget);
        do {
            widget = widget->nextInFocusChain();
        } while (!(widget->focusPolicy() & Qt::TabFocus) || widget->window() != &dialog);
    }
    EXPECT_EQ(order, (std::vector<QWidget*>{dialog.foldertree, dialog.toptwenty, dialog.save,
                                            dialog.cancel}));
    EXPECT_EQ(widget, dialog.foldertree);

    // The system's save-file dialog with nothing of its own, asking nothing before it
    // replaces a file.
    const QFileDialog& files = dialog.saveDialog();
    EXPECT_TRUE(files.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_TRUE(files.testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(files.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(files.fileMode(), QFileDialog::AnyFile);
    EXPECT_EQ(files.defaultSuffix(), "");
    EXPECT_LE(files.nameFilters().size(), 1);
    EXPECT_EQ(dialog.lastFileName(), "");
}

TEST(SaveFormTest, OkIsEnabledWhileASectionIsTicked) {
    ScannedWindow window;
    ASSERT_TRUE(window.scanned);
    window.open();
    Tsaveform& dialog = window.dialog();
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.save->isEnabled());

    const std::pair<QCheckBox*, bool> clicks[] = {
        {dialog.foldertree, true}, {dialog.toptwenty, true}, {dialog.foldertree, true},
        {dialog.toptwenty, false}, {dialog.toptwenty, true}, {dialog.toptwenty, false},
    };
    for (const auto& [box, enabled] : clicks) {
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_EQ(dialog.save->isEnabled(), enabled) << box->objectName().toStdString();
    }
    // The keyboard ticks as a click does: Space on the box, or its access key.
    pressKey(dialog.toptwenty, Qt::Key_Space);
    EXPECT_TRUE(dialog.toptwenty->isChecked());
    EXPECT_TRUE(dialog.save->isEnabled());
    pressKey(dialog.toptwenty, Qt::Key_Space);
    EXPECT_FALSE(dialog.save->isEnabled());
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(&dialog, Qt::Key_F, Qt::AltModifier);
    // The access key ticks the box at once, with nothing left to wait for: an Enter that
    // follows straight away finds "Ok" enabled.
    EXPECT_TRUE(dialog.foldertree->isChecked());
    EXPECT_TRUE(dialog.save->isEnabled());
    EXPECT_EQ(dialog.focusWidget(), dialog.foldertree);
    QTest::keyClick(&dialog, Qt::Key_F, Qt::AltModifier);
    EXPECT_FALSE(dialog.foldertree->isChecked());
    EXPECT_FALSE(dialog.save->isEnabled());
    QTest::keyClick(&dialog, Qt::Key_T, Qt::AltModifier);
    EXPECT_TRUE(dialog.toptwenty->isChecked());
    EXPECT_TRUE(dialog.save->isEnabled());
    EXPECT_EQ(dialog.focusWidget(), dialog.toptwenty);
}

TEST(SaveFormTest, CancelEscapeAndTheCloseRequestOnlyHideTheDialog) {
    ScannedWindow window;
    ASSERT_TRUE(window.scanned);
    Tsaveform& dialog = window.dialog();
    ReportFolder folder;
    const std::function<void()> ways[] = {
        [&] { QTest::mouseClick(dialog.cancel, Qt::LeftButton); },
        [&] { pressKey(dialog.foldertree, Qt::Key_Escape); },
        [&] { dialog.close(); },
    };
    for (const auto& way : ways) {
        window.open();
        ASSERT_TRUE(dialog.isVisible());
        QTest::mouseClick(dialog.foldertree, Qt::LeftButton);
        window.form.setStatusText(QStringLiteral("C:\\dos"));
        FileDialogAnswer answer(dialog, folder.path("never.txt"));
        way();
        QApplication::processEvents();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_FALSE(answer.shown);
        EXPECT_EQ(window.form.statusText(), "C:\\dos");
        EXPECT_TRUE(window.bench.exitCodes.empty());
    }
    // The ticks stay as they were left: three clicks on the same box.
    EXPECT_TRUE(dialog.foldertree->isChecked());
    EXPECT_TRUE(dialog.save->isEnabled());
    EXPECT_TRUE(folder.empty());
}

TEST(SaveFormTest, ACancelledFileDialogWritesNothingAndSaysReady) {
    ScannedWindow window;
    ASSERT_TRUE(window.scanned);
    ReportFolder folder;
    window.form.setStatusText(QStringLiteral("C:\\dos"));
    const Answered answer = window.save(true, true, QString());
    EXPECT_TRUE(answer.shown);
    EXPECT_FALSE(window.dialog().isVisible());
    EXPECT_EQ(window.form.statusText(), "Ready");
    EXPECT_EQ(window.dialog().lastFileName(), "");
    EXPECT_TRUE(folder.empty());
    EXPECT_TRUE(window.bench.boxes->boxes().empty());
}

TEST(SaveFormTest, WritesTheScanShownInTheWindowCollapsedBranchesIncluded) {
    ScannedWindow window;
    ASSERT_TRUE(window.scanned);
    // Every branch below the drive is collapsed in the folder view.
    const QModelIndex root = window.form.DirTree->model()->index(0, 0);
    EXPECT_FALSE(window.form.DirTree->isExpanded(window.form.DirTree->model()->index(0, 0, root)));
    ReportFolder folder;
    const QString file = folder.path("drive c.txt");

    window.save(true, true, file);
    EXPECT_EQ(window.form.statusText(), "Ready");
    EXPECT_EQ(folder.content("drive c.txt"), kDriveCLines + "\r\n" + kDriveCTopTwenty);

    // The Top 20 alone goes to the end of the file; the folder tree replaces it, unasked.
    window.save(false, true, file);
    EXPECT_EQ(folder.content("drive c.txt"),
              kDriveCLines + "\r\n" + kDriveCTopTwenty + "\r\n" + kDriveCTopTwenty);
    window.save(true, false, file);
    EXPECT_EQ(folder.content("drive c.txt"), kDriveCLines);
    EXPECT_TRUE(window.bench.boxes->boxes().empty());
    EXPECT_EQ(window.form.statusText(), "Ready");
}

TEST(SaveFormTest, TickMarksAndTheFileNameStayForTheWholeRun) {
    ScannedWindow window;
    ASSERT_TRUE(window.scanned);
    Tsaveform& dialog = window.dialog();
    ReportFolder folder;
    const QString file = folder.path("top.txt");
    // The first time the dialog offers no name of its own, only its folder.
    EXPECT_TRUE(QFileInfo(window.save(false, true, file).offered).isDir());
    EXPECT_EQ(dialog.lastFileName(), file);

    // Opened again, the dialog shows the ticks as left; the file dialog offers the name, and
    // a cancelled one leaves it.
    window.open();
    EXPECT_FALSE(dialog.foldertree->isChecked());
    EXPECT_TRUE(dialog.toptwenty->isChecked());
    EXPECT_TRUE(dialog.save->isEnabled());
    {
        FileDialogAnswer answer(dialog, QString());
        QTest::mouseClick(dialog.save, Qt::LeftButton);
        EXPECT_EQ(answer.offered, file);
    }
    EXPECT_EQ(dialog.lastFileName(), file);

    // A scan of another drive changes neither; the header names the drive shown.
    window.form.DriveSelection->setLetter('d');
    ASSERT_TRUE(window.bench.waitForScanEnd());
    window.open();
    EXPECT_FALSE(dialog.foldertree->isChecked());
    EXPECT_TRUE(dialog.toptwenty->isChecked());
    EXPECT_TRUE(dialog.save->isEnabled());
    {
        FileDialogAnswer answer(dialog, file);
        QTest::mouseClick(dialog.save, Qt::LeftButton);
        EXPECT_EQ(answer.offered, file);
    }
    EXPECT_EQ(folder.content("top.txt"), kDriveCTopTwenty +
                                             "\r\n"
                                             "Top 20 - Largest Files on d:\r\n"
                                             "\r\n"
                                             "     39.1 kb - D:\\games\\doom.wad\r\n"
                                             "       700 b - D:\\work\\notes.txt\r\n"
                                             "        20 b - D:\\games\\readme.txt\r\n"
                                             "        10 b - D:\\readme.txt\r\n");
}

// The error box comes while the status bar says what failed; once it is closed, "Ready".
TEST(SaveFormTest, AFailedWriteShowsTheErrorBoxThenReady) {
    ScannedWindow window;
    ASSERT_TRUE(window.scanned);
    ReportFolder folder;
    const QString file = folder.path("missing/report.txt");
    QSignalSpy statuses(&window.form, &TVorlentForm::statusChanged);
    window.save(true, true, file);
    const auto& boxes = window.bench.boxes->boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, toolkit::RecordingMessageBoxes::Kind::Error);
    EXPECT_EQ(boxes[0].text, "Cannot create file " + file + ".");
    ASSERT_EQ(statuses.size(), 2);
    EXPECT_EQ(statuses[0].at(0).toString(), "Saving drive information to file...");
    EXPECT_EQ(statuses[1].at(0).toString(), "Ready");
    EXPECT_EQ(window.form.statusText(), "Ready");
    EXPECT_FALSE(window.dialog().isVisible());

    window.save(false, true, file);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "File not found.");
    EXPECT_EQ(window.form.statusText(), "Ready");
    EXPECT_TRUE(folder.empty());
}

// Report files in memory whose first write waits until the test lets it go (five seconds at
// most, so that a report written on the window thread fails the test rather than hangs it).
class HeldReportFiles final : public ReportFiles {
public:
    MemoryReportFiles memory;

    bool writeArrived() {
        std::lock_guard lock(mutex_);
        return arrived_;
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

    ReportFileKind kindOf(const std::string& name) override { return memory.kindOf(name); }
    OpenedReportFile create(const std::string& name) override { return held(memory.create(name)); }
    OpenedReportFile openExisting(const std::string& name) override {
        return held(memory.openExisting(name));
    }
    OpenedReportFile openOther(const std::string& name) override {
        return held(memory.openOther(name));
    }

private:
    class HeldFile final : public ReportFile {
    public:
        HeldFile(std::unique_ptr<ReportFile> file, HeldReportFiles& files)
            : file_(std::move(file)), files_(files) {}
        int write(std::string_view bytes) override {
            files_.hold();
            return file_->write(bytes);
        }
        int readTail(std::size_t count, std::int64_t& size, std::string& tail) override {
            return file_->readTail(count, size, tail);
        }
        int truncate(std::int64_t size) override { return file_->truncate(size); }
        int close() override { return file_->close(); }

    private:
        std::unique_ptr<ReportFile> file_;
        HeldReportFiles& files_;
    };

    OpenedReportFile held(OpenedReportFile opened) {
        if (opened.file)
            opened.file = std::make_unique<HeldFile>(std::move(opened.file), *this);
        return opened;
    }
    void hold() {
        std::unique_lock lock(mutex_);
        arrived_ = true;
        changed_.wait_for(lock, std::chrono::seconds(5), [this] { return released_; });
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool arrived_ = false;
    bool released_ = false;
};

// A tree of a million folders takes a tenth of a second and more to write: the window goes on
// while it is written, and a withdrawal of the report (a rescan about to change the tree)
// waits for the write to end.
TEST(SaveFormTest, TheReportIsWrittenWhileTheWindowGoesOnAndAWithdrawalWaitsForIt) {
    ScannedWindow window;
    ASSERT_TRUE(window.scanned);
    auto heldFiles = std::make_unique<HeldReportFiles>();
    HeldReportFiles& files = *heldFiles;
    Tsaveform saveform(nullptr, std::move(heldFiles));
    const ValueFormat format;
    QStringList statuses;
    saveform.attach(
        {window.bench.app->model(), *window.form.TopTen, *window.form.DriveSelection,
         *window.form.savebutton, [&statuses](const QString& text) { statuses.push_back(text); },
         *window.bench.boxes, format},
        &window.form);
    saveform.offerReport();
    saveform.foldertree->setChecked(true);
    saveform.toptwenty->setChecked(true);
    saveform.foldertreeClick();

    const QString file = QStringLiteral("/reports/held.txt");
    bool turnedWhileHeld = false;
    std::optional<std::string> writtenWhenWithdrawn;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!files.writeArrived() || turnedWhileHeld)
            return;
        turnedWhileHeld = true;
        EXPECT_EQ(statuses, QStringList{QStringLiteral("Saving drive information to file...")});
        std::thread releaser([&files] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            files.release();
        });
        saveform.withdrawReport();
        writtenWhenWithdrawn = files.memory.files[file.toStdString()];
        releaser.join();
    });
    watch.start(2);
    FileDialogAnswer answer(saveform, file);
    saveform.saveClick();

    EXPECT_TRUE(answer.result().shown);
    EXPECT_TRUE(turnedWhileHeld) << "the window waited for the report";
    EXPECT_EQ(writtenWhenWithdrawn, kDriveCLines + "\r\n" + kDriveCTopTwenty);
    EXPECT_EQ(statuses.back(), QStringLiteral("Ready"));
    EXPECT_TRUE(window.bench.boxes->boxes().empty());
    EXPECT_EQ(files.memory.openFiles, 0);
}

TEST(SaveFormTest, ARescanWithdrawsTheReportUntilItPublishes) {
    ScannedWindow window;
    ASSERT_TRUE(window.scanned);
    Tsaveform& dialog = window.dialog();
    ReportFolder folder;
    window.open();
    QTest::mouseClick(dialog.foldertree, Qt::LeftButton);
    window.bench.holdWalkAt("/c/dos");

    window.form.FormKeyUp(kF5Key, Qt::NoModifier);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(window.form.savebutton->isEnabled());
    ASSERT_TRUE(window.bench.gate.waitForArrival());
    EXPECT_FALSE(window.form.savebutton->isEnabled());

    // An "Ok" that still arrives reads nothing and writes nothing.
    {
        FileDialogAnswer answer(dialog, folder.path("during.txt"));
        dialog.saveClick();
        QTest::qWait(50);
        EXPECT_FALSE(answer.shown);
    }
    EXPECT_EQ(window.form.statusText(), "Scanning drive...");
    EXPECT_FALSE(dialog.isVisible());

    window.bench.gate.release();
    ASSERT_TRUE(window.bench.waitForScanEnd());
    EXPECT_TRUE(window.form.savebutton->isEnabled());
    EXPECT_TRUE(dialog.reportOffered());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(folder.empty());

    window.save(true, false, folder.path("after.txt"));
    EXPECT_EQ(folder.content("after.txt"), kDriveCLines);
}

TEST(SaveFormTest, CloseWithdrawsTheReportForGood) {
    ScannedWindow window;
    ASSERT_TRUE(window.scanned);
    Tsaveform& dialog = window.dialog();
    ReportFolder folder;
    window.open();
    QTest::mouseClick(dialog.toptwenty, Qt::LeftButton);

    QTest::mouseClick(window.form.Closebutton, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(window.form.savebutton->isEnabled());
    // A scan that was publishing as Close was pressed does not offer the report again.
    dialog.offerReport();
    EXPECT_FALSE(window.form.savebutton->isEnabled());
    {
        FileDialogAnswer answer(dialog, folder.path("closing.txt"));
        dialog.saveClick();
        QTest::qWait(50);
        EXPECT_FALSE(answer.shown);
    }
    EXPECT_EQ(window.form.statusText(), "Shutting down...");

    ASSERT_TRUE(window.bench.tickUntilExit());
    EXPECT_FALSE(window.form.savebutton->isEnabled());
    EXPECT_TRUE(folder.empty());
}

}  // namespace
}  // namespace vorlent
