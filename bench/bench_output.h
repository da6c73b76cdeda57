#pragma once
// What every benchmark program shares: the directory it measures, checked once, its thread
// count argument, and its figures printed as "key: value" lines.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace vorlent::bench {

// The directory's canonical path; ends the program with status 2 when it names no directory.
inline std::filesystem::path measuredDirectory(const std::string& text, const char* program) {
    std::error_code error;
    const std::filesystem::path directory = std::filesystem::canonical(text, error);
    if (error || !std::filesystem::is_directory(directory)) {
        std::fprintf(stderr, "%s: %s is not a directory\n", program, text.c_str());
        std::exit(2);
    }
    return directory;
}

// A count of 1 or more, the whole text a number.
inline bool parseCount(std::string_view text, unsigned& count) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    return error == std::errc{} && end == text.data() + text.size() && count > 0;
}

// "--threads N|auto": a count, or 0 for auto, the number the program would take.
inline bool parseThreads(std::string_view text, unsigned& threads) {
    if (text == "auto") {
        threads = 0;
        return true;
    }
    return parseCount(text, threads);
}

inline void printFigure(const char* key, std::int64_t value) {
    std::printf("%s: %lld\n", key, static_cast<long long>(value));
}

}  // namespace vorlent::bench
