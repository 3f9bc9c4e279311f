#pragma once

#include <string>

namespace pelr::shell {

// 128 bits from the system's random source, as 32 lower-case hex digits: the
// per-launch key of the bridge and the tokens of byte replies, which anyone
// who could guess them could use. The process stops rather than make one
// from anything less random. Any thread.
std::string random_key();

}  // namespace pelr::shell
