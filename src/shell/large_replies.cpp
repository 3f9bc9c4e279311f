/*
 * Fixes the allocator's mapping bound and trims the heaps, both by the one constant of 1 MiB.
 */
#include "shell/large_replies.h"

#include <malloc.h>

namespace pelr::shell {

void keep_large_blocks_apart() {
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargeReplyBytes));
}

void release_after_reply(std::size_t bytes) {
  if (bytes >= kLargeReplyBytes) malloc_trim(0);
}

}  // namespace pelr::shell
