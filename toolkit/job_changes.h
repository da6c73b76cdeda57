#pragma once
// Hands the changes of numbered background jobs to the window thread, where each runs only
// if its job is still the current one when its turn comes. Changes run in the order they
// were handed over.

#include <cstdint>
#include <functional>
#include <utility>

#include "toolkit/gui_thread.h"

namespace vorlent::toolkit {

class JobChanges {
public:
    // Changes run on the thread of the context object.
    explicit JobChanges(QObject* context) : guiThread_(context) {}

    // What tells whether a job is current; set before the first job starts. Until then every
    // change is dropped.
    void follow(std::function<bool(std::uint64_t)> isCurrent) { isCurrent_ = std::move(isCurrent); }

    template <typename Change>
    void post(std::uint64_t job, Change change) {
        guiThread_.post([this, job, change = std::move(change)]() mutable {
            if (isCurrent_ && isCurrent_(job))
                change();
        });
    }

    // For changes that belong to no job: run in their turn, whatever is current.
    const GuiThread& guiThread() const { return guiThread_; }

private:
    GuiThread guiThread_;
    std::function<bool(std::uint64_t)> isCurrent_;
};

}  // namespace vorlent::toolkit
