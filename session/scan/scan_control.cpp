#include "session/scan/scan_control.h"

#include <chrono>

namespace vorlent {

namespace {

constexpr int kAnimationFrames = 4;
constexpr int kTicksPerCountRefresh = 4;

}  // namespace

ScanControl::ScanControl(ScanModel& model, ScanRun& run, ScanView& view, const ValueFormat& format,
                         const Clock& clock)
    : model_(model), run_(run), view_(view), format_(format), clock_(clock) {
    // Until the first scan is prepared, drive changes and F5 are ignored, and a tick shows
    // the time since the window's creation.
    model_.flags.StartupQuiet = true;
    model_.totals.ScanStartTime = clock_.now();
}

void ScanControl::Timer1Timer() {
    ScanFlags& flags = model_.flags;
    if (flags.ShutdownRequested) {
        if (flags.ScanRunning || flags.FileListRunning)
            return;
        if (!flags.ClearRunning) {
            flags.ClearRunning = true;
            run_.startClearingThread();
        } else if (flags.ClearDone) {
            view_.setTimerEnabled(false);
            view_.terminate();
        }
        return;
    }

    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(
        clock_.now() - model_.totals.ScanStartTime.load());
    view_.setCaption(Caption::scantime, FormatElapsed(elapsed.count() < 0 ? 0 : elapsed.count()));

    view_.showAnimationFrame(animationFrame_);
    animationFrame_ = animationFrame_ % kAnimationFrames + 1;

    if (++refreshTicks_ == kTicksPerCountRefresh) {
        view_.setCaption(Caption::filecountlabel,
                         format_.FormatCount(model_.totals.TotalFiles.get()));
        view_.setCaption(Caption::foldercountlabel,
                         format_.FormatCount(model_.totals.TotalFolders.get()));
        refreshTicks_ = 0;
    }
}

void ScanControl::ClosebuttonClick() {
    model_.flags.ShutdownRequested = true;
    view_.setTimerEnabled(true);
    view_.setStatus("Shutting down...");
}

void ScanControl::DriveSelectionChange(char letter) {
    rescan(letter);
}

void ScanControl::FormKeyUp(int key, char letter, bool driveBoxEnabled) {
    if (key != kF5Key)
        return;
    // While the drive box is disabled a scan is being prepared or runs.
    if (!driveBoxEnabled)
        return;
    rescan(letter);
}

void ScanControl::rescan(char letter) {
    if (model_.flags.StartupQuiet || model_.flags.ShutdownRequested)
        return;
    run_.PrepareScan(letter);
}

}  // namespace vorlent
