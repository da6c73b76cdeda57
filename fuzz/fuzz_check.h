#pragma once
// The fuzz targets' check: a property that fails is a crash, so that libFuzzer keeps the input
// that broke it. (assert would vanish in a build with NDEBUG.)

#include <cstdio>
#include <cstdlib>

namespace vorlent::fuzz {

inline void require(bool holds, const char* property) {
    if (holds)
        return;
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
}

}  // namespace vorlent::fuzz
