#pragma once
// Report files on the machine's file systems. Names are native paths, taken as their bytes;
// a relative name is taken from the folder that was current when the files were made, through
// a descriptor of it, so nothing later depends on the process's current directory.

#include "engine/fs/owned_descriptor.h"
#include "session/report/report_files.h"

namespace vorlent {

class LinuxReportFiles final : public ReportFiles {
public:
    LinuxReportFiles();

    ReportFileKind kindOf(const std::string& name) override;
    // A new file gets the permissions the user's umask leaves of 0666.
    OpenedReportFile create(const std::string& name) override;
    OpenedReportFile openExisting(const std::string& name) override;
    OpenedReportFile openOther(const std::string& name) override;

private:
    // The descriptor a name is opened at; -1 with the error when a relative name cannot be,
    // since the starting folder could not be opened.
    int folderFor(const std::string& name, int& error) const;

    OwnedDescriptor startingFolder_;
    int startingFolderError_ = 0;
};

}  // namespace vorlent
