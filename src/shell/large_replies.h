#pragma once

// How the application process gives back the memory of large replies. A
// listing of a data room is tens of megabytes, and each reply is built and
// copied a few times on its way to the page; without these the process keeps
// its largest reply's worth several times over long after it was sent.
//
//   keep_large_blocks_apart();              // once, at start-up
//   release_after_reply(envelope.size());   // after each reply has been handed on
//
// Call keep_large_blocks_apart() from the main thread before the other threads
// start; release_after_reply() from any thread.

#include <cstddef>

namespace pelr::shell {

// Replies from this size on are large.
inline constexpr std::size_t kLargeReplyBytes = std::size_t{1} << 20;

// Every block from kLargeReplyBytes on is mapped on its own and unmapped as
// soon as it is freed. (The allocator otherwise raises that bound to the
// largest block freed so far, up to 32 MiB, so the copies of every later reply
// come from the heaps of the threads that made them and stay there.)
void keep_large_blocks_apart();

// After a reply of `bytes`: when it was large, hands the free pages the
// building of it left in the heaps back to the system (a few milliseconds;
// never call it on the main thread). Smaller replies cost nothing.
void release_after_reply(std::size_t bytes);

}  // namespace pelr::shell
