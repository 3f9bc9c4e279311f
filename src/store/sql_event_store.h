#pragma once

// `SqlEventStore`: the event store on a SQL database, one object shared by
// every task for the life of the process. It holds the validated store name
// (the prefix of both table names), the connection pool of its database
// (SQLite or PostgreSQL, sql_pool.h), the SQL dialect and
// the sending sides of the two channels on which committed appends are
// published; it holds no lock of its own.
//
// The operations live beside it, one file each, generic over the event codec
// where they carry events:
//
//   open_event_store     open.h       validate the name, open the pool, create the schema
//   append_to_stream     append.h     add a batch to a stream under the expected version
//   read_stream          read.h       the events of a stream in a version range
//   read_whole_streams   read.h       many streams whole, several by one statement
//   read_streams         list.h       stream heads that pass a filter
//   rehydrate_aggregate  rehydrate.h  an aggregate's state and the version to append at
//
// After each committed append the store publishes, on two broadcast channels
// of the capacity given at opening (rounded up to a power of two), first a
// CommittedBatch, then the batch's rows in stored text form. Sending never
// waits and never fails an operation; without subscribers the items are
// dropped, and a subscriber that falls behind by more than the capacity loses
// the oldest.
//
// Thread-safe: every member may be called from any thread at once; each
// operation borrows its own pooled connection.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/concurrency/broadcast.h"
#include "base/result.h"
#include "base/utc_time.h"
#include "store/dialect.h"
#include "store/records.h"
#include "store/sql_connection.h"

namespace pelr::store {

using CommittedRows = std::shared_ptr<const std::vector<EventRow>>;

class SqlEventStore {
 public:
  // Use open_event_store, which checks the name and creates the schema first.
  SqlEventStore(std::string name, SqlDialect dialect, std::unique_ptr<SqlPool> pool,
                std::size_t broadcast_capacity, base::Clock& clock);

  const std::string& name() const { return name_; }
  SqlDialect dialect() const { return dialect_; }

  // New receivers of the two channels; they see what is published from now on.
  base::Broadcast<CommittedBatch>::Receiver subscribe_committed_batches() const;
  base::Broadcast<CommittedRows>::Receiver subscribe_committed_rows() const;

  // For the operations: a connection for the caller's exclusive use (a kDatabase
  // error when none becomes free in time) ...
  Result<std::unique_ptr<SqlConnection>> connection() const;
  // ... the statement `text` with the store name in place of "{}" and the
  // placeholders of the store's dialect ...
  std::string statement(std::string_view text) const;
  // ... the current time on the store's clock ...
  UtcTime now() const;
  // ... and the publication of one committed append, the notice first.
  void publish(CommittedBatch batch, CommittedRows rows) const;

 private:
  std::string name_;
  SqlDialect dialect_;
  std::unique_ptr<SqlPool> pool_;
  base::Clock* clock_;
  // Mutable because sending changes only the channel, which is thread-safe.
  mutable base::Broadcast<CommittedBatch>::Sender batches_;
  mutable base::Broadcast<CommittedRows>::Sender rows_;
};

}  // namespace pelr::store
