#pragma once

// `SettingsEvent`: every change to the deployment settings, all in the one
// stream kSettingsStreamId ("settings-deployment") with the aggregate kind
// "settings", one event per append. The events carry no ids and no times: the
// time of a change is the stored event's creation time.
//
// Stored JSON, "type" first, fields in declared order:
//   {"type":"modelTierChanged","tier":"desktopByok"}
//   {"type":"providerSelectionChanged","selection":{"provider":...,"model":...}}
//   {"type":"roleSelectionChanged","role":"review","selection":{...}}   or "selection":null
//   {"type":"corpusModeChanged","mode":"none"}
// The selection of `RoleSelectionChanged` is optional (always written, null
// when none; missing or null reads as none); that of
// `ProviderSelectionChanged` is required and refuses null.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/json/tagged.h"
#include "domain/event_codec.h"
#include "domain/settings/provider_selection.h"
#include "domain/settings/settings_values.h"

namespace pelr::domain::settings {

struct ModelTierChanged {
  ModelTier tier = ModelTier::kDesktopByok;

  friend bool operator==(const ModelTierChanged&, const ModelTierChanged&) = default;
};

struct ProviderSelectionChanged {
  ProviderSelection selection;

  friend bool operator==(const ProviderSelectionChanged&,
                         const ProviderSelectionChanged&) = default;
};

// The job `role` got its own `selection`, or lost it when none.
struct RoleSelectionChanged {
  ModelRole role = ModelRole::kConversation;
  std::optional<ProviderSelection> selection;

  friend bool operator==(const RoleSelectionChanged&, const RoleSelectionChanged&) = default;
};

struct CorpusModeChanged {
  CorpusMode mode = CorpusMode::kNone;

  friend bool operator==(const CorpusModeChanged&, const CorpusModeChanged&) = default;
};

using SettingsEvent = std::variant<ModelTierChanged, ProviderSelectionChanged, RoleSelectionChanged,
                                   CorpusModeChanged>;

// The tagged JSON shape the store reads and writes (see above).
const json::TaggedEnum<SettingsEvent>& event_shape(const SettingsEvent*);

using SettingsEventCodec = JsonEventCodec<SettingsEvent, "settings">;

}  // namespace pelr::domain::settings
