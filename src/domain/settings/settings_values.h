#pragma once

// The value enums of the deployment settings, with the parsers that stored
// settings events and the settings IPC arguments share.
//
//   ModelTier   written "desktopByok", "serverManagedSingle", "serverManagedTeam";
//               also read from the older names "byok", "online", "hosted",
//               which are never written
//   ModelRole   "conversation", "extraction", "drafting", "reading", "analysis", "review"
//   CorpusMode  "pellarionCorpus", "bringYourOwn", "none"
//
// Names are compared byte for byte: no trimming, no case folding. An unknown
// text fails with "unknown variant `{}`, expected one of ..." listing every
// accepted name in order (for ModelTier: `byok`, `desktopByok`, `online`,
// `serverManagedSingle`, `hosted`, `serverManagedTeam`).

#include <cstdint>
#include <string_view>

#include "base/json/enum.h"
#include "base/result.h"

namespace pelr::domain::settings {

enum class ModelTier : std::uint8_t { kDesktopByok, kServerManagedSingle, kServerManagedTeam };

enum class ModelRole : std::uint8_t {
  kConversation,
  kExtraction,
  kDrafting,
  kReading,
  kAnalysis,
  kReview
};

enum class CorpusMode : std::uint8_t { kPellarionCorpus, kBringYourOwn, kNone };

Result<ModelTier> parse_model_tier(std::string_view text);
Result<ModelRole> parse_model_role(std::string_view text);
Result<CorpusMode> parse_corpus_mode(std::string_view text);

}  // namespace pelr::domain::settings

template <>
struct pelr::json::Codec<pelr::domain::settings::ModelTier> {
  static const Enum<pelr::domain::settings::ModelTier>& shape();
};

template <>
struct pelr::json::Codec<pelr::domain::settings::ModelRole> {
  static const Enum<pelr::domain::settings::ModelRole>& shape();
};

template <>
struct pelr::json::Codec<pelr::domain::settings::CorpusMode> {
  static const Enum<pelr::domain::settings::CorpusMode>& shape();
};
