#pragma once

// Several document changes of one command actor request, written together:
// each is decided as the aggregate shape decides it alone (rehydrate, decide),
// one after another, and then every decided event goes into one append to
// all the streams (one transaction, one durable commit) and every row update
// into one read-model transaction. A document changed twice is decided the
// second time on the state its first change left. For the command actor's
// thread only.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "actors/command_actor.h"
#include "base/result.h"
#include "base/uuid.h"
#include "domain/documents/document_aggregate.h"
#include "domain/documents/document_decisions.h"
#include "store/records.h"

namespace pelr::actors {

class DocumentBatch {
 public:
  explicit DocumentBatch(const CommandActorState& state) : state_(state) {}

  // Decides `command` on the document as the batch has left it and keeps the
  // events for write(). Fails with the rehydration's error or the decision's
  // refusal; nothing is kept then.
  Result<void> decide(const Uuid& document_id, const domain::documents::DocumentCommand& command);

  // Appends every kept event in one write, then applies them to the
  // `documents` rows in one transaction; a row update that fails is logged
  // as the aggregate shape logs it and does not fail the write. Fails with the
  // append's error, and then nothing of the batch is stored.
  Result<void> write();

 private:
  struct Stream {
    Uuid document_id;
    domain::documents::DocumentAggregate state;
    store::ExpectedVersion expected;
    std::vector<domain::documents::DocumentEvent> events;
  };

  const CommandActorState& state_;
  std::vector<Stream> streams_;
  std::map<Uuid, std::size_t> index_;  // document id -> its place in streams_
};

}  // namespace pelr::actors
