#include "engine/walk/walk_growth.h"

#include <algorithm>

namespace vorlent {

namespace {

// Half the working time or more blocked: more requests at once may be answered sooner. Below
// a tenth, the cores or the kernel's caches set the pace. Between the two the count stays, so
// that it does not swing.
constexpr double kGrowAbove = 0.5;
constexpr double kQuietBelow = 0.1;
constexpr unsigned kQuietSpansToRest = 3;
// A single blocked span may be a moment of the whole machine (memory being found, a stall of
// the kernel's), which more threads would not shorten; two in a row are the disk.
constexpr unsigned kBlockedSpansToGrow = 2;
// A growth pays when the walk goes at least this much faster after it; the span after it is
// left out (the added threads are only starting), the next three measure it.
constexpr double kLeastGain = 0.1;
constexpr unsigned kSettlingSpans = 1;
constexpr unsigned kMeasuredSpans = 3;

}  // namespace

WalkGrowth::WalkGrowth(unsigned least, unsigned most)
    : least_(std::max(least, 1u)), most_(std::max(most, least_)) {}

double WalkGrowth::blockedShare(const GrowthSpan& span) {
    if (span.workNanoseconds <= 0)
        return 0;
    const std::int64_t offCore = std::clamp<std::int64_t>(
        span.workNanoseconds - span.cpuNanoseconds, 0, span.workNanoseconds);
    const std::int64_t switches = span.blockingSwitches + span.preemptions;
    if (switches <= 0)
        return 0;
    // Off the core for as much of the time as the switches away from it were the thread's own.
    const double ownShare = static_cast<double>(std::max<std::int64_t>(span.blockingSwitches, 0)) /
                            static_cast<double>(switches);
    return ownShare * static_cast<double>(offCore) / static_cast<double>(span.workNanoseconds);
}

double WalkGrowth::Pace::perNanosecond() const {
    if (entries <= 0 || wallNanoseconds <= 0)
        return 0;
    return static_cast<double>(entries) / static_cast<double>(wallNanoseconds);
}

bool WalkGrowth::judgeTrial(const GrowthSpan& span, unsigned& keep) {
    if (trial_.settlingSpans > 0) {
        --trial_.settlingSpans;
        return false;
    }
    trial_.paceAfter.add(span);
    if (++trial_.measuredSpans < kMeasuredSpans)
        return false;
    onTrial_ = false;
    const double before = trial_.paceBefore.perNanosecond();
    const double after = trial_.paceAfter.perNanosecond();
    // A pace not told (no entries counted) takes nothing back.
    if (before > 0 && after < before * (1 + kLeastGain)) {
        most_ = std::max(least_, trial_.before);
        keep = most_;
    }
    return true;
}

unsigned WalkGrowth::next(unsigned running, const GrowthSpan& span, std::size_t queued) {
    running = std::clamp(running, least_, most_);
    if (onTrial_) {
        unsigned keep = running;
        if (!judgeTrial(span, keep))
            return running;
        quietSpans_ = 0;
        blockedSpans_ = 0;
        blockedPace_ = {};
        return std::min(running, keep);
    }
    // Mostly idle: the tree has narrowed, more threads would find nothing and fewer save
    // nothing.
    if (span.possibleNanoseconds <= 0 || span.workNanoseconds * 4 <= span.possibleNanoseconds) {
        quietSpans_ = 0;
        blockedSpans_ = 0;
        blockedPace_ = {};
        return running;
    }
    const double blocked = blockedShare(span);
    if (blocked >= kGrowAbove) {
        quietSpans_ = 0;
        blockedPace_.add(span);
        if (++blockedSpans_ < kBlockedSpansToGrow || queued == 0)
            return running;
        const unsigned grown = std::min(most_, running + std::max(4u, running / 2));
        // A growth whose pace before is not told cannot be judged: the walk goes on growing.
        if (grown > running && blockedPace_.perNanosecond() > 0) {
            onTrial_ = true;
            trial_ = Trial{running, blockedPace_, {}, kSettlingSpans, 0};
            blockedSpans_ = 0;
            blockedPace_ = {};
        }
        return grown;
    }
    blockedSpans_ = 0;
    blockedPace_ = {};
    if (blocked >= kQuietBelow) {
        quietSpans_ = 0;
        return running;
    }
    if (++quietSpans_ < kQuietSpansToRest)
        return running;
    quietSpans_ = 0;
    return std::max(least_, running - std::max(1u, running / 4));
}

}  // namespace vorlent
