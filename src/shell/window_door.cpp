/*
 * Lets a later launch reach the process that holds a data folder and have it run a callback that
 * presents its window. Both sides compute the same abstract socket address from the folder with
 * door_address, so nothing else has to be shared between them. The holder binds and listens in
 * open, then drains the queue in answer_knocks; the launch connects, waits and compares the reply
 * in ask_to_bring_forward. Each side checks the peer's user id before acting on the connection.
 */
#include "shell/window_door.h"

#include <openssl/evp.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/manifest.h"

namespace pelr::shell {

namespace {

constexpr std::string_view kAnswer = "presented\n";
constexpr std::string_view kDoorPrefix = "/window/";
constexpr std::size_t kDigestHexSize = 64;  // SHA-256
// The leading 1 counts the NUL. This bound keeps the memcpy in door_address inside sun_path: with
// Linux's 108 bytes, 1 + 8 + 64 leaves 35 for the identifier.
static_assert(1 + kIdentifier.size() + kDoorPrefix.size() + kDigestHexSize <=
              sizeof(sockaddr_un::sun_path));

// The socket address of `folder`'s door: in the abstract namespace (a
// leading NUL), the application identifier and a digest of the folder's real
// path, which may be longer than an address holds.
std::optional<std::pair<sockaddr_un, socklen_t>> door_address(const std::filesystem::path& folder) {
  // Given a null buffer, realpath allocates the result with malloc, hence the free deleter. It
  // fails for a folder that does not exist, and then there is no address.
  std::unique_ptr<char, decltype(&::free)> real(::realpath(folder.c_str(), nullptr), &::free);
  if (!real) return std::nullopt;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_size = 0;
  if (EVP_Digest(real.get(), std::strlen(real.get()), digest, &digest_size, EVP_sha256(),
                 nullptr) != 1) {
    return std::nullopt;
  }
  std::string name = std::string(kIdentifier) + std::string(kDoorPrefix);
  constexpr char kHex[] = "0123456789abcdef";
  // Two digits per byte, high half first: 0xa3 becomes "a3", so 32 bytes give the 64 characters
  // counted in kDigestHexSize.
  for (unsigned int i = 0; i < digest_size; ++i) {
    name += kHex[digest[i] >> 4];
    name += kHex[digest[i] & 0xf];
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copying starts at index 1 because the zeroed byte at index 0 is what selects the abstract
  // namespace.
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  // Every byte within the length belongs to an abstract name, even zeros, so the length must stop
  // at the name's end and be the same on both sides.
  return std::pair{address,
                   static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size())};
}

bool peer_is_this_user(int socket) {
  // The kernel supplies these credentials, not the peer. A failed or short read counts as another
  // user.
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
         peer.uid == ::getuid();
}

}  // namespace

WindowDoor WindowDoor::open(const std::filesystem::path& folder) {
  const auto address = door_address(folder);
  if (!address) return {};
  base::UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  // Binding a name that is already bound fails, so a second holder of the same name gets a closed
  // door.
  if (!socket ||
      ::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address->first), address->second) !=
          0 ||
      ::listen(socket.get(), SOMAXCONN) != 0) {
    return {};
  }
  return WindowDoor(std::move(socket));
}

void WindowDoor::answer_knocks(const std::function<void()>& present) {
  if (!socket_) return;
  for (;;) {
    base::UniqueFd knock(::accept4(socket_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!knock) {
      // An interrupted call or a connection aborted in the queue says nothing about the knocks
      // behind it. Any other error, including EAGAIN on an empty queue, ends this round.
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // none left waiting
    }
    if (!peer_is_this_user(knock.get())) continue;
    // Runs before the reply, so the launch reads the answer only after the callback has returned.
    // Three waiting knocks from this user call it three times.
    present();
    // A few bytes on a fresh socket fit its buffer; a launch that has gone
    // meanwhile gets nothing, and no signal is raised for it.
    (void)::send(knock.get(), kAnswer.data(), kAnswer.size(), MSG_NOSIGNAL);
  }
}

bool ask_to_bring_forward(const std::filesystem::path& folder, std::chrono::milliseconds patience) {
  // Fixed once, so retries do not extend the wait: with 500 ms of patience and a wake after 200,
  // the next poll gets at most 300.
  const auto deadline = std::chrono::steady_clock::now() + patience;
  const auto address = door_address(folder);
  if (!address) return false;
  // Non-blocking: a door whose queue is full refuses at once instead of
  // holding the launch.
  base::UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  // Success only means that the knock is queued; the holder need not have accepted it yet.
  if (!socket ||
      ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address->first),
                address->second) != 0 ||
      !peer_is_this_user(socket.get())) {
    return false;
  }
  std::string answer;
  // A stream may deliver the 10 bytes in pieces, so they are gathered until enough have come.
  while (answer.size() < kAnswer.size()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd waiting{.fd = socket.get(), .events = POLLIN, .revents = 0};
    const int ready = ::poll(&waiting, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char buffer[16];
    const ssize_t n = ::recv(socket.get(), buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // Zero means the holder closed the connection before the whole answer arrived.
    if (n <= 0) return false;
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  // One read may take up to 16 bytes, so surplus bytes make the comparison fail.
  return answer == kAnswer;
}

}  // namespace pelr::shell
