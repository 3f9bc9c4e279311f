#pragma once

// The activity list: one entry per stored event of every matter, document,
// draft and chat stream, newest first, at most 200. Read straight from the
// event store (there is no activity table); changes nothing. Events of
// tables, workflows, chat scopes and the settings never appear.
//
// Thread-safe. Every call lists and decodes every event of those streams
// before it sorts and cuts: the cap bounds the answer, not the work.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/utc_time.h"
#include "base/uuid.h"
#include "store/sql_event_store.h"

namespace pelr::settings {

inline constexpr std::size_t kActivityLimit = 200;

struct ActivityEntry {
  Uuid id;                             // the stored event's own id
  std::optional<Uuid> matter_id;       // the matter the event belongs to, where known
  std::string kind;                    // "matterCreated", "documentRead", "chatTurn", ...
  std::optional<std::string> subject;  // the title or path the event names, as recorded
  UtcTime at;                          // when the store accepted the event
};

// The UUID written after `prefix` in `stream_id`; nothing when the id does not
// start with the prefix or the rest is not a UUID.
std::optional<Uuid> uuid_from_stream_id(std::string_view stream_id, std::string_view prefix);

// Gathers the four prefixes in the order "matter-", "document-", "draft-",
// "chat-" (each stream in listing order, each event in version order), then
// sorts stably by time, newest first, and keeps the first 200: entries of one
// instant keep that gathering order. A listing or a stream that cannot be
// read is left out, silently.
std::vector<ActivityEntry> list_activity(const store::SqlEventStore& store);

// [{"id","matterId"?,"kind","subject"?,"at"}], absent members left out, the
// time as RFC 3339 in UTC.
std::string activity_json(const std::vector<ActivityEntry>& entries);

}  // namespace pelr::settings
