#pragma once
// What a run of the command line gave: its exit code and the bytes it wrote to its output and
// to its error output, each caught in memory.

#include <stdio.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace vorlent::testsupport {

struct CommandOutcome {
    int exitCode;
    std::string out;
    std::string err;
};

// Runs the command with an output and an error output of memory.
inline CommandOutcome runCatchingOutput(const std::function<int(FILE* out, FILE* err)>& command) {
    char* outBytes = nullptr;
    char* errBytes = nullptr;
    std::size_t outSize = 0;
    std::size_t errSize = 0;
    FILE* out = open_memstream(&outBytes, &outSize);
    FILE* err = open_memstream(&errBytes, &errSize);
    const int exitCode = command(out, err);
    std::fclose(out);
    std::fclose(err);
    CommandOutcome outcome{exitCode, std::string(outBytes, outSize),
                           std::string(errBytes, errSize)};
    std::free(outBytes);
    std::free(errBytes);
    return outcome;
}

}  // namespace vorlent::testsupport
