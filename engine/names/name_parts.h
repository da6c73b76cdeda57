#pragma once
// Runs of names read as one in parts side by side, on the threads that can be had: a drive's
// hundreds of thousands of names are counted in a few milliseconds. The parts are bounded by
// the first names of evenly spaced blocks of the largest whole run; the calling thread reads
// the first part, and any part whose thread could not be started.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/names/name_merge.h"
#include "engine/names/name_run.h"
#include "engine/names/run_merge.h"
#include "engine/threads/thread_starter.h"

namespace vorlent {

// Below this many names a part is not worth a thread.
inline constexpr std::size_t kNamesPerPart = 65536;
inline constexpr std::size_t kMostParts = 16;

// The names of the sources from `from` on and before `until` (if given), merged.
inline MergedNames mergedNamesOf(const std::vector<NameSource>& sources, std::string_view from,
                                 std::optional<std::string_view> until) {
    std::vector<NameRun::Reader> readers;
    readers.reserve(sources.size());
    for (const NameSource& source : sources)
        readers.emplace_back(*source.run, std::max(from, source.from), until);
    return MergedNames(std::move(readers));
}

// Folds the names of the sources, each once with the sum of its counts, as fold(result, name,
// count), into one result per part; the parts' names follow each other in the results' order.
template <typename Result, typename Fold>
std::vector<Result> foldNamesInParts(const std::vector<NameSource>& sources, Fold&& fold) {
    std::size_t names = 0;
    const NameRun* largest = nullptr;
    for (const NameSource& source : sources) {
        names += source.run->names();
        // The first names of a run that holds every block can bound the parts.
        if (source.run->firstHeldBlock() == 0 &&
            (largest == nullptr || source.run->names() > largest->names())) {
            largest = source.run;
        }
    }
    const std::size_t cores = std::max(std::thread::hardware_concurrency(), 1u);
    const std::size_t parts =
        largest == nullptr || largest->blocks() == 0
            ? 1
            : std::min({names / kNamesPerPart + 1, cores, kMostParts, largest->blocks()});
    // Part p reads the names from bounds[p - 1] on and before bounds[p].
    std::vector<std::string_view> bounds;
    for (std::size_t part = 1; part < parts; ++part)
        bounds.push_back(largest->firstNameOf(largest->blocks() * part / parts));

    std::vector<Result> results(parts);
    const auto readPart = [&](std::size_t part) {
        const std::string_view from = part == 0 ? std::string_view() : bounds[part - 1];
        const std::optional<std::string_view> until =
            part + 1 < parts ? std::optional(bounds[part]) : std::nullopt;
        Result& result = results[part];
        for (MergedNames merged = mergedNamesOf(sources, from, until); !merged.done();
             merged.next()) {
            fold(result, merged.name(), merged.count());
        }
    };
    {
        std::vector<StartedThread> threads;
        for (std::size_t part = 1; part < parts; ++part) {
            StartedThread thread = systemThreads().start([&readPart, part] { readPart(part); });
            if (!thread)
                readPart(part);
            threads.push_back(std::move(thread));
        }
        readPart(0);
    }  // the threads are joined here
    return results;
}

}  // namespace vorlent
