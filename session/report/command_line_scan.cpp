#include "session/report/command_line_scan.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/threads/thread_starter.h"

namespace vorlent {

namespace {

// What the scan shows, kept where the command needs it: the Top 20 rows. Every other call
// only matters to a window. The scan thread makes the calls; the rows are read once it has
// ended.
class CommandLineView final : public ScanView {
public:
    std::vector<TopTenRow> topTen;
    std::optional<std::string> error;

    void setCaption(Caption, const std::string&) override {}
    void setHint(Caption, const std::string&) override {}
    void setStatus(const std::string&) override {}
    void setEnabled(Control, bool) override {}
    void setTimerInterval(int) override {}
    void setTimerEnabled(bool) override {}
    void beginUpdate(ListControl) override {}
    void endUpdate(ListControl) override {}
    void clearList(ListControl list) override {
        if (list == ListControl::TopTen)
            topTen.clear();
    }
    void addDuplicateRows(std::vector<DuplicateRow>) override {}
    void fillTopTen(std::vector<TopTenRow> rows) override {
        for (TopTenRow& row : rows)
            topTen.push_back(std::move(row));
    }
    void showAnimationFrame(int) override {}
    void showErrorBox(const std::string& message) override { error = message; }
    void terminate() override {}
};

// The running counts on one terminal line, at the pace of the window's progress tick, until
// stopped; then the line is wiped. Without a thread of its own it shows nothing at all.
class ProgressLine {
public:
    ProgressLine(const ScanModel& model, const ValueFormat& format, std::FILE* out,
                 ThreadStarter& threads)
        : model_(model), format_(format), out_(out), thread_(threads.start([this] { run(); })) {}
    ~ProgressLine() {
        if (!thread_)
            return;
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        woken_.notify_one();
        thread_.thread.join();
        std::fputs("\r\x1b[K", out_);
        std::fflush(out_);
    }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

private:
    void run() {
        std::unique_lock lock(mutex_);
        while (!woken_.wait_for(lock, std::chrono::milliseconds(kScanTickMilliseconds),
                                [this] { return stopped_; })) {
            std::fprintf(out_, "\rScanning drive... %s files, %s folders",
                         format_.FormatCount(model_.totals.TotalFiles.get()).c_str(),
                         format_.FormatCount(model_.totals.TotalFolders.get()).c_str());
            std::fflush(out_);
        }
    }

    const ScanModel& model_;
    const ValueFormat& format_;
    std::FILE* out_;
    std::mutex mutex_;
    std::condition_variable woken_;
    bool stopped_ = false;
    StartedThread thread_;  // last: it starts once everything it reads is there
};

}  // namespace

CommandLineScanResult scanWithoutWindows(CommandLineScanParts parts, char letter,
                                         std::FILE* progress) {
    CommandLineView view;
    {
        ScanRun run(parts.model, parts.fileSystem, parts.drives, view, parts.format, parts.clock,
                    parts.options);
        std::unique_ptr<ProgressLine> line;
        if (progress)
            line = std::make_unique<ProgressLine>(
                parts.model, parts.format, progress,
                parts.options.threads != nullptr ? *parts.options.threads : systemThreads());
        run.PrepareScan(letter);
        run.waitForThreads();
    }
    return {std::move(view.topTen), std::move(view.error)};
}

}  // namespace vorlent
