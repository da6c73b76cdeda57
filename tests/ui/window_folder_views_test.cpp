// The folder views in the main window: the figures of the selected folder, the tree's pictures
// on expanding and collapsing, the files of the selected folder listed on their own thread,
// the Size and Count sorts with their one shared direction, and a rescan that cuts a listing
// short.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <chrono>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "session/scan/scan_control.h"
#include "tests/support/listing_dup_dialog_file_system.h"
#include "tests/support/manual_clock.h"
#include "tests/support/watching_file_system.h"
#include "tests/ui/window_fixture.h"
#include "toolkit/folder_tree_view.h"
#include "toolkit/pictures.h"
#include "toolkit/report_list_view.h"
#include "ui/folder_views.h"

namespace vorlent {
namespace {

constexpr int kFoldersPage = 0;
constexpr int kFilesPage = 1;
constexpr int kDuplicatesPage = 3;
constexpr int kManyFiles = 2500;  // more than one batch of rows
const std::string kInvalidName = "\xff\xfe.bin";

// One place where a listing waits, with the entry in hand, until the test lets it go: the
// first listing of that folder (native path) that reads that entry. Later ones pass.
class EntryHold : public WindowHold {
public:
    // The hold lies on the listings of that file system.
    void attach(testsupport::WatchingFileSystem& fileSystem) { fileSystem_ = &fileSystem; }
    void arm(std::string folder, std::string entry) {
        fileSystem_->holdAtEntry(std::move(folder), std::move(entry), gate());
    }

private:
    testsupport::WatchingFileSystem* fileSystem_ = nullptr;
};

// The program's windows over drive d, a folder tree in memory:
//   readme.txt                    10
//   games/  doom.wad 40000, readme.txt 20, saves/slot1.sav 300, .hidden 7 (hidden),
//           fifo 0 (system)
//   many/   f0000 .. f2499, sizes 0 .. 2499
//   only/   a/x.txt 5, b/  (only subfolders)
//   sorted/ ab 5, README.TXT 100, big 1024, a 5, \xff\xfe.bin 100, mid 999, readme.txt 100
//   work/   notes.txt 700, ab 3, mid 1
// Drive e has no volume figures: it is not ready.
class FolderViewsBench {
public:
    explicit FolderViewsBench(Separators separators = {}) : format(separators) {
        memory.addFolder("/c");
        memory.setVolume("/c", FreeSpaceFigures{2, 512, 512, 4096});
        memory.addFolder("/d");
        memory.setVolume("/d", FreeSpaceFigures{8, 512, 100, 8192});
        memory.addFolder("/e");
        memory.addFile("/d/readme.txt", 10);
        memory.addFile("/d/games/doom.wad", 40000);
        memory.addFile("/d/games/readme.txt", 20);
        memory.addFile("/d/games/saves/slot1.sav", 300);
        memory.addFile("/d/games/.hidden", 7, {kHidden | kArchive});
        memory.addFile("/d/games/fifo", 0, {kSystem});
        for (int file = 0; file < kManyFiles; ++file)
            memory.addFile(manyName(file), file);
        memory.addFile("/d/only/a/x.txt", 5);
        memory.addFolder("/d/only/b");
        for (const auto& [name, size] :
             std::initializer_list<std::pair<std::string, int>>{{"ab", 5},
                                                                {"README.TXT", 100},
                                                                {"big", 1024},
                                                                {"a", 5},
                                                                {kInvalidName, 100},
                                                                {"mid", 999},
                                                                {"readme.txt", 100}}) {
            memory.addFile("/d/sorted/" + name, size);
        }
        memory.addFile("/d/work/notes.txt", 700);
        memory.addFile("/d/work/ab", 3);
        memory.addFile("/d/work/mid", 1);

        DriveTable drives;
        drives.add(Drive{'c', "/c", "ext4", "", DriveKind::Fixed});
        drives.add(Drive{'d', "/d", "ext4", "", DriveKind::Fixed});
        drives.add(Drive{'e', "/e", "vfat", "", DriveKind::Removable});
        auto fileSystem = std::make_unique<testsupport::WatchingFileSystem>(memory);
        listingHold.attach(*fileSystem);
        walkHold.attach(*fileSystem);
        auto duplicates = std::make_unique<ListingDupDialogFileSystem>(*fileSystem, memory);
        app = std::make_unique<VorlentApp>(AppParts{
            std::move(fileSystem), std::move(drives),
            std::make_unique<testsupport::ManualClock>(std::chrono::hours(9)),
            ValueFormat(separators), std::make_unique<toolkit::RecordingMessageBoxes>(),
            [this](int exitCode) { exitCodes.push_back(exitCode); }, std::move(duplicates)});
    }

    ~FolderViewsBench() {
        listingHold.release();
        walkHold.release();
        processEventsUntil(
            [this] { return !model().flags.ScanRunning && !model().flags.FileListRunning; });
        QCoreApplication::processEvents();
    }

    static std::string manyName(int file) {
        std::string digits = std::to_string(file);
        return "/d/many/f" + std::string(4 - digits.size(), '0') + digits;
    }

    ScanModel& model() { return app->model(); }
    TVorlentForm& form() { return *app->mainWindow(); }
    FolderViews& folderViews() { return app->wiredMainWindow()->folderViews(); }

    // "Begin" on that drive, and the scan's end.
    TVorlentForm& begin(char letter) {
        EXPECT_TRUE(app->opener().drivestart->setLetter(letter));
        app->opener().Button1Click();
        EXPECT_TRUE(waitForScanEnd());
        return form();
    }
    bool waitForScanEnd() {
        return processEventsUntil(
            [this] { return !model().flags.ScanRunning && form().DriveSelection->isEnabled(); });
    }

    // The folder reached from the root by those names; nullptr when there is none.
    const FolderNode* folder(std::initializer_list<std::string_view> names) {
        const FolderNode* node = model().root.get();
        for (std::string_view name : names) {
            const FolderNode* found = nullptr;
            for (const auto& child : node->children) {
                if (child->record.FolderName == name)
                    found = child.get();
            }
            if (found == nullptr)
                return nullptr;
            node = found;
        }
        return node;
    }

    // Selects the folder on the page "Folders".
    void select(std::initializer_list<std::string_view> names) {
        form().Pagelister->setCurrentIndex(kFoldersPage);
        const FolderNode* node = folder(names);
        EXPECT_NE(node, nullptr);
        form().DirTree->selectNode(node);
    }
    // Chooses the page "Files of selected folder" and waits until the listing it starts (if
    // any) has ended and shown "Ready".
    bool openFilesPage() {
        form().Pagelister->setCurrentIndex(kFilesPage);
        return waitForListingEnd();
    }
    bool showFilesOf(std::initializer_list<std::string_view> names) {
        select(names);
        return openFilesPage();
    }
    bool waitForListingEnd() {
        return processEventsUntil([this] {
            return !model().flags.FileListRunning && form().Pagelister->isEnabled() &&
                   form().statusText() == "Ready";
        });
    }

    // The status texts shown from now on.
    std::vector<std::string>& recordStatus() {
        statuses_.clear();
        if (!recording_) {
            QObject::connect(
                &form(), &TVorlentForm::statusChanged, &form(),
                [this](const QString& text) { statuses_.push_back(text.toStdString()); });
            recording_ = true;
        }
        return statuses_;
    }

    MemoryFileSystem memory;
    EntryHold listingHold;
    EntryHold walkHold;
    ValueFormat format;
    std::vector<int> exitCodes;
    std::unique_ptr<VorlentApp> app;

private:
    bool recording_ = false;
    std::vector<std::string> statuses_;
};

using Rows = std::vector<std::pair<std::string, std::string>>;

std::vector<std::string> captions(const toolkit::ReportListView& list) {
    std::vector<std::string> shown;
    for (int row = 0; row < list.rowCount(); ++row)
        shown.push_back(list.row(row).caption);
    return shown;
}

Rows rowsOf(const toolkit::ReportListView& list) {
    Rows shown;
    for (int row = 0; row < list.rowCount(); ++row) {
        const toolkit::ListRow& listed = list.row(row);
        shown.emplace_back(listed.caption, listed.subItems.empty() ? "" : listed.subItems[0]);
    }
    return shown;
}

// A click on the column's header, as the user makes it.
void clickHeader(toolkit::ReportListView& list, int column) {
    QHeaderView& header = *list.header();
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                      QPoint(header.sectionViewportPosition(column) + 10, header.height() / 2));
}

std::string text(const QLabel* label) {
    return label->text().toStdString();
}

TEST(FolderViewsTest, SelectedFolderShowsItsOwnFigures) {
    FolderViewsBench bench;
    TVorlentForm& form = bench.begin('d');
    const ValueFormat& format = bench.format;

    // A click on the root's row, as the user makes it.
    const QModelIndex root = form.DirTree->folderModel().indexOf(bench.folder({}));
    QTest::mouseClick(form.DirTree->viewport(), Qt::LeftButton, {},
                      form.DirTree->visualRect(root).center());
    ASSERT_EQ(form.DirTree->selectedNode(), bench.folder({}));
    // The root: its five top-level folders, the bytes of every file below it, its own file.
    EXPECT_EQ(text(form.fifoldercount), "5");
    const std::int64_t belowRoot = 40327 + (kManyFiles - 1) * kManyFiles / 2 + 5 + 2333 + 704;
    EXPECT_EQ(text(form.fifolderspace), format.FormatSize(belowRoot));
    EXPECT_EQ(text(form.fifilecount), "1");
    EXPECT_EQ(text(form.fifilespace), "10 b");

    struct Case {
        std::initializer_list<std::string_view> names;
        std::string folderCount, folderSpace, fileCount, fileSpace;
    };
    const Case cases[] = {
        {{"games"}, "1", format.FormatSize(300), "4", format.FormatSize(40027)},
        {{"games", "saves"}, "0", "0 b", "1", "300 b"},
        // A folder that holds only subfolders.
        {{"only"}, "2", "5 b", "0", "0 b"},
        {{"many"},
         "0",
         "0 b",
         format.FormatCount(kManyFiles),
         format.FormatSize((kManyFiles - 1) * kManyFiles / 2)},
    };
    for (const Case& shown : cases) {
        form.DirTree->selectNode(bench.folder(shown.names));
        const std::string name(shown.names.size() == 0 ? "" : *(shown.names.end() - 1));
        EXPECT_EQ(text(form.fifoldercount), shown.folderCount) << name;
        EXPECT_EQ(text(form.fifolderspace), shown.folderSpace) << name;
        EXPECT_EQ(text(form.fifilecount), shown.fileCount) << name;
        EXPECT_EQ(text(form.fifilespace), shown.fileSpace) << name;
    }

    // An empty selection reads no record: the labels keep the last folder's figures.
    form.DirTree->selectNode(nullptr);
    ASSERT_EQ(form.DirTree->selectedNode(), nullptr);
    EXPECT_EQ(text(form.fifilecount), format.FormatCount(kManyFiles));
}

TEST(FolderViewsTest, ExpandingAndCollapsingSwitchTheFolderPicture) {
    FolderViewsBench bench;
    TVorlentForm& form = bench.begin('d');
    toolkit::FolderTreeModel& tree = form.DirTree->folderModel();
    const std::array<QIcon, 3> pictures = toolkit::treePictures();
    QSignalSpy changes(&tree, &QAbstractItemModel::dataChanged);

    for (const FolderNode* node : {bench.folder({}), bench.folder({"games"})}) {
        const QModelIndex index = tree.indexOf(node);
        auto shownPicture = [&] {
            return qvariant_cast<QIcon>(index.data(Qt::DecorationRole)).pixmap(16).toImage();
        };
        form.DirTree->expand(index);
        EXPECT_EQ(node->imageIndex, kOpenFolder);
        EXPECT_EQ(node->selectedImageIndex, kOpenFolder);
        EXPECT_EQ(shownPicture(), pictures[kOpenFolder].pixmap(16).toImage());
        form.DirTree->collapse(index);
        EXPECT_EQ(node->imageIndex, kClosedFolder);
        EXPECT_EQ(node->selectedImageIndex, kOpenFolder);
        EXPECT_EQ(shownPicture(), pictures[kClosedFolder].pixmap(16).toImage());
    }
    // The tree was told of every change, so the rows are drawn anew.
    EXPECT_GE(changes.count(), 4);
}

TEST(FolderViewsTest, ListsEveryFileDirectlyInTheSelectedFolderAndNoFolder) {
    FolderViewsBench bench;
    TVorlentForm& form = bench.begin('d');
    struct Case {
        std::initializer_list<std::string_view> names;
        std::string FileListPath;
        Rows rows;
    };
    const Case cases[] = {
        {{}, "D:\\", {{"readme.txt", "10"}}},
        // Hidden and system files are listed; the folder "saves", "." and ".." are not.
        {{"games"},
         "D:\\games\\",
         {{"doom.wad", "40,000"}, {"readme.txt", "20"}, {".hidden", "7"}, {"fifo", "0"}}},
        {{"games", "saves"}, "D:\\games\\saves\\", {{"slot1.sav", "300"}}},
        // A folder that holds only subfolders.
        {{"only"}, "D:\\only\\", {}},
        {{"only", "b"}, "D:\\only\\b\\", {}},
    };
    for (const Case& listed : cases) {
        const std::string& path = listed.FileListPath;
        bench.select(listed.names);
        std::vector<std::string>& statuses = bench.recordStatus();
        ASSERT_TRUE(bench.openFilesPage()) << path;
        EXPECT_EQ(bench.folderViews().listing().FileListPath(), path);
        EXPECT_EQ(rowsOf(*form.filelist), listed.rows) << path;
        EXPECT_EQ(statuses, (std::vector<std::string>{"Ready", "Scanning files...", "Ready"}))
            << path;
        EXPECT_TRUE(form.Pagelister->isEnabled()) << path;
        // The scan's figures of the folder stand under the list.
        EXPECT_EQ(text(form.fifilecount), std::to_string(listed.rows.size())) << path;
    }
    EXPECT_EQ(bench.memory.openListings(), 0);
}

TEST(FolderViewsTest, SizeSortsBothWaysWithEqualSizesInByteOrderOfName) {
    FolderViewsBench bench;
    TVorlentForm& form = bench.begin('d');
    ASSERT_TRUE(bench.showFilesOf({"sorted"}));
    toolkit::ReportListView& list = *form.filelist;
    ASSERT_EQ(captions(list), (std::vector<std::string>{"ab", "README.TXT", "big", "a",
                                                        kInvalidName, "mid", "readme.txt"}));
    // A name that is not valid UTF-8 keeps its bytes and shows replacement characters.
    const QString shown = list.model()->index(4, 0).data().toString();
    EXPECT_EQ(shown, QString(QChar(0xFFFD)) + QChar(0xFFFD) + QStringLiteral(".bin"));
    EXPECT_EQ(list.row(2).subItems[0], "1,024");
    // Sizes stand right-aligned under "Size".
    const auto alignment = list.model()->index(2, 1).data(Qt::TextAlignmentRole);
    EXPECT_TRUE(Qt::Alignment::fromInt(alignment.toInt()).testFlag(Qt::AlignRight));

    const std::vector<std::string> largestFirst{"big",        "mid", "README.TXT", "readme.txt",
                                                kInvalidName, "a",   "ab"};
    const std::vector<std::string> smallestFirst{"a",          "ab",  "README.TXT", "readme.txt",
                                                 kInvalidName, "mid", "big"};
    clickHeader(list, 1);
    EXPECT_EQ(captions(list), largestFirst);
    EXPECT_EQ(bench.folderViews().sortDirection(), 1);
    clickHeader(list, 1);
    EXPECT_EQ(captions(list), smallestFirst);
    EXPECT_EQ(bench.folderViews().sortDirection(), -1);
    // "Name" sorts nothing and leaves the direction alone.
    clickHeader(list, 0);
    EXPECT_EQ(captions(list), smallestFirst);
    EXPECT_EQ(bench.folderViews().sortDirection(), -1);

    // Leaving the page and coming back with the same folder selected lists nothing anew.
    std::vector<std::string>& statuses = bench.recordStatus();
    for (int page : {kFoldersPage, 2, kFilesPage})
        form.Pagelister->setCurrentIndex(page);
    ASSERT_TRUE(bench.waitForListingEnd());
    EXPECT_EQ(statuses, (std::vector<std::string>{"Ready", "Ready", "Ready"}));
    EXPECT_EQ(captions(list), smallestFirst);
}

TEST(FolderViewsTest, SizeSortReadsTheRegionalThousandsSeparator) {
    const Separators regional[] = {{".", ","}, {",", "."}, {",", "\xc2\xa0"}, {",", "'"}};
    for (const Separators& separators : regional) {
        FolderViewsBench bench(separators);
        TVorlentForm& form = bench.begin('d');
        ASSERT_TRUE(bench.showFilesOf({"sorted"}));
        toolkit::ReportListView& list = *form.filelist;
        ASSERT_EQ(list.row(2).caption, "big");
        EXPECT_EQ(list.row(2).subItems[0], "1" + separators.thousands + "024");
        clickHeader(list, 1);
        // 1,024 is the larger number, whatever separates its digits.
        EXPECT_EQ(captions(list), (std::vector<std::string>{"big", "mid", "README.TXT",
                                                            "readme.txt", kInvalidName, "a", "ab"}))
            << separators.thousands;
    }
}

TEST(FolderViewsTest, SizeAndCountShareOneSortDirection) {
    FolderViewsBench bench;
    TVorlentForm& form = bench.begin('d');
    ASSERT_TRUE(bench.showFilesOf({"work"}));
    toolkit::ReportListView& duplist = *form.duplist;
    toolkit::ReportListView& filelist = *form.filelist;

    form.Pagelister->setCurrentIndex(kDuplicatesPage);
    clickHeader(duplist, 1);
    // Largest count first; equal counts by name.
    const Rows largestFirst{{"readme.txt", "4"}, {"ab", "2"}, {"mid", "2"}};
    ASSERT_EQ(rowsOf(duplist), largestFirst);
    clickHeader(duplist, 0);
    EXPECT_EQ(rowsOf(duplist), largestFirst);
    EXPECT_EQ(bench.folderViews().sortDirection(), 1);

    form.Pagelister->setCurrentIndex(kFilesPage);
    clickHeader(filelist, 1);
    EXPECT_EQ(captions(filelist), (std::vector<std::string>{"mid", "ab", "notes.txt"}));
    EXPECT_EQ(bench.folderViews().sortDirection(), -1);

    // The click on "Size" flipped the direction, so this click sorts as the first one did.
    form.Pagelister->setCurrentIndex(kDuplicatesPage);
    clickHeader(duplist, 1);
    EXPECT_EQ(rowsOf(duplist), largestFirst);
    EXPECT_EQ(bench.folderViews().sortDirection(), 1);
    // A rescan leaves the direction as it is.
    form.FormKeyUp(kF5Key, Qt::NoModifier);
    ASSERT_TRUE(bench.waitForScanEnd());
    EXPECT_EQ(bench.folderViews().sortDirection(), 1);
}

// A list this long is sorted on a thread of its own; the window goes on meanwhile.
TEST(FolderViewsTest, ALongCountSortLandsLaterAndANewScanDuringItKeepsTheNewRowsOrder) {
    constexpr int kNames = toolkit::ReportListModel::kRowsSortedAtOnce + 2'000;
    FolderViewsBench bench;
    for (int name = 0; name < kNames; ++name) {
        const std::string file = "n" + std::to_string(name);
        // Names that sort first by name have the fewest files, so that the two orders differ.
        for (int copy = 0; copy < 2 + name % 3; ++copy)
            bench.memory.addFile("/c/copy" + std::to_string(copy) + "/" + file, 1);
    }
    TVorlentForm& form = bench.begin('c');
    toolkit::ReportListView& duplist = *form.duplist;
    form.Pagelister->setCurrentIndex(kDuplicatesPage);
    ASSERT_EQ(duplist.rowCount(), kNames);
    const Rows published = rowsOf(duplist);

    // The first click: the rows keep their order until the sorted one is ready.
    clickHeader(duplist, 1);
    EXPECT_TRUE(duplist.isSorting());
    EXPECT_EQ(rowsOf(duplist), published);
    ASSERT_TRUE(processEventsUntil([&] { return !duplist.isSorting(); }));
    const Rows sorted = rowsOf(duplist);
    EXPECT_EQ(sorted.front().second, "4");
    for (std::size_t row = 1; row < sorted.size(); ++row)
        ASSERT_GE(std::stoi(sorted[row - 1].second), std::stoi(sorted[row].second)) << row;

    // A second click, then at once a new scan: whenever the sort would have ended, the new
    // scan's rows stand in the order it published them.
    clickHeader(duplist, 1);
    ASSERT_TRUE(duplist.isSorting());
    form.FormKeyUp(kF5Key, Qt::NoModifier);
    ASSERT_TRUE(bench.waitForScanEnd());
    ASSERT_TRUE(processEventsUntil([&] { return !duplist.isSorting(); }));
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(rowsOf(duplist), published);
}

TEST(FolderViewsTest, ListingDisablesThePagesUntilItHasListedTheWholeFolder) {
    FolderViewsBench bench;
    TVorlentForm& form = bench.begin('d');
    bench.listingHold.arm("/d/many", "f2100");
    form.DirTree->selectNode(bench.folder({"many"}));
    form.Pagelister->setCurrentIndex(kFilesPage);
    ASSERT_TRUE(bench.listingHold.waitForArrivalQuietly());

    // The first batch of rows arrives while the listing goes on.
    ASSERT_TRUE(processEventsUntil([&] { return form.filelist->rowCount() > 0; }));
    EXPECT_EQ(form.filelist->rowCount(), static_cast<int>(FolderFileListing::kRowsPerBatch));
    EXPECT_EQ(form.statusText(), "Scanning files...");
    EXPECT_FALSE(form.Pagelister->isEnabled());
    EXPECT_TRUE(bench.model().flags.FileListRunning);

    bench.listingHold.release();
    ASSERT_TRUE(bench.waitForListingEnd());
    ASSERT_EQ(form.filelist->rowCount(), kManyFiles);
    for (int file : {0, 1999, 2000, 2100, kManyFiles - 1}) {
        EXPECT_EQ("/d/many/" + form.filelist->row(file).caption, bench.manyName(file));
        EXPECT_EQ(form.filelist->row(file).subItems[0], bench.format.FormatCount(file));
    }
}

TEST(FolderViewsTest, RescanCutsAListingShortAndNoRowOfTheOldFolderReachesTheNewScan) {
    FolderViewsBench bench;
    TVorlentForm& form = bench.begin('d');
    bench.listingHold.arm("/d/many", "f2100");
    form.DirTree->selectNode(bench.folder({"many"}));
    form.Pagelister->setCurrentIndex(kFilesPage);
    // The listing waits at the entry with its first 2,000 rows and "Scanning files..." handed
    // over to the window but not yet carried out.
    ASSERT_TRUE(bench.listingHold.waitForArrivalQuietly());
    EXPECT_EQ(form.filelist->rowCount(), 0);

    bench.walkHold.arm("/d/work", "notes.txt");
    std::vector<std::string>& statuses = bench.recordStatus();
    form.FormKeyUp(kF5Key, Qt::NoModifier);
    bench.listingHold.release();
    ASSERT_TRUE(bench.walkHold.waitForArrival());
    // The cut listing has ended while the new scan runs; it left Pagelister and the status
    // bar to the scan, and its rows never reached the list.
    ASSERT_TRUE(processEventsUntil([&] { return !bench.model().flags.FileListRunning; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(form.filelist->rowCount(), 0);
    EXPECT_FALSE(form.Pagelister->isEnabled());
    EXPECT_EQ(form.statusText(), "Scanning drive...");
    EXPECT_TRUE(form.DirTree->isUpdating());
    EXPECT_EQ(form.DirTree->selectedNode(), nullptr);

    bench.walkHold.release();
    ASSERT_TRUE(bench.waitForScanEnd());
    EXPECT_EQ(form.filelist->rowCount(), 0);
    EXPECT_TRUE(form.Pagelister->isEnabled());
    EXPECT_EQ(statuses, (std::vector<std::string>{"Preparing for new drive scan...",
                                                  "Scanning drive...", "Ready"}));
    EXPECT_EQ(bench.memory.openListings(), 0);

    // The new scan's folder lists as any other.
    ASSERT_TRUE(bench.showFilesOf({"many"}));
    EXPECT_EQ(form.filelist->rowCount(), kManyFiles);
}

TEST(FolderViewsTest, CloseLetsARunningListingFinishBeforeTheProgramEnds) {
    FolderViewsBench bench;
    TVorlentForm& form = bench.begin('d');
    bench.listingHold.arm("/d/many", "f0010");
    form.DirTree->selectNode(bench.folder({"many"}));
    form.Pagelister->setCurrentIndex(kFilesPage);
    ASSERT_TRUE(bench.listingHold.waitForArrival());

    form.ClosebuttonClick();
    // The shutdown waits for the listing: ticks while it runs clear nothing.
    for (int tick = 0; tick < 3; ++tick) {
        form.Timer1Timer();
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(bench.model().flags.FileListRunning);
    EXPECT_FALSE(bench.model().flags.ClearRunning);
    EXPECT_NE(bench.model().root, nullptr);

    bench.listingHold.release();
    ASSERT_TRUE(processEventsUntil([&] {
        if (bench.exitCodes.empty())
            form.Timer1Timer();
        return !bench.exitCodes.empty();
    }));
    EXPECT_EQ(bench.exitCodes, std::vector<int>{0});
    EXPECT_EQ(form.filelist->rowCount(), 0);
    EXPECT_EQ(bench.model().root, nullptr);
    EXPECT_EQ(bench.memory.openListings(), 0);
}

TEST(FolderViewsTest, DuringARescanTheFiguresReadNoRecord) {
    FolderViewsBench bench;
    TVorlentForm& form = bench.begin('d');
    form.DirTree->selectNode(bench.folder({"games"}));
    EXPECT_EQ(text(form.fifilecount), "4");

    bench.walkHold.arm("/d/work", "notes.txt");
    form.FormKeyUp(kF5Key, Qt::NoModifier);
    ASSERT_TRUE(bench.walkHold.waitForArrival());
    ASSERT_TRUE(processEventsUntil([&] { return text(form.fifilecount) == "0"; }));
    // The tree is in its update: it hands out no node, and a change reported for a node now
    // leaves the labels as the scan set them.
    ASSERT_TRUE(form.DirTree->isUpdating());
    EXPECT_EQ(form.DirTree->selectedNode(), nullptr);
    bench.folderViews().DirTreeChange(bench.model().root.get());
    for (const QLabel* label :
         {form.fifoldercount, form.fifolderspace, form.fifilecount, form.fifilespace}) {
        EXPECT_EQ(text(label), "0") << label->objectName().toStdString();
    }
    bench.walkHold.release();
    ASSERT_TRUE(bench.waitForScanEnd());
    EXPECT_EQ(form.DirTree->selectedNode(), nullptr);
    EXPECT_EQ(text(form.fifilecount), "0");
}

TEST(FolderViewsTest, FoldersThatCannotBeListed) {
    FolderViewsBench bench;
    TVorlentForm& form = bench.begin('d');

    // A folder removed since the scan gives an empty list and ends as any listing does.
    bench.memory.remove("/d/work");
    std::vector<std::string>& statuses = bench.recordStatus();
    ASSERT_TRUE(bench.showFilesOf({"work"}));
    EXPECT_EQ(form.filelist->rowCount(), 0);
    EXPECT_EQ(statuses, (std::vector<std::string>{"Ready", "Scanning files...", "Ready"}));
    EXPECT_TRUE(form.Pagelister->isEnabled());
    EXPECT_EQ(text(form.fifilecount), "3");

    // A drive that was not ready is never listed: the page only says "Ready".
    form.DriveSelection->setLetter('e');
    ASSERT_TRUE(bench.waitForScanEnd());
    bench.select({});
    bench.recordStatus();
    ASSERT_TRUE(bench.openFilesPage());
    EXPECT_EQ(statuses, std::vector<std::string>{"Ready"});
    EXPECT_EQ(form.filelist->rowCount(), 0);
    EXPECT_FALSE(bench.model().flags.FileListRunning);
}

}  // namespace
}  // namespace vorlent
