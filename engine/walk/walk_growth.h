#pragma once
// How many threads a walk keeps at work, decided as it runs. Listing folders and reading file
// details mostly waits: for the kernel's caches when they are warm, where one thread per core
// keeps the cores busy and more only contend for the kernel's locks, and for the disk when
// they are cold, where a solid-state disk answers many requests at once and rewards as many
// threads as keep it supplied. So the walk starts with one thread per core, and after every
// span of a few milliseconds it looks at what its threads at work told of their time: while
// they spent most of it off their cores of their own accord (blocked on the disk, the network
// or a lock) for two spans in a row and folders wait in the queues, it adds threads, up to a
// bound; once they hardly
// block for several spans in a row (the cache has warmed, or the cores are the limit), it sends
// added ones to rest again. Time off a core because other threads took it (a busy machine) is
// no reason to add more.
// Blocked threads are a reason to try more, not proof that more will be answered sooner: a
// disk behind one queue (a virtual disk served by one thread of its host, say) answers no
// more requests for more threads asking, which then only contend for the kernel's locks. So
// every growth is on trial: the entries walked per second over the spans after it are set
// beside those of the blocked spans before it, and a growth that did not pay is taken back,
// and no other tried, for the rest of the walk.

#include <cstddef>
#include <cstdint>

namespace vorlent {

// The length of a span.
inline constexpr std::int64_t kSpanNanoseconds = 10'000'000;

// What the threads at work told of one span, summed over them; the span's wall time for every
// thread at work is what they could have told.
struct GrowthSpan {
    std::int64_t possibleNanoseconds = 0;  // the span's length times the threads at work
    std::int64_t workNanoseconds = 0;
    std::int64_t cpuNanoseconds = 0;
    std::int64_t blockingSwitches = 0;
    std::int64_t preemptions = 0;
    // The span's length and the files and folders the walk finished in it (0 when not told:
    // no growth is then taken back).
    std::int64_t wallNanoseconds = 0;
    std::int64_t entries = 0;
};

// Decides, span after span, how many threads to keep at work, between the least and the most.
class WalkGrowth {
public:
    WalkGrowth(unsigned least, unsigned most);

    // The threads to keep at work after a span on that many, with that many folders waiting
    // in the queues.
    unsigned next(unsigned running, const GrowthSpan& span, std::size_t queued);

    // The share of their working time that the threads spent blocked: off their cores, as
    // far as they left them of their own accord. 0 for a span with no work told.
    static double blockedShare(const GrowthSpan& span);

private:
    // Files and folders walked in those spans, and the spans' wall time.
    struct Pace {
        std::int64_t entries = 0;
        std::int64_t wallNanoseconds = 0;
        void add(const GrowthSpan& span) {
            entries += span.entries;
            wallNanoseconds += span.wallNanoseconds;
        }
        // Entries per nanosecond; 0 when nothing was told.
        double perNanosecond() const;
    };
    // A growth under way: the threads before it, the pace of the blocked spans that led to
    // it, the spans still to wait for the added threads to start and to measure it over.
    struct Trial {
        unsigned before = 0;
        Pace paceBefore;
        Pace paceAfter;
        unsigned settlingSpans = 0;
        unsigned measuredSpans = 0;
    };
    // Whether the trial is over (then it is ended, the threads to keep in `keep`).
    bool judgeTrial(const GrowthSpan& span, unsigned& keep);

    unsigned least_;
    unsigned most_;
    bool onTrial_ = false;
    Trial trial_;
    Pace blockedPace_;  // of the blocked spans in a row
    // Spans in a row whose threads were hardly blocked: only several send threads to rest,
    // so that a moment of cached folders or of a busy machine does not undo the growth.
    unsigned quietSpans_ = 0;
    // Spans in a row whose threads were mostly blocked: one alone adds no thread.
    unsigned blockedSpans_ = 0;
};

}  // namespace vorlent
