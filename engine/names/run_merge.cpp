#include "engine/names/run_merge.h"

#include <utility>

namespace vorlent {

namespace {

std::size_t usedBytesOf(const std::vector<NameRun>& runs) {
    std::size_t bytes = 0;
    for (const NameRun& run : runs)
        bytes += run.usedBytes();
    return bytes;
}

}  // namespace

MergedNames RunMerge::consumeAll(std::vector<NameRun>& runs) {
    std::vector<NameRun::Reader> readers;
    readers.reserve(runs.size());
    for (NameRun& run : runs)
        readers.push_back(NameRun::Reader::consume(run));
    return MergedNames(std::move(readers));
}

// A merged name shares at least as much with the one before it as in its own run, so the
// merged run takes no more bytes than the runs.
RunMerge::RunMerge(std::vector<NameRun> runs)
    : runs_(std::move(runs)), writer_(usedBytesOf(runs_)), merged_(consumeAll(runs_)) {}

std::size_t RunMerge::advance(std::size_t names) {
    std::size_t merged = 0;
    for (; merged < names && !merged_.done(); ++merged) {
        writer_.add(merged_.name(), merged_.shared(), merged_.count());
        merged_.next();
    }
    writer_.settle();
    return merged;
}

NameRun RunMerge::finish() {
    return writer_.finish();
}

void RunMerge::addSources(std::vector<NameSource>& sources) const {
    sources.push_back({&writer_.written(), std::string_view()});
    if (merged_.done())
        return;
    for (const NameRun& run : runs_)
        sources.push_back({&run, merged_.name()});
}

std::size_t RunMerge::memoryBytes() const {
    std::size_t bytes = writer_.written().memoryBytes();
    for (const NameRun& run : runs_)
        bytes += run.memoryBytes();
    return bytes;
}

}  // namespace vorlent
