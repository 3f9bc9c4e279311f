// Creating, trusting, editing, closing and reopening a matter: the aggregate
// shape on "matter-" + id with the matter decision and the `matters` row.

#include <utility>

#include "actors/command_handlers.h"
#include "actors/command_patterns.h"
#include "actors/matter_number.h"
#include "domain/matters/matter_aggregate.h"
#include "domain/stream_ids.h"
#include "readmodel/matter_document_rows.h"
#include "readmodel/matter_queries.h"

namespace pelr::actors {

namespace matters = domain::matters;

namespace {

// The aggregate shape for `command`, logging a failed row update with `message`.
Result<void> run_matter_command(const CommandActorState& state, const Uuid& matter_id,
                                const matters::MatterCommand& command, std::string_view message) {
  // The events that were stored are dropped on success; callers learn only whether the command
  // went through.
  auto stored = run_aggregate_pattern<matters::MatterAggregate>(
      state, domain::matter_stream_id(matter_id),
      [&](const matters::MatterAggregate& matter) {
        return matters::decide_matter_command(matter, command);
      },
      [&](readmodel::RowWriter& rows, const auto& event) {
        return readmodel::apply_matter_event(rows, matter_id, event);
      },
      {message, "matter_id", matter_id});
  if (!stored) return std::unexpected(std::move(stored.error()));
  return {};
}

}  // namespace

Result<void> execute_matter_command(const CommandActorState& state, const Uuid& matter_id,
                                    const matters::MatterCommand& command) {
  // Creating a matter and trusting a directory bypass this function and pass kProjectionFailed, so
  // their failed row updates are logged with a different message.
  return run_matter_command(state, matter_id, command, kMatterProjectionFailed);
}

Result<Uuid> handle(const CommandActorState& state, CreateMatter request) {
  Uuid matter_id = Uuid::new_v4();
  // One reading serves both the year in the number and the opening time. With two readings, a
  // matter created at the turn of the year could be numbered for one year and opened in another.
  UtcTime now = state.now();
  const std::int64_t year = now.civil().year;
  // Read before anything is appended, so a failure here ends the request with no matter created.
  Result<std::vector<std::string>> numbers =
      readmodel::list_matter_numbers_with_prefix(state.pool, matter_number_prefix(year));
  if (!numbers) return std::unexpected(std::move(numbers.error()));
  // The number is settled here and becomes part of the command. With rows MAT-2025-006 and
  // MAT-2025-009 the new matter gets MAT-2025-010; the gap is not filled.
  matters::CreateMatter create{.id = matter_id,
                               .matter_number = next_matter_number(*numbers, year),
                               .title = std::move(request.title),
                               .client = std::move(request.client),
                               .governing_law = request.governing_law,
                               .jurisdictions = std::move(request.jurisdictions),
                               .opened_on = now};
  Result<void> created = run_matter_command(state, matter_id, create, kProjectionFailed);
  if (!created) return std::unexpected(std::move(created.error()));
  // Only the id goes back; a caller that wants the assigned number has to look the matter up.
  return matter_id;
}

Result<void> handle(const CommandActorState& state, TrustDirectory request) {
  return run_matter_command(
      state, request.matter_id,
      matters::TrustDirectory{.path = std::move(request.path), .trusted_at = state.now()},
      kProjectionFailed);
}

Result<void> handle(const CommandActorState& state, EditMatter request) {
  // Like the handlers around it, this one does not look at the matter first. Whether the edit is
  // allowed is left to decide_matter_command, and a refusal comes back as the error.
  return execute_matter_command(state, request.matter_id,
                                matters::EditMatterDetails{
                                    .title = std::move(request.title),
                                    .client = std::move(request.client),
                                    .governing_law = request.governing_law,
                                    .jurisdictions = std::move(request.jurisdictions),
                                    .edited_at = state.now(),
                                });
}

Result<void> handle(const CommandActorState& state, CloseMatter request) {
  // The time is taken when the request is handled, not when it was sent, and reaches the decision
  // as part of the command.
  return execute_matter_command(state, request.matter_id,
                                matters::CloseMatter{.closed_at = state.now()});
}

Result<void> handle(const CommandActorState& state, ReopenMatter request) {
  return execute_matter_command(state, request.matter_id,
                                matters::ReopenMatter{.reopened_at = state.now()});
}

}  // namespace pelr::actors
