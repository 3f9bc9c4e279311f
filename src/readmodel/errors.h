#pragma once

// The failures that the read models add of their own. Everything else that can
// go wrong in a row update, a decoder, a query or the rebuild is passed on as
// the error of the layer that failed, with its message unchanged: the SQL
// layer (base/sqlite), the column readers of the event store (a column that is
// missing, NULL or of another SQL type), the UUID parser, the RFC 3339 reader,
// the JSON reader and the event store's own errors.
//
//   kNotAStreamId        "not a matter stream id: {}" (and "chat", "workflow",
//                        "table", "draft"): a stream listed under a prefix whose
//                        id does not begin with that prefix exactly
//   kIntegerConversion   "out of range integral type conversion attempted": a
//                        file size that does not fit the other signedness
//
// Pure; any thread.

#include <string_view>

#include "base/error.h"

namespace pelr::readmodel {

enum class ReadModelError {
  kNotAStreamId,
  kIntegerConversion,
};

// "not a {kind} stream id: {stream_id}".
Error not_a_stream_id(std::string_view kind, std::string_view stream_id);
Error integer_conversion_error();

}  // namespace pelr::readmodel
