/*
 * Logs read-row updates that failed after their append, and works out the expected version for
 * appending ready events from the stream's head alone, without loading its events.
 */
#include "actors/command_patterns.h"

#include "base/log.h"
#include "store/list.h"

namespace pelr::actors {

void log_projection_failure(const ProjectionLog& log, const Error& error) {
  base::log_error(kCommandLogTarget, log.message,
                  {{log.id_field, log.id.to_string()}, {"error", error.message()}});
}

Result<store::ExpectedVersion> expected_version_from_head(const store::SqlEventStore& store,
                                                          std::string_view stream_id,
                                                          HeadStream kind) {
  Result<std::vector<store::StreamInfo>> heads =
      store::read_streams(store, store::StreamsReadFilter::id(std::string(stream_id)));
  if (!heads) return std::unexpected(std::move(heads.error()));
  for (const store::StreamInfo& head : *heads) {
    // Tested before the addition, because no version follows the last one. A head at version 4
    // gives exact(5), and an empty listing falls through to no_stream().
    if (head.last_version == store::kMaxVersion) {
      return std::unexpected(stream_overflow_error(kind, stream_id));
    }
    return store::ExpectedVersion::exact(head.last_version + 1);
  }
  return store::ExpectedVersion::no_stream();
}

}  // namespace pelr::actors
