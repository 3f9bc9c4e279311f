#pragma once

// `DamageNote`: whether the connections of one pool have met damage in their
// database file. SQLite tells of most real damage (a torn write, a bad sector,
// a page overwritten) only when a statement reaches the damaged page, long
// after the file opened and passed its header check; so every connection
// opened with a note tells it of each failure that is_damaged_database
// (error.h) counts as damage, whatever the statement was and whoever ran it.
// Whoever owns the file learns of the damage wherever it was met.
//
//   note(error)    a failure of a connection; damage is kept, the rest ignored
//   found()        whether any damage was met
//   reason()       SQLite's text of the first damage met; empty when none
//   on_found(f)    f(reason) once, for the first damage: at once when it was
//                  met already, else on the thread that meets it, inside the
//                  failing call (so f must neither use that connection nor
//                  wait for it to be given back); a later on_found replaces
//                  an f not yet called
//
// Thread-safe: every member may be called from any thread.

#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "base/error.h"

namespace pelr::base::sqlite {

class DamageNote {
 public:
  using Heard = std::function<void(const std::string& reason)>;

  void note(const Error& error);
  bool found() const;
  std::string reason() const;
  void on_found(Heard heard);

 private:
  mutable std::mutex mutex_;  // guards both fields
  std::optional<std::string> reason_;
  Heard heard_;
};

}  // namespace pelr::base::sqlite
