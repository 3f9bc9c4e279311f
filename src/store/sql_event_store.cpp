/*
 * Holds what the store's operations share: a connection pool, the SQL dialect, the clock and two
 * broadcast senders. An operation borrows a connection, builds its SQL through statement() and,
 * once its append has committed, hands the result to publish(). New receivers come from the same
 * senders that publish() sends on.
 */
#include "store/sql_event_store.h"

#include <utility>

#include "store/errors.h"

namespace pelr::store {

namespace {

// A sender whose first receiver is dropped at once: nothing listens until
// someone subscribes.
template <class T>
typename base::Broadcast<T>::Sender sender_only(std::size_t capacity) {
  return base::Broadcast<T>::open(capacity).first;
}

}  // namespace

SqlEventStore::SqlEventStore(std::string name, SqlDialect dialect, std::unique_ptr<SqlPool> pool,
                             std::size_t broadcast_capacity, base::Clock& clock)
    : name_(std::move(name)),
      dialect_(dialect),
      pool_(std::move(pool)),
      clock_(&clock),
      batches_(sender_only<CommittedBatch>(broadcast_capacity)),
      rows_(sender_only<CommittedRows>(broadcast_capacity)) {}

base::Broadcast<CommittedBatch>::Receiver SqlEventStore::subscribe_committed_batches() const {
  return batches_.subscribe();
}

base::Broadcast<CommittedRows>::Receiver SqlEventStore::subscribe_committed_rows() const {
  return rows_.subscribe();
}

Result<std::unique_ptr<SqlConnection>> SqlEventStore::connection() const {
  Result<std::unique_ptr<SqlConnection>> connection = pool_->acquire();
  if (!connection) return fail(database_error(connection.error()));
  return connection;
}

std::string SqlEventStore::statement(std::string_view text) const {
  std::string named;
  // Only the first "{}" is replaced: with the name shop, "{}_events" becomes "shop_events". A text
  // without one keeps its wording up to the placeholder rewrite.
  std::size_t at = text.find("{}");
  if (at == std::string_view::npos) {
    named = text;
  } else {
    named.append(text.substr(0, at)).append(name_).append(text.substr(at + 2));
  }
  return rewrite_placeholders(dialect_, named);
}

UtcTime SqlEventStore::now() const {
  return UtcTime::from_system(clock_->system_now());
}

// The caller must have committed first: an item, once sent, is not withdrawn by a later rollback.
void SqlEventStore::publish(CommittedBatch batch, CommittedRows rows) const {
  // No subscriber is no failure: the item is simply dropped.
  (void)batches_.send(std::move(batch));
  (void)rows_.send(std::move(rows));
}

}  // namespace pelr::store
