/*
 * Remembers the first damage error and hands its text to a waiting listener, whichever of the two
 * arrives first.
 */
#include "base/sqlite/damage_note.h"

#include <utility>

#include "base/sqlite/error.h"

namespace pelr::base::sqlite {

void DamageNote::note(const Error& error) {
  if (!is_damaged_database(error)) return;
  Heard heard;
  {
    std::lock_guard lock(mutex_);
    if (reason_) return;
    reason_ = error.message();
    heard = std::exchange(heard_, {});
  }
  // Runs after the lock is released: the mutex is not recursive, so a listener that asks found()
  // or reason() would otherwise deadlock.
  if (heard) heard(error.message());
}

bool DamageNote::found() const {
  std::lock_guard lock(mutex_);
  return reason_.has_value();
}

std::string DamageNote::reason() const {
  std::lock_guard lock(mutex_);
  return reason_.value_or("");
}

void DamageNote::on_found(Heard heard) {
  std::string reason;
  {
    std::lock_guard lock(mutex_);
    if (!reason_) {
      heard_ = std::move(heard);
      return;
    }
    reason = *reason_;
  }
  heard(reason);
}

}  // namespace pelr::base::sqlite
