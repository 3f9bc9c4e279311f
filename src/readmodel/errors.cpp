/*
 * Builds this layer's two errors, each pairing a ReadModelError code with its message, so they
 * travel like any other layer's Error.
 */
#include "readmodel/errors.h"

#include <fmt/format.h>

namespace pelr::readmodel {

Error not_a_stream_id(std::string_view kind, std::string_view stream_id) {
  return Error(ReadModelError::kNotAStreamId,
               fmt::format("not a {} stream id: {}", kind, stream_id));
}

Error integer_conversion_error() {
  return Error(ReadModelError::kIntegerConversion,
               "out of range integral type conversion attempted");
}

}  // namespace pelr::readmodel
