/*
 * Runs matchesPattern over one table of names, patterns and expected answers, with no file system
 * set up, so a further matching rule needs only another row.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/fs/file_system.h"

namespace vorlent {
namespace {

struct PatternCase {
    std::string name;
    std::string pattern;
    bool matches;
};

TEST(MatchesPattern, CasesOfTheListingPatterns) {
    // Not every dot is literal: "*.*" takes "Makefile" and even the empty name, and "report.*"
    // takes "report". A star may have to take more than its first fit: in "abcbc" against "a*bc"
    // the first "bc" leaves two bytes over, so the star must cover it and let the last "bc" match.
    const PatternCase cases[] = {
        // Every entry.
        {"readme.txt", "*.*", true},
        {"Makefile", "*.*", true},
        {".", "*.*", true},
        {"..", "*.*", true},
        {".bashrc", "*.*", true},
        {"a.b.c", "*.*", true},
        {"", "*.*", true},
        // A plain name, letter case ignored.
        {"Readme.TXT", "readme.txt", true},
        {"readme.txt", "README.TXT", true},
        {"readme.txt", "readme.tx", false},
        {"readme.tx", "readme.txt", false},
        {"readme.txt2", "readme.txt", false},
        // A stem with ".*": any extension, or none.
        {"report", "report.*", true},
        {"REPORT.doc", "report.*", true},
        {"report.tar.gz", "report.*", true},
        {"report.", "report.*", true},
        {"reports", "report.*", false},
        {"my report", "report.*", false},
        // "*" and "?".
        {"abc", "a*c", true},
        {"ac", "a*c", true},
        {"abcbc", "a*bc", true},
        {"abcbd", "a*bc", false},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"a.c", "a?c", true},
        {"x", "*", true},
        {"", "*", true},
        {"", "?", false},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*c", false},
        // Bytes from 0x80 on are compared as they are, never case-folded.
        {"\xc3\xa9t\xc3\xa9.txt", "\xc3\xa9t\xc3\xa9.txt", true},
        {"\xc3\x89t\xc3\xa9.txt", "\xc3\xa9t\xc3\xa9.txt", false},
        {"\xff\xfe", "??", true},
        {"a\\b", "a\\b", true},
        {"a\\b", "a?b", true},
    };
    for (const auto& c : cases) {
        // EXPECT_EQ lets the loop go on after a mismatch, and the message tells which row failed.
        EXPECT_EQ(matchesPattern(c.name, c.pattern), c.matches)
            << "name \"" << c.name << "\" pattern \"" << c.pattern << "\"";
    }
}

}  // namespace
}  // namespace vorlent
