// The windows opened on a scan file (vorlent --open): the file's tree is a drive of its own
// beside the machine's, every page shows the file's scan, the duplicate files dialog searches
// the file's tree and offers no deletion, nor do the clean-up entries, the figures a foreign file
// lacks show as not known, and F5 reads the file again, keeping the scan shown when the file has
// gone bad.

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "duplicates/dup_file_info.h"
#include "tests/support/listing_dup_dialog_file_system.h"
#include "tests/ui/list_row_texts.h"
#include "tests/ui/window_fixture.h"
#include "toolkit/folder_tree_view.h"
#include "toolkit/report_list_view.h"
#include "ui/cleanup_entries.h"
#include "ui/scan_file_parts.h"

namespace vorlent {
namespace {

constexpr int kFilesPage = 1;

// ncdu's export of a small server folder: no drive figures, two readme.txt files.
const std::string kNcduFile =
    R"([1,2,{"progname":"ncdu","progver":"1.18","timestamp":1700000000},)"
    R"([{"name":"/srv","asize":4096,"dev":2049},)"
    R"({"name":"readme.txt","asize":10},)"
    R"([{"name":"www","asize":4096},{"name":"index.html","asize":5000},)"
    R"({"name":"readme.txt","asize":20}],)"
    R"([{"name":"backup","asize":4096},{"name":"db.dump","asize":700000}]]])";

std::vector<std::string> rowsOf(const toolkit::ReportListView& list) {
    return testsupport::listRowTexts(list);
}

class ScanFileWindows {
public:
    explicit ScanFileWindows(const std::string& contents) {
        char pattern[] = "/tmp/vorlent-scan-file-XXXXXX";
        folder_ = mkdtemp(pattern);
        file = folder_ + "/scan.json";
        write(contents);

        auto machine = std::make_unique<MemoryFileSystem>();
        machine->addFolder("/c");
        machine->setVolume("/c", FreeSpaceFigures{2, 512, 512, 4096});
        machine->addFile("/c/autoexec.bat", 300);
        DriveTable drives;
        drives.add(Drive{'c', "/c", "ext4", "", DriveKind::Fixed});
        auto recording = std::make_unique<toolkit::RecordingMessageBoxes>();
        boxes = recording.get();
        auto duplicates = std::make_unique<ListingDupDialogFileSystem>(*machine);
        AppParts parts{std::move(machine),
                       std::move(drives),
                       std::make_unique<testsupport::ManualClock>(std::chrono::hours(9)),
                       ValueFormat(),
                       std::move(recording),
                       [](int) {},
                       std::move(duplicates)};
        parts.desktop = std::make_unique<toolkit::RecordingDesktopOpener>();
        std::string problem;
        const std::optional<ScanFile> read = readScanFile(file, problem);
        EXPECT_TRUE(read) << problem;
        parts.scanFile = addScanFile(parts, *read);
        EXPECT_TRUE(parts.scanFile);
        app = std::make_unique<VorlentApp>(std::move(parts));
        app->start();
    }
    ~ScanFileWindows() {
        processEventsUntil([this] { return !app->model().flags.ScanRunning; });
        QCoreApplication::processEvents();
        app.reset();
        std::filesystem::remove_all(folder_);
    }

    void write(const std::string& contents) const {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << contents;
    }
    TVorlentForm& form() { return *app->mainWindow(); }
    bool waitForScanEnd() {
        return processEventsUntil([this] {
            return app->mainWindow() && !app->model().flags.ScanRunning &&
                   form().DriveSelection->isEnabled();
        });
    }
    void pressF5() {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_F5, Qt::NoModifier);
        QApplication::sendEvent(&form(), &release);
    }
    // The captions the folder tree shows for the root and its children.
    std::string treeTop() {
        const FolderNode* root = app->model().root.get();
        if (!root)
            return {};
        const toolkit::FolderTreeModel& tree = form().DirTree->folderModel();
        auto caption = [&tree](const FolderNode& node) {
            return tree.data(tree.indexOf(&node)).toString().toStdString();
        };
        std::string text = caption(*root);
        for (const auto& child : root->children)
            text += " [" + caption(*child) + "]";
        return text;
    }

    std::string file;
    toolkit::RecordingMessageBoxes* boxes = nullptr;
    std::unique_ptr<VorlentApp> app;

private:
    std::string folder_;
};

TEST(ScanFileWindows, EveryPageShowsTheScanInTheFile) {
    ScanFileWindows windows(kNcduFile);
    ASSERT_TRUE(windows.waitForScanEnd());
    TVorlentForm& form = windows.form();
    // Its own entry in the drive box, after the machine's, on the last letter.
    EXPECT_EQ(form.DriveSelection->letter(), 'z');
    EXPECT_TRUE(form.DriveSelection->currentText().contains(QStringLiteral("scan.json:/srv")))
        << form.DriveSelection->currentText().toStdString();
    EXPECT_EQ(form.DriveSelection->count(), 2);

    EXPECT_EQ(windows.treeTop(), "Z:\\ - 688.5 kb [backup - 683.6 kb] [www - 4.9 kb]");
    EXPECT_EQ(form.filecountlabel->text(), QStringLiteral("4"));
    EXPECT_EQ(form.foldercountlabel->text(), QStringLiteral("2"));
    EXPECT_EQ(rowsOf(*form.TopTen),
              (std::vector<std::string>{"db.dump | 683.6 kb", "index.html | 4.9 kb",
                                        "readme.txt | 20 b", "readme.txt | 10 b"}));
    EXPECT_EQ(rowsOf(*form.duplist), (std::vector<std::string>{"readme.txt | 2"}));

    // A foreign file tells no drive figures: none is made up.
    for (QLabel* label : {form.sizelabel, form.availablelabel, form.availablelabel2,
                          form.folderslacklabel, form.FileSlackLabel}) {
        EXPECT_EQ(label->text(), QStringLiteral("not known")) << label->objectName().toStdString();
    }
    EXPECT_EQ(form.driveusedlabel->text(), QStringLiteral("688.5 kb"));

    // The files of a folder come from the file's entries.
    form.DirTree->selectNode(windows.app->model().root->children[1].get());
    form.Pagelister->setCurrentIndex(kFilesPage);
    ASSERT_TRUE(processEventsUntil([&] {
        return !windows.app->model().flags.FileListRunning && form.filelist->rowCount() == 2;
    }));
    EXPECT_EQ(rowsOf(*form.filelist),
              (std::vector<std::string>{"index.html | 5,000", "readme.txt | 20"}));
}

TEST(ScanFileWindows, TheDuplicateDialogSearchesTheFileAndOffersNoDeletion) {
    ScanFileWindows windows(kNcduFile);
    ASSERT_TRUE(windows.waitForScanEnd());
    TDupFileInfo& dialog = windows.app->dupFileInfo();
    dialog.ShowDuplicates("z:", "readme.txt", 2);
    ASSERT_TRUE(processEventsUntil([&] {
        return !dialog.files().isRetrieving() &&
               dialog.Status1->currentMessage() == QStringLiteral("Ready");
    }));
    ASSERT_EQ(dialog.filelist->rowCount(), 2);
    QTest::mouseClick(dialog.filelist->viewport(), Qt::LeftButton, {},
                      dialog.filelist->visualRect(dialog.filelist->model()->index(0, 0)).center());
    EXPECT_TRUE(dialog.filelist->selectionModel()->hasSelection());
    EXPECT_FALSE(dialog.Delete->isEnabled());
    dialog.DeleteClick();
    EXPECT_EQ(dialog.filelist->rowCount(), 2);
    dialog.hide();

    // Nor is anything of the file's tree moved to the Trash or deleted from the main window.
    CleanUpEntries& entries = windows.app->wiredMainWindow()->spaceEntries();
    EXPECT_FALSE(entries.actions().mayAct());
    QMenu menu;
    entries.addFolderEntries(menu, *windows.app->model().root->children[0]);
    ASSERT_FALSE(menu.actions().isEmpty());
    for (const QAction* action : menu.actions()) {
        if (!action->isSeparator()) {
            EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
        }
    }
}

TEST(ScanFileWindows, OurFilesFiguresAreShownAndF5ReadsTheFileAgain) {
    const std::string ours =
        R"([1,2,{"progname":"vorlent","vorlent":{"letter":"d","root":"D:\\","mount":"/srv",)"
        R"("fstype":"EXT4","drivesize":1073741824,"drivefree":536870912,"clustersize":4096}},)"
        R"([{"name":"/srv"},{"name":"a.txt","asize":100}]])";
    ScanFileWindows windows(ours);
    ASSERT_TRUE(windows.waitForScanEnd());
    TVorlentForm& form = windows.form();
    EXPECT_EQ(form.sizelabel->text(), QStringLiteral("1.0 gb"));
    EXPECT_EQ(form.availablelabel->text(), QStringLiteral("512.0 mb"));
    EXPECT_EQ(form.FileSlackLabel->text(), QStringLiteral("3.9 kb"));
    EXPECT_EQ(windows.treeTop(), "Z:\\ - 100 b");

    // The file changed: F5 shows it anew.
    windows.write(R"([1,2,{},[{"name":"/srv"},{"name":"a.txt","asize":100},)"
                  R"([{"name":"new"},{"name":"b.txt","asize":2048}]]])");
    windows.pressF5();
    ASSERT_TRUE(processEventsUntil([&] { return windows.treeTop() != "Z:\\ - 100 b"; }));
    ASSERT_TRUE(windows.waitForScanEnd());
    EXPECT_EQ(windows.treeTop(), "Z:\\ - 2.1 kb [new - 2.0 kb]");
    EXPECT_EQ(form.sizelabel->text(), QStringLiteral("not known"));

    // The file went bad: a message, and the scan shown stays.
    windows.write(R"([1,2,{},[{"name":"/srv"},{"name":"a/b"}]])");
    windows.boxes->forget();
    windows.pressF5();
    ASSERT_EQ(windows.boxes->boxes().size(), 1u);
    EXPECT_EQ(windows.boxes->boxes()[0].kind, toolkit::RecordingMessageBoxes::Kind::Plain);
    EXPECT_EQ(windows.boxes->boxes()[0].text.toStdString(),
              windows.file + ": byte 33: a name that holds \"/\"");
    EXPECT_TRUE(form.DriveSelection->isEnabled());
    EXPECT_EQ(windows.treeTop(), "Z:\\ - 2.1 kb [new - 2.0 kb]");
}

}  // namespace
}  // namespace vorlent
