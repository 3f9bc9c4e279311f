/*
 * Gives each way an ask can fail its fixed text; any kind but kActorDead ends as kReplyDropped.
 */
#include "actors/ask_error.h"

namespace pelr::actors {

Error ask_error(AskError kind) {
  switch (kind) {
    case AskError::kActorDead:
      return Error(kind, "actor is dead \u2014 cannot send message");
    case AskError::kReplyDropped:
      break;
  }
  return Error(AskError::kReplyDropped, "actor dropped reply sender without responding");
}

}  // namespace pelr::actors
