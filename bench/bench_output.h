#pragma once
// What every benchmark program shares: the directory it measures, checked once, and its
// figures printed as "key: value" lines.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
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

inline void printFigure(const char* key, std::int64_t value) {
    std::printf("%s: %lld\n", key, static_cast<long long>(value));
}

}  // namespace vorlent::bench
