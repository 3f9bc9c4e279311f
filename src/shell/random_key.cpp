/*
 * Fills 16 bytes from getrandom, retrying after signals and short reads, and writes them as hex.
 */
#include "shell/random_key.h"

#include <fmt/format.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdlib>

namespace pelr::shell {

std::string random_key() {
  unsigned char bytes[16];
  std::size_t filled = 0;
  while (filled < sizeof bytes) {
    const ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (got > 0) {
      filled += static_cast<std::size_t>(got);
    } else if (errno != EINTR) {
      std::abort();
    }
  }
  std::string key;
  // Two digits per byte, zero-padded: 0x0a gives "0a", keeping the length fixed.
  for (unsigned char b : bytes) key += fmt::format("{:02x}", b);
  return key;
}

}  // namespace pelr::shell
