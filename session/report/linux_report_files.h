#pragma once
// Report files on the machine's file systems. Names are native paths, taken as their bytes.

#include "session/report/report_files.h"

namespace vorlent {

class LinuxReportFiles final : public ReportFiles {
public:
    bool exists(const std::string& name) override;
    // A new file gets the permissions the user's umask leaves of 0666.
    OpenedReportFile create(const std::string& name) override;
    OpenedReportFile openExisting(const std::string& name) override;
};

}  // namespace vorlent
