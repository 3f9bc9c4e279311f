/*
 * Takes the launch from an identifier to a started application. Each step needs the one before it:
 * the folder gives logging its place, leftovers are cleared before start_up can open or write
 * anything, and both database URLs derive from the folder.
 */
#include "host/setup.h"

#include <chrono>

#include "base/log.h"
#include "host/data_folder.h"
#include "host/logging.h"
#include "host/scratch_folder.h"

namespace pelr::host {

std::expected<Started, std::string> set_up_application(std::string_view identifier,
                                                       StartupProgress* progress,
                                                       base::Clock& clock) {
  auto data_dir = resolve_data_dir(identifier);
  if (data_dir) init_logging(*data_dir);
  // With no folder, `created` is a plain success; the message below therefore looks at data_dir
  // first.
  Result<void> created = data_dir ? create_data_dir(*data_dir) : Result<void>();
  if (!data_dir || !created) {
    std::string message = "failed to resolve database path: " +
                          (data_dir ? created.error() : data_dir.error()).message();
    log_startup_failure(message);
    if (progress) progress->abandon();
    return std::unexpected(std::move(message));
  }
  clear_scratch(*data_dir);
  const std::string read_model_url = sqlite_url(*data_dir / kReadModelFileName);
  auto started = start_up(StartupConfig{
      .event_store_url = derive_event_store_url(read_model_url),
      .read_model_url = read_model_url,
      .data_dir = *data_dir,
      .key_service = std::string(identifier),
      .clock = &clock,
      .progress = progress,
  });
  // No abandon() here: start_up has already called it on failure.
  if (!started) log_startup_failure(started.error());
  return started;
}

void log_startup_failure(std::string_view message) {
  base::log_error(kStartupLogTarget, "Pellarion failed to start", {{"error", message}});
  // File lines are written by another thread, so without this wait the process could end before
  // the line is stored.
  flush_logging(std::chrono::seconds(1));
}

}  // namespace pelr::host
