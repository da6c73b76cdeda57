// The command line's export and open: the export goes to a file or to standard output, and
// every misuse or bad file ends in its message with exit code 2, a failed write with 1.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "session/report/report_command.h"
#include "tests/session/command_outcome.h"
#include "tests/session/memory_report_files.h"
#include "tests/support/manual_clock.h"
#include "tests/support/memory_file_system.h"

namespace vorlent {
namespace {

class ExportCommand : public testing::Test {
protected:
    ExportCommand() {
        fs.addFolder("/c");
        fs.setVolume("/c", FreeSpaceFigures{8, 512, 100, 1000});
        fs.addFile("/c/docs/report.txt", 3000);
        fs.addFile("/c/readme.txt", 6);
        drives.add(Drive{'c', "/c", "ext4", "", DriveKind::Fixed});
        char pattern[] = "/tmp/vorlent-export-command-XXXXXX";
        folder = mkdtemp(pattern);
    }
    ~ExportCommand() override { std::filesystem::remove_all(folder); }

    using Outcome = testsupport::CommandOutcome;
    Outcome run(const std::vector<std::string>& arguments) {
        return testsupport::runCatchingOutput([&](FILE* out, FILE* err) {
            ReportCommandParts parts{fs, drives, files, format, clock, "/c", out, err};
            parts.scanOptions.walkThreads = 1;
            return runReportCommand(arguments, parts);
        });
    }
    std::string write(const std::string& name, const std::string& text) const {
        const std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    MemoryFileSystem fs;
    DriveTable drives;
    MemoryReportFiles files;
    ValueFormat format;
    testsupport::ManualClock clock;
    std::string folder;
};

TEST_F(ExportCommand, ExportsToStandardOutputAndReportsFromTheFile) {
    const Outcome exported = run({"--export", "-", "c"});
    ASSERT_EQ(exported.exitCode, kCommandWritten) << exported.err;
    EXPECT_TRUE(exported.out.starts_with(R"([1,2,{"progname":"vorlent","progver":")"));
    EXPECT_NE(exported.out.find(R"("vorlent":{"letter":"c","root":"C:\\","mount":"/c",)"
                                R"("fstype":"","drivesize":4096000,"drivefree":409600,)"
                                R"("clustersize":4096})"),
              std::string::npos);
    EXPECT_TRUE(
        exported.out.ends_with(R"({"name":"readme.txt","asize":6,"dsize":512,"dev":1,"mtime":0}])"
                               "]\n"));

    const std::string file = write("scan.json", exported.out);
    ASSERT_EQ(run({"--report", "direct.txt", "c"}).exitCode, kCommandWritten);
    const Outcome opened = run({"--report", "opened.txt", "--open", file});
    ASSERT_EQ(opened.exitCode, kCommandWritten) << opened.err;
    EXPECT_EQ(files.files["opened.txt"], files.files["direct.txt"]);
}

TEST_F(ExportCommand, MisusesAndBadFilesEndInTheirMessages) {
    const std::string bad = write("bad.json", R"([1,2,{},[{"name":"/srv"},{"name":"."}]])");
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"--export"}, kCommandMisused, "vorlent: --export needs a file name\n"},
        {{"--open"}, kCommandMisused, "vorlent: --open needs a file name\n"},
        {{"--export", "x.json", "--report", "r.txt"},
         kCommandMisused,
         "vorlent: --export writes a scan of a drive or directory, not with --report or --open\n"},
        {{"--report", "r.txt", "--open", bad, "c"},
         kCommandMisused,
         "vorlent: --open reads the scan in its file, not a drive or directory: c\n"},
        {{"--open", bad}, kCommandMisused, "vorlent: --report FILE is missing\n"},
        {{"--report", "r.txt", "--open", bad},
         kCommandMisused,
         "vorlent: " + bad + ": byte 33: the name \".\" is not an entry's\n"},
        {{"--report", "r.txt", "--open", folder + "/none.json"},
         kCommandMisused,
         "vorlent: " + folder +
             "/none.json: byte 0: cannot open the file: No such file or "
             "directory\n"},
        {{"--export", folder + "/no/such/scan.json", "c"},
         kCommandFailed,
         "vorlent: cannot write " + folder + "/no/such/scan.json: No such file or directory.\n"},
        {{"--export", "x.json", "q"}, kCommandMisused, "vorlent: there is no drive q:\n"},
    };
    for (const Case& given : cases) {
        const Outcome outcome = run(given.arguments);
        EXPECT_EQ(outcome.exitCode, given.exitCode) << given.message;
        EXPECT_TRUE(outcome.err.starts_with(given.message)) << outcome.err;
    }
    EXPECT_FALSE(files.files.contains("r.txt"));
}

TEST_F(ExportCommand, AnExportThatCannotBeWrittenToItsEndFails) {
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    const Outcome outcome = run({"--export", "/dev/full", "c"});
    EXPECT_EQ(outcome.exitCode, kCommandFailed);
    EXPECT_EQ(outcome.err, "vorlent: cannot write /dev/full: No space left on device.\n");
}

}  // namespace
}  // namespace vorlent
