#pragma once
// A desktop opener that records each URL it is asked to open instead of starting a file
// manager, and answers as the test says.

#include <QUrl>
#include <vector>

#include "toolkit/desktop_opener.h"

namespace vorlent::toolkit {

class RecordingDesktopOpener : public DesktopOpener {
public:
    bool openUrl(const QUrl& url) override {
        opened_.push_back(url);
        return succeeds_;
    }

    // Whether the desktop opens what it is asked to (true unless told otherwise).
    void setSucceeds(bool succeeds) { succeeds_ = succeeds; }
    const std::vector<QUrl>& opened() const { return opened_; }

private:
    std::vector<QUrl> opened_;
    bool succeeds_ = true;
};

}  // namespace vorlent::toolkit
