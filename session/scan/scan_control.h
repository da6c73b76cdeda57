#pragma once
// The main window's side of a scan's life: the progress tick, rescans by drive change or F5,
// and the orderly shutdown that "Close" starts and the same tick drives step by step.

#include "engine/scan_model.h"
#include "engine/value_format.h"
#include "session/scan/clock.h"
#include "session/scan/scan_run.h"
#include "session/scan/scan_view.h"

namespace vorlent {

inline constexpr int kF5Key = 116;

class ScanControl {
public:
    // Created with the main window: the elapsed time counts from this moment until the first
    // walk starts.
    ScanControl(ScanModel& model, ScanRun& run, ScanView& view, const ValueFormat& format,
                const Clock& clock);

    // A tick of the timer: progress while no shutdown is under way, else one shutdown step.
    void Timer1Timer();
    void ClosebuttonClick();
    // The drive box holds a new drive (it reports real changes only).
    void DriveSelectionChange(char letter);
    // A key was released in the main window; only F5 counts, whatever the modifiers.
    // driveBoxEnabled tells whether the drive box is enabled now; letter is what it holds.
    void FormKeyUp(int key, char letter, bool driveBoxEnabled);

    int animationFrame() const { return animationFrame_; }
    int refreshTicks() const { return refreshTicks_; }

private:
    void rescan(char letter);

    ScanModel& model_;
    ScanRun& run_;
    ScanView& view_;
    const ValueFormat& format_;
    const Clock& clock_;
    int animationFrame_ = 1;  // the picture the next tick shows, 1 to 4
    int refreshTicks_ = 0;    // ticks since the counts were last refreshed, 0 to 3
};

}  // namespace vorlent
