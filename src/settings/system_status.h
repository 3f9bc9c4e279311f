#pragma once

// The system status behind the status screen: how much the local store holds
// and whether the chat job can reach a model. Only reads; never fails as a
// whole: each failure inside is folded into the answer.
//
//   {"storage":{"readable":true,"matters":n,"documents":n,"drafts":n,
//               "tables":n,"workflows":n,"events":n[,"error":text]},
//    "ai":{"tier":"desktopByok"[,"provider":id][,"model":id],
//          "keyPresent":b,"ready":b,"simulated":false},
//    "version":"0.1.0"}
//
// Thread-safe; several may run at once. Blocks on the read-model pool, the
// event store, the settings actor and the credential store.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/sqlite/pool.h"
#include "domain/settings/settings_values.h"
#include "host/app_state.h"

namespace pelr::settings {

// The application's version, as the application manifest declares it.
std::string_view application_version();

struct StorageStatus {
  bool readable = true;
  std::uint32_t matters = 0;
  std::uint32_t documents = 0;
  std::uint32_t drafts = 0;
  std::uint32_t tables = 0;
  std::uint32_t workflows = 0;
  std::uint32_t events = 0;
  std::optional<std::string> error;
};

// The five counts (readmodel/row_counts.h) in the order matters, documents,
// drafts, tabular_tables, workflows; the first that fails stops them and gives readable false,
// every count 0 and its text. Then the events: the sum over every stream head of its last version
// plus one (saturating at 4,294,967,295); a listing that fails gives 0, silently.
StorageStatus storage_status(const host::AppState& state);

struct AiStatus {
  domain::settings::ModelTier tier = domain::settings::ModelTier::kDesktopByok;
  std::optional<std::string> provider;
  std::optional<std::string> model;
  bool key_present = false;
  bool ready = false;
};

// The chat job's routing, whether its provider has a key (stored or from the
// environment) and the tier; an unreadable settings actor stands for the
// default settings, an unknown provider or a failed lookup for no key.
// Ready: a key and the tier desktopByok; the model plays no part.
AiStatus ai_status(const host::AppState& state);

std::string system_status_json(const StorageStatus& storage, const AiStatus& ai);

}  // namespace pelr::settings
