#pragma once
// Reads an export file (ncdu's JSON format, major version 1: ours, ncdu's, gdu's) into an
// ExportTree, in one pass and without recursion. Anything the format does not allow, or that
// no walk of a real folder could have written, ends the reading with a message that names the
// byte offset where it lies: broken or cut-off JSON, another major version, numbers past 64
// bits, negative sizes, folders nested deeper than any walk goes, names holding "/" or a zero
// byte or that are "." or "..", one name twice in a folder, more than the machine's memory.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/export/export_tree.h"
#include "engine/export/json_input.h"

namespace vorlent {

struct ExportReadLimits {
    std::size_t deepestNesting = 100'000;
    // The memory the tree may take; 0: half of the machine's.
    std::uint64_t mostMemory = 0;
};

struct ExportReadResult {
    std::unique_ptr<ExportTree> tree;  // none on a fault
    std::optional<JsonFault> fault;

    // "byte 1234: a number larger than 64 bits hold", or "" when read.
    std::string message() const;
};

ExportReadResult readExport(const JsonInput::Source& source, const ExportReadLimits& limits = {});
// The file at that path ("-": standard input).
ExportReadResult readExportFile(const std::string& path, const ExportReadLimits& limits = {});

}  // namespace vorlent
