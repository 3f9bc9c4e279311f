#pragma once

// Opening a name beneath a directory handle, and nowhere else.
//
// `open_beneath(dir, name, flags)` resolves the relative path `name` starting
// at the directory `dir` and opens what it names with `flags` (O_CLOEXEC is
// always added; O_NOCTTY too, unless `flags` holds O_PATH). It refuses:
//   - an empty name, a name holding a NUL byte                    ENOENT / EINVAL
//   - an absolute name                                            EXDEV
//   - a ".." component that would climb above `dir`               EXDEV
//   - a symbolic link whose target is absolute, even one naming a
//     place inside the folder: where the folder sits in the whole
//     tree is not something the handle can vouch for             EXDEV
//   - a relative link that leads above `dir`                      EXDEV
//   - more than 40 links on the way                               ELOOP
// Relative links that stay beneath `dir` are followed, and "." and ".."
// inside it behave as usual. Every other failure is the system's errno.
//
// Two resolvers give the same answers: the kernel's beneath-only resolution
// (openat2 with RESOLVE_BENEATH, which also refuses /proc's magic links), and a
// walk of our own, one component at a time through descriptors opened with
// O_NOFOLLOW, used where openat2 is missing or filtered (old kernels, seccomp
// sandboxes that answer ENOSYS or EPERM). `kAuto` takes the kernel's when it
// is there; tests run one table through both.
//
// Nothing here checks what kind of file was opened: callers that want a
// regular file pass O_NONBLOCK (so a FIFO cannot hang the open) and check the
// type with fstat on the returned descriptor.
//
// Thread-safe: no state beyond a remembered "openat2 is missing".

#include <expected>
#include <string_view>

#include "base/unique_fd.h"

namespace pelr::documents {

enum class BeneathResolver { kAuto, kKernel, kWalk };

// The descriptor, or the errno of the failure.
std::expected<base::UniqueFd, int> open_beneath(int dir, std::string_view name, int flags,
                                                BeneathResolver resolver = BeneathResolver::kAuto);

}  // namespace pelr::documents
