#pragma once
// Hands memory that the program has freed back to the system. The C library keeps freed
// blocks for later use, and blocks amid others in use stay resident however long they lie
// unused: after a scan of ten million files let go of its names, that was seventy megabytes.

namespace vorlent {

// Gives every whole page that lies free in the C library's heaps back to the system.
void returnFreedMemory();

}  // namespace vorlent
