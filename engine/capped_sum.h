#pragma once
// Sums and products of sizes and counts that stop at the largest value a 64-bit signed integer
// holds, instead of wrapping round: sparse files let any user make sizes whose sum passes
// 2^63 - 1 bytes (two files of 2^62 bytes do). A figure that stopped there is shown as that
// value, 8589934592.0 gb, and still sorts above every smaller one. The check costs a compare
// on a sum the processor forms anyway; a wider type would double every folder's record and
// make its counters' reads from the window thread take a lock.
//
// Sizes and counts are never negative; with a negative operand a sum stops at the smallest
// value alike, so that no operation here is ever undefined. Sums of non-negative values that
// stop at the largest value keep their order free: any order of adding gives the same figure,
// so the walk on several threads gives what the sequential walk gives.

#include <cstdint>
#include <limits>

namespace vorlent {

inline constexpr std::int64_t kLargestFigure = std::numeric_limits<std::int64_t>::max();
inline constexpr std::int64_t kSmallestFigure = std::numeric_limits<std::int64_t>::min();

constexpr std::int64_t cappedSum(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? kLargestFigure : kSmallestFigure;
    return sum;
}

constexpr std::int64_t cappedProduct(std::int64_t a, std::int64_t b) {
    std::int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product))
        return (a < 0) == (b < 0) ? kLargestFigure : kSmallestFigure;
    return product;
}

}  // namespace vorlent
