/*
 * Gathers concurrent record() calls in a shared queue, lets the holder of the turn lock ask the
 * command actor for all of them at once, and returns each outcome through its caller's one-shot
 * channel.
 */
#include "actors/extraction_recorder.h"

#include <optional>
#include <utility>

#include "actors/ask_error.h"

namespace pelr::actors {

Result<void> ExtractionRecorder::record(RecordExtraction request) const {
  auto [sender, receiver] = base::OneShot<Result<void>>::open();
  {
    std::lock_guard queue_lock(queue_mutex_);
    queue_.push_back({std::move(request), std::move(sender)});
  }
  {
    std::lock_guard turn(turn_mutex_);
    std::vector<Queued> queued;
    {
      // Held only for the swap, so others can keep queueing while the ask runs under the turn
      // lock.
      std::lock_guard queue_lock(queue_mutex_);
      queued.swap(queue_);
    }
    // Empty when an earlier turn took this caller's extraction along.
    if (!queued.empty()) send(std::move(queued));
  }
  std::optional<Result<void>> outcome = receiver.receive();
  if (!outcome) return std::unexpected(ask_error(AskError::kReplyDropped));
  return std::move(*outcome);
}

void ExtractionRecorder::send(std::vector<Queued> queued) const {
  RecordExtractions batch;
  batch.extractions.reserve(queued.size());
  for (Queued& one : queued) batch.extractions.push_back(std::move(one.request));
  Result<std::vector<Result<void>>> replies = ask_command(commands_, std::move(batch));
  for (std::size_t i = 0; i < queued.size(); ++i) {
    if (!replies) {
      // Copied, not moved, because the next callers need the same error.
      queued[i].reply.send(std::unexpected(replies.error()));
    } else if (i < replies->size()) {
      queued[i].reply.send(std::move((*replies)[i]));
    }
    // A reply missing from the actor's list drops the sender: kReplyDropped.
  }
}

}  // namespace pelr::actors
