#pragma once
// The process's table of descriptors grows as more are open at once, and each time it grows
// while the process runs several threads, the kernel makes every thread that opens or closes a
// descriptor wait for the old table to fall out of use (tens of milliseconds). A walk that
// keeps thousands of folders open on many threads would meet that wait several times; growing
// the table once beforehand, in one step, meets it at most once, and not at all while the
// process has a single thread.

namespace vorlent {

// Makes room in the table for that many descriptors (at most the process's limit).
void reserveDescriptorSlots(int slots);

}  // namespace vorlent
