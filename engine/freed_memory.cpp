#include "engine/freed_memory.h"

#include <malloc.h>

namespace vorlent {

void returnFreedMemory() {
    malloc_trim(0);
}

}  // namespace vorlent
