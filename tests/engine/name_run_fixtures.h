#pragma once
// What the tests of the duplicate index's runs start from: names with their counts, in byte
// order as the runs hold them, and a run written from them.

#include <cstdint>
#include <map>
#include <string>

#include "engine/names/name_run.h"

namespace vorlent::nametest {

using Names = std::map<std::string, std::int64_t>;

// The names as one run.
inline NameRun runOf(const Names& names) {
    NameRun::Writer writer(16);
    std::string previous;
    for (const auto& [name, count] : names) {
        writer.add(name, sharedLength(previous, name), count);
        previous = name;
    }
    return writer.finish();
}

}  // namespace vorlent::nametest
