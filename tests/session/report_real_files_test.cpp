// The report written to real files: the end-of-file cut on disk, a fifo that gets both
// sections through one open, relative names taken from the folder the files were made in,
// and each failure that a real file system gives (a missing folder, a folder without write
// permission, a full volume, a name that is a folder) with its message and what was written
// before it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "session/report/linux_report_files.h"
#include "session/report/report_writer.h"
#include "tests/support/child_process.h"

namespace vorlent {
namespace {

// A folder under /tmp, removed with everything in it; optionally a memory volume of that
// many bytes mounted on it (root only).
class TempFolder {
public:
    explicit TempFolder(std::optional<std::size_t> volumeBytes = std::nullopt) {
        char pattern[] = "/tmp/vorlent-report-XXXXXX";
        root_ = mkdtemp(pattern);
        if (volumeBytes) {
            const std::string options = "size=" + std::to_string(*volumeBytes) + ",mode=755";
            // A refused mount leaves mounted_ false and the folder an ordinary one, so a test that
            // needs the size limit has to ask mounted() first.
            mounted_ = mount("tmpfs", root_.c_str(), "tmpfs", 0, options.c_str()) == 0;
        }
        // mkdtemp gives the folder mode 0700; with 0755 a child process that runs as another user
        // can reach the files inside.
        chmod(root_.c_str(), 0755);
    }
    ~TempFolder() {
        if (mounted_)
            umount2(root_.c_str(), MNT_DETACH);
        std::error_code ignored;
        // An ordinary user cannot remove the entries of a folder without write permission, so
        // permissions are restored first. The iterator yields a folder before it descends into it,
        // which means the folder is opened up in time.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root_, ignored))
            chmod(entry.path().c_str(), 0755);
        std::filesystem::remove_all(root_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool mounted() const { return mounted_; }
    std::string path(const std::string& relative) const { return root_ + "/" + relative; }

private:
    std::string root_;
    bool mounted_ = false;
};

std::optional<std::string> contentOf(const std::string& path) {
    // No value means that the file could not be opened, an empty string that it is there with no
    // bytes. The tests rely on the difference to tell whether a failed report created the file.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A node named by its caption: the report writes a node by its name when given no captions.
std::unique_ptr<FolderNode> node(std::string caption) {
    auto made = std::make_unique<FolderNode>();
    made->record.FolderName = std::move(caption);
    return made;
}

// A drive with that many folders below its root: large enough to outgrow a small volume.
std::unique_ptr<FolderNode> wideTree(int folders, std::string& lines) {
    // The text is built alongside the tree and holds exactly what the report should contain, so a
    // file that was cut off can be compared with its beginning.
    auto root = node("C:\\ - 1.0 gb");
    lines = "C:\\ - 1.0 gb\r\n";
    for (int i = 0; i < folders; ++i) {
        const std::string caption = "folder number " + std::to_string(i) + " - 10.0 kb";
        root->addChild(node(caption));
        lines += "\t" + caption + "\r\n";
    }
    return root;
}

const std::vector<TopTenRow> kRows = {{"COMMAND.COM", "1.2 mb", "C:\\DOS"}};
const std::string kTopTwentyLines =
    "Top 20 - Largest Files on c:\r\n\r\n      1.2 mb - C:\\DOS\\COMMAND.COM\r\n";
const std::string kTreeLines = "C:\\ - 1.2 mb\r\n";

// The message of the report, or "" when it was written.
std::string report(const std::string& fileName, ReportSections sections, const FolderNode* root) {
    // The rows and the letter go in every time; the sections alone decide which part is written.
    // The tree stays the caller's, and the tests pass a null root where only the top twenty is
    // asked for.
    LinuxReportFiles files;
    const std::optional<ReportError> error =
        writeReport(files, fileName, sections, {root, kRows, 'c'});
    return error ? error->message : std::string();
}

// Runs the report in a child process that acts as the ordinary user nobody when the tests
// run as root (root may write anywhere); the report's message comes back through a pipe.
// Nothing when no ordinary user can be had.
std::optional<std::string> reportAsOrdinaryUser(const std::function<std::string()>& write) {
    return testsupport::textFromChildAsNobody(write);
}

const ReportSections kFolders{true, false};
const ReportSections kTopTwenty{false, true};
const ReportSections kBoth{true, true};

TEST(ReportRealFiles, ReplacesAppendsAndCutsOnDisk) {
    TempFolder folder;
    const std::string file = folder.path("report.txt");
    const auto tree = node("C:\\ - 1.2 mb");

    // Longer than the new report, so bytes left over from the old file would show.
    writeFile(file, std::string(4000, 'o'));
    EXPECT_EQ(report(file, kFolders, tree.get()), "");
    EXPECT_EQ(contentOf(file), kTreeLines);

    std::string old(1000, 'o');
    // Of 1000 bytes the last 128 start at 872. The marks at 900 and 950 lie in that range and the
    // first of them sets the cut; the one at 100 lies before it and stays among the 900 bytes
    // kept.
    old[900] = '\x1a';
    old[950] = '\x1a';
    old[100] = '\x1a';
    writeFile(file, old);
    EXPECT_EQ(report(file, kTopTwenty, nullptr), "");
    EXPECT_EQ(contentOf(file), old.substr(0, 900) + "\r\n" + kTopTwentyLines);

    EXPECT_EQ(report(file, kBoth, tree.get()), "");
    EXPECT_EQ(contentOf(file), kTreeLines + "\r\n" + kTopTwentyLines);
}

// The report written into a fifo by a child process (killed when it waits longer than a few
// seconds, as it would for a second reader); what one reader got until the end.
struct FifoOutcome {
    std::string got;
    int writerStatus;  // the child's exit status: 0 when the report was written
};

FifoOutcome reportThroughFifo(const std::string& fifo, ReportSections sections,
                              const FolderNode* root) {
    const pid_t child = fork();
    if (child == 0) {
        alarm(10);
        _exit(report(fifo, sections, root).empty() ? 0 : 1);
    }
    FifoOutcome outcome{{}, -1};
    const int reader = open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
    char buffer[4096];
    for (ssize_t got; reader >= 0 && (got = read(reader, buffer, sizeof buffer)) > 0;)
        outcome.got.append(buffer, static_cast<std::size_t>(got));
    if (reader >= 0)
        close(reader);
    int status = 0;
    waitpid(child, &status, 0);
    outcome.writerStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return outcome;
}

TEST(ReportRealFiles, AFifoGetsBothSectionsThroughOneOpen) {
    TempFolder folder;
    const std::string fifo = folder.path("report.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const auto tree = node("C:\\ - 1.2 mb");

    const FifoOutcome both = reportThroughFifo(fifo, kBoth, tree.get());
    EXPECT_EQ(both.writerStatus, 0);
    EXPECT_EQ(both.got, kTreeLines + "\r\n" + kTopTwentyLines);
    // Nothing to look back on and no earlier content to part from.
    const FifoOutcome alone = reportThroughFifo(fifo, kTopTwenty, nullptr);
    EXPECT_EQ(alone.writerStatus, 0);
    EXPECT_EQ(alone.got, kTopTwentyLines);
    const FifoOutcome folders = reportThroughFifo(fifo, kFolders, tree.get());
    EXPECT_EQ(folders.writerStatus, 0);
    EXPECT_EQ(folders.got, kTreeLines);

    // A character device takes both sections the same way.
    EXPECT_EQ(report("/dev/null", kBoth, tree.get()), "");
    EXPECT_EQ(report("/dev/null", kTopTwenty, nullptr), "");
}

// A relative name is taken from the folder that was current when the files were made, even
// after the process has moved, and also when that folder has been removed meanwhile (then
// nothing can be made there).
TEST(ReportRealFiles, ARelativeNameIsTakenFromTheStartingFolder) {
    TempFolder folder;
    std::filesystem::create_directories(folder.path("start"));
    std::filesystem::create_directories(folder.path("elsewhere"));
    std::filesystem::create_directories(folder.path("gone"));
    const auto tree = node("C:\\ - 1.2 mb");
    const int moved = testsupport::inChild([&] {
        if (chdir(folder.path("start").c_str()) != 0)
            return 2;
        LinuxReportFiles files;
        if (chdir(folder.path("elsewhere").c_str()) != 0)
            return 3;
        return writeReport(files, "r.txt", kBoth, {tree.get(), kRows, 'c'}) ? 4 : 0;
    });
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(contentOf(folder.path("start/r.txt")), kTreeLines + "\r\n" + kTopTwentyLines);
    EXPECT_FALSE(std::filesystem::exists(folder.path("elsewhere/r.txt")));

    for (const ReportSections sections : {kBoth, kTopTwenty}) {
        std::string message;
        const int removed = testsupport::inChild([&] {
            if (chdir(folder.path("gone").c_str()) != 0 || rmdir(folder.path("gone").c_str()) != 0)
                return 2;
            LinuxReportFiles files;
            if (chdir(folder.path("elsewhere").c_str()) != 0)
                return 3;
            const auto error = writeReport(files, "r.txt", sections, {tree.get(), kRows, 'c'});
            if (!error)
                return 4;
            return error->message ==
                           (sections.folderTree ? "Cannot create file r.txt" : "File not found")
                       ? 0
                       : 5;
        });
        EXPECT_EQ(removed, 0);
        EXPECT_FALSE(std::filesystem::exists(folder.path("elsewhere/r.txt")));
        std::filesystem::create_directories(folder.path("gone"));
    }
}

struct RealFailure {
    const char* name;
    ReportSections sections;
    std::string message;  // "{}" stands for the file's name
};

class ReportMissingFolder : public testing::TestWithParam<RealFailure> {};

TEST_P(ReportMissingFolder, NamesTheFailure) {
    TempFolder folder;
    const std::string file = folder.path("missing/report.txt");
    const auto tree = node("C:\\ - 1.2 mb");
    std::string expected = GetParam().message;
    if (const auto at = expected.find("{}"); at != std::string::npos)
        expected.replace(at, 2, file);
    EXPECT_EQ(report(file, GetParam().sections, tree.get()), expected);
    EXPECT_FALSE(std::filesystem::exists(folder.path("missing")));
}

// The tree section answers a failed creation with its own message and the file's name, while the
// top twenty gives the message of the system's error, here ENOENT. With both asked for, the tree
// comes first, so its message is the one returned.
INSTANTIATE_TEST_SUITE_P(
    Sections, ReportMissingFolder,
    testing::Values(RealFailure{"FolderTree", kFolders, "Cannot create file {}"},
                    RealFailure{"Both", kBoth, "Cannot create file {}"},
                    RealFailure{"TopTwenty", kTopTwenty, "File not found"}),
    [](const testing::TestParamInfo<RealFailure>& info) { return std::string(info.param.name); });

class ReportNameOfAFolder : public testing::TestWithParam<RealFailure> {};

TEST_P(ReportNameOfAFolder, NamesTheFailureAndLeavesTheFolder) {
    TempFolder folder;
    const std::string file = folder.path("taken");
    ASSERT_EQ(mkdir(file.c_str(), 0755), 0);
    writeFile(folder.path("taken/inside.txt"), "kept");
    const auto tree = node("C:\\ - 1.2 mb");
    std::string expected = GetParam().message;
    if (const auto at = expected.find("{}"); at != std::string::npos)
        expected.replace(at, 2, file);
    EXPECT_EQ(report(file, GetParam().sections, tree.get()), expected);
    EXPECT_TRUE(std::filesystem::is_directory(file));
    EXPECT_EQ(contentOf(folder.path("taken/inside.txt")), "kept");
}

INSTANTIATE_TEST_SUITE_P(
    Sections, ReportNameOfAFolder,
    testing::Values(RealFailure{"FolderTree", kFolders, "Cannot create file {}"},
                    RealFailure{"TopTwenty", kTopTwenty, "Invalid filename"}),
    [](const testing::TestParamInfo<RealFailure>& info) { return std::string(info.param.name); });

TEST(ReportRealFiles, AFolderWithoutWritePermission) {
    TempFolder folder;
    const std::string locked = folder.path("locked");
    ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
    writeFile(locked + "/old.txt", "old\r\n");
    chmod((locked + "/old.txt").c_str(), 0444);
    writeFile(locked + "/open.txt", "open\r\n");
    chmod((locked + "/open.txt").c_str(), 0666);
    chmod(locked.c_str(), 0555);
    const auto tree = node("C:\\ - 1.2 mb");

    struct Case {
        std::string file;
        ReportSections sections;
        std::string message;
        std::optional<std::string> kept;
    };
    const std::vector<Case> cases = {
        {locked + "/new.txt", kFolders, "Cannot create file " + locked + "/new.txt", {}},
        {locked + "/new.txt", kBoth, "Cannot create file " + locked + "/new.txt", {}},
        {locked + "/new.txt", kTopTwenty, "File access denied", {}},
        {locked + "/old.txt", kFolders, "Cannot create file " + locked + "/old.txt", "old\r\n"},
        {locked + "/old.txt", kTopTwenty, "File access denied", "old\r\n"},
        // A file that may be written is added to, whatever its folder allows.
        {locked + "/open.txt", kTopTwenty, "", "open\r\n\r\n" + kTopTwentyLines},
    };
    for (const Case& c : cases) {
        // Only the message crosses the pipe. The child's memory is its own, but what it does to
        // the files is on disk, where the parent checks it.
        const std::optional<std::string> message =
            reportAsOrdinaryUser([&] { return report(c.file, c.sections, tree.get()); });
        if (!message)
            GTEST_SKIP() << "cannot act as an ordinary user";
        EXPECT_EQ(*message, c.message) << c.file;
        EXPECT_EQ(contentOf(c.file), c.kept) << c.file;
    }
}

// A volume of 64 kb: the folder tree of a wide drive outgrows it.
constexpr std::size_t kVolumeBytes = 64 * 1024;

TEST(ReportRealFiles, AFullVolumeKeepsWhatFitted) {
    TempFolder volume(kVolumeBytes);
    if (!volume.mounted())
        GTEST_SKIP() << "cannot mount a memory volume";
    std::string lines;
    const auto tree = wideTree(5000, lines);
    // 5000 lines of about 31 bytes come to more than 150000 bytes, over twice the volume's 65536.
    // The check keeps the test from running with a tree that would fit.
    ASSERT_GT(lines.size(), 2 * kVolumeBytes);
    const std::string file = volume.path("report.txt");

    EXPECT_EQ(report(file, kBoth, tree.get()), "Stream write error");
    const std::optional<std::string> kept = contentOf(file);
    ASSERT_TRUE(kept.has_value());
    EXPECT_GT(kept->size(), 0u);
    EXPECT_LE(kept->size(), kVolumeBytes);
    // The exact number of bytes that fit is left open; what counts is that they are the beginning
    // of the report, in order and without gaps.
    EXPECT_EQ(*kept, lines.substr(0, kept->size()));
}

TEST(ReportRealFiles, TheTopTwentyOnAFullVolume) {
    TempFolder volume(kVolumeBytes);
    if (!volume.mounted())
        GTEST_SKIP() << "cannot mount a memory volume";
    // Whole pages: any byte more needs a page the volume no longer has.
    const std::string old(4096, 'o');
    writeFile(volume.path("old.txt"), old);
    {
        const int filler = open(volume.path("filler").c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(filler, 0);
        const std::string block(4096, 'f');
        // Written block by block until the volume takes no more. The file stays in place after the
        // close, so its pages stay taken.
        while (write(filler, block.data(), block.size()) > 0) {
        }
        close(filler);
    }

    EXPECT_EQ(report(volume.path("old.txt"), kTopTwenty, nullptr), "Disk full");
    EXPECT_EQ(contentOf(volume.path("old.txt")), old);
    // Creating the name succeeds even now, so the new file exists but is still empty when the
    // first write fails.
    EXPECT_EQ(report(volume.path("new.txt"), kTopTwenty, nullptr), "Disk full");
    EXPECT_EQ(contentOf(volume.path("new.txt")), "");
}

}  // namespace
}  // namespace vorlent
