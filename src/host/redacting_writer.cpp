/*
 * Puts redact_log_text between the log's lines and the daily file; errors of the file pass through
 * unchanged.
 */
#include "host/redacting_writer.h"

#include "host/log_redaction.h"

namespace pelr::host {

Result<std::size_t> RedactingWriter::write(std::string_view bytes) {
  if (auto written = file_.write_all(redact_log_text(bytes)); !written) {
    return std::unexpected(std::move(written.error()));
  }
  // Counts input bytes, so a shorter redacted text does not look like a partial write.
  return bytes.size();
}

Result<void> RedactingWriter::write_all(std::string_view bytes) {
  if (bytes.empty()) return {};
  auto written = write(bytes);
  if (!written) return std::unexpected(std::move(written.error()));
  return {};
}

}  // namespace pelr::host
