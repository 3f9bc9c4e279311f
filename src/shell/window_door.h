#pragma once

// The door through which a later launch on a data folder asks the program
// that holds the folder to bring its window forward.
//
// An abstract Unix socket: a name in the kernel, not a file, so nothing is
// made in the data folder or anywhere else, and the name goes with the
// process however it ends. The name comes from the data folder's real path,
// so every path to one folder (through a link, say) leads to one door and
// separate folders have separate doors. Both sides check that the other runs
// as the same user (SO_PEERCRED): another user's knock is turned away
// unanswered, and an answer from a socket another user opened under the name
// is not believed.
//
// The exchange: the later launch connects; the holder brings its window
// forward and answers "presented\n". Nothing else is read or written.
//
// The door's descriptors are close-on-exec: a program that replaces itself
// lets the name go, and the new image opens it again.

#include <chrono>
#include <filesystem>
#include <functional>

#include "base/unique_fd.h"

namespace pelr::shell {

// The holder's side. Move-only; one thread at a time (the main thread, which
// owns the window).
class WindowDoor {
 public:
  // A closed door: it answers nothing.
  WindowDoor() = default;

  // Opens the door of `folder`, which must exist, and starts taking knocks
  // into the socket's queue at once (they wait there until answered). A door
  // that cannot be opened (the folder has no real path, the name is taken)
  // stays closed: later launches then say that the folder is held instead.
  static WindowDoor open(const std::filesystem::path& folder);

  explicit operator bool() const { return static_cast<bool>(socket_); }

  // The listening socket, readable while a knock waits; for the main loop.
  int fd() const { return socket_.get(); }

  // Answers every knock waiting, without ever blocking: for a knock of this
  // user, calls `present` and answers; any other knock is closed unanswered.
  void answer_knocks(const std::function<void()>& present);

 private:
  explicit WindowDoor(base::UniqueFd socket) : socket_(std::move(socket)) {}

  base::UniqueFd socket_;
};

// The later launch's side: knocks on `folder`'s door and waits at most
// `patience` for the answer. True when the program behind the door, running
// as this user, answered that it brought its window forward; false when there
// is no door, no answer in time, or the door is another user's.
// Any thread; blocks for at most `patience`.
bool ask_to_bring_forward(const std::filesystem::path& folder, std::chrono::milliseconds patience);

}  // namespace pelr::shell
