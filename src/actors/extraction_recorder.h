#pragma once

// Records extractions through the command actor, several in one durable
// write when several arrive at once. A caller queues its extraction, then
// takes its turn to ask the actor; the caller whose turn it is sends every
// extraction queued by then (its own among them, unless an earlier turn took
// it) as one RecordExtractions, in the order they were queued, and hands each
// caller its own outcome. So at most one such ask is in flight, the actor
// records them in arrival order as it would one by one, and a caller's
// record() returns only once its extraction is recorded or refused. While one
// write is under way the next callers gather behind it: a data room read four
// files at a time pays about one commit per turn instead of one per file.
//
// Outcomes are RecordExtraction's: the actor's refusal, the write's error
// (for every extraction of that ask) or the ask's error. Thread-safe; holds
// a reference to the actor, which stays alive while the recorder does.

#include <mutex>
#include <vector>

#include "actors/command_messages.h"
#include "base/concurrency/one_shot.h"
#include "base/result.h"

namespace pelr::actors {

class ExtractionRecorder {
 public:
  explicit ExtractionRecorder(CommandActor commands) : commands_(std::move(commands)) {}

  // Blocks until this extraction's outcome is known.
  Result<void> record(RecordExtraction request) const;

 private:
  struct Queued {
    RecordExtraction request;
    base::OneShot<Result<void>>::Sender reply;
  };

  // Sends `queued` in one ask and answers each.
  void send(std::vector<Queued> queued) const;

  CommandActor commands_;
  mutable std::mutex queue_mutex_;  // guards queue_
  mutable std::vector<Queued> queue_;
  mutable std::mutex turn_mutex_;  // held by the one caller whose ask is in flight
};

}  // namespace pelr::actors
