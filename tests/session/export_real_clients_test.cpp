// Our export files among the tools users already have, on a real fixture: ncdu and gdu read
// ours (ncdu writes it back with the same names and sizes, gdu finds the same total), and the
// report the command line writes from ncdu's and gdu's exports of the fixture equals the
// report of a direct scan, the root's caption aside. The fixture is walked as the user nobody,
// as every tool here walks it, so that its locked folder is locked for all.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/export/export_reader.h"
#include "engine/fs/linux_file_system.h"
#include "session/report/linux_report_files.h"
#include "session/report/report_command.h"
#include "tests/support/awkward_tree.h"
#include "tests/support/manual_clock.h"

namespace vorlent {
namespace {

using testsupport::AsOrdinaryUser;

std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool hasProgram(const char* name) {
    const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Runs the program as the user nobody with its standard output into that file; its exit code.
int runAsNobody(const std::vector<std::string>& arguments, const std::string& output) {
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (out < 0 || dup2(out, STDOUT_FILENO) < 0)
            _exit(126);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(126);
        setenv("HOME", "/tmp", 1);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// Every entry of an export as "path asize", folders with a trailing "/", in a fixed order.
std::vector<std::string> entriesOf(const ExportTree& tree) {
    std::vector<std::string> lines;
    std::vector<std::pair<std::uint32_t, std::string>> pending{{0, ""}};
    while (!pending.empty()) {
        auto [folder, path] = pending.back();
        pending.pop_back();
        for (const ExportEntry& entry : tree.folders[folder].entries) {
            const std::string name = path + "/" + std::string(tree.name(entry));
            if (entry.folder != 0) {
                lines.push_back(name + "/");
                pending.emplace_back(entry.folder - 1, name);
            } else {
                lines.push_back(name + " " + std::to_string(entry.size));
            }
        }
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

class ExportRealClients : public testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::makeAwkwardTree(tree_))
            GTEST_SKIP() << "the fixture needs the superuser, who may mount";
        if (!hasProgram("ncdu") || !hasProgram("gdu"))
            GTEST_SKIP() << "ncdu and gdu are installed by scripts/setup.sh";
        char pattern[] = "/tmp/vorlent-exports-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        out_ = pattern;
        chmod(out_.c_str(), 0777);
        drives_.add(Drive{'c', "/", "ext4", "", DriveKind::Fixed});
    }
    void TearDown() override {
        if (!out_.empty())
            std::system(("rm -rf '" + out_ + "'").c_str());
    }

    // The command line as nobody; its exit code.
    int command(const std::vector<std::string>& arguments) {
        AsOrdinaryUser nobody;
        EXPECT_TRUE(nobody.acting());
        ReportCommandParts parts{fileSystem_, drives_, files_, format_,
                                 clock_,      out_,    stdout, stderr};
        parts.scanOptions.walkThreads = 1;
        return runReportCommand(arguments, parts);
    }

    std::string path(const std::string& name) const { return out_ + "/" + name; }

    std::unique_ptr<ExportTree> read(const std::string& name) {
        ExportReadResult read = readExportFile(path(name));
        EXPECT_TRUE(read.tree) << name << ": " << read.message();
        return std::move(read.tree);
    }

    // The report with the root's caption as a file without the program's metadata gives it:
    // "C:\" for the root, "C:" before its files.
    std::string directReport() {
        EXPECT_EQ(command({"--report", path("direct.txt"), tree_.root()}), kCommandWritten);
        std::string report = contentsOf(path("direct.txt"));
        std::string place = "C:" + tree_.root();
        std::replace(place.begin(), place.end(), '/', '\\');
        for (std::size_t at; (at = report.find(place)) != std::string::npos;)
            report.replace(at, place.size(), at == 0 ? "C:\\" : "C:");
        return report;
    }

    std::string reportOf(const std::string& exportName) {
        const std::string report = path(exportName + ".txt");
        EXPECT_EQ(command({"--report", report, "--open", path(exportName)}), kCommandWritten);
        return contentsOf(report);
    }

    testsupport::TempTree tree_;
    std::string out_;
    LinuxFileSystem fileSystem_;
    DriveTable drives_;
    LinuxReportFiles files_;
    ValueFormat format_{Separators{".", ","}};
    testsupport::ManualClock clock_;
};

TEST_F(ExportRealClients, NcduAndGduReadOurExport) {
    ASSERT_EQ(command({"--export", path("ours.json"), tree_.root()}), kCommandWritten);
    const std::unique_ptr<ExportTree> ours = read("ours.json");
    ASSERT_TRUE(ours);

    // ncdu writes our file back with the same names, bytes as they are, and the same sizes.
    ASSERT_EQ(runAsNobody({"ncdu", "-f", path("ours.json"), "-o", "-"}, path("again.json")), 0);
    const std::unique_ptr<ExportTree> again = read("again.json");
    ASSERT_TRUE(again);
    EXPECT_EQ(entriesOf(*again), entriesOf(*ours));
    EXPECT_NE(contentsOf(path("again.json")).find(testsupport::kInvalidUtf8Name),
              std::string::npos);

    // gdu's total: the files' apparent sizes, a file with two names once, and 4096 bytes of its
    // own for every folder (the root, docs, letters, photos, locked and inner).
    ASSERT_EQ(runAsNobody({"gdu", "-n", "-p", "-s", "-a", "--no-prefix", "-f", path("ours.json")},
                          path("gdu-total.txt")),
              0);
    const std::int64_t files = 3000 + 700 + 13 + 17 + 19 + 255 + 90000 + 23 + 11 +
                               (std::int64_t{1} << 30);  // the locked folder's file unseen
    EXPECT_EQ(std::stoll(contentsOf(path("gdu-total.txt"))), files + 6 * 4096);
}

TEST_F(ExportRealClients, ReportsFromNcduAndGduExportsEqualTheDirectScan) {
    const std::string direct = directReport();
    ASSERT_EQ(runAsNobody({"ncdu", "-x", "-o", path("ncdu.json"), tree_.root()}, "/dev/null"), 0);
    EXPECT_EQ(reportOf("ncdu.json"), direct);

    // gdu leaves the inner mount point out and writes the name that is not UTF-8 with U+FFFD;
    // it marks only the later names of a file with two, which read as names of 0 bytes.
    ASSERT_EQ(runAsNobody({"gdu", "-x", "-o", path("gdu.json"), tree_.root()}, "/dev/null"), 0);
    std::string expected = direct;
    expected.erase(expected.find("\tinner - 0 b\r\n"), std::string("\tinner - 0 b\r\n").size());
    const std::size_t bad = expected.find(testsupport::kInvalidUtf8Name);
    ASSERT_NE(bad, std::string::npos);
    expected.replace(bad, testsupport::kInvalidUtf8Name.size(), "bad\xef\xbf\xbd\xef\xbf\xbd.txt");
    std::string fromGdu = reportOf("gdu.json");
    const std::string copyRow = "         0 b - C:\\photos\\holiday-copy.jpg\r\n";
    const std::string originalRow = "         0 b - C:\\photos\\holiday.jpg\r\n";
    // Which of the two names gdu marks depends on its threads: the other carries the bytes.
    for (const std::string& later : {copyRow, originalRow}) {
        if (const std::size_t at = fromGdu.find(later); at != std::string::npos) {
            fromGdu.erase(at, later.size());
            break;
        }
    }
    const std::string shown = "C:\\photos\\holiday-copy.jpg";
    for (std::size_t at; (at = fromGdu.find(shown)) != std::string::npos;)
        fromGdu.replace(at, shown.size(), "C:\\photos\\holiday.jpg");
    EXPECT_EQ(fromGdu, expected);
}

}  // namespace
}  // namespace vorlent
