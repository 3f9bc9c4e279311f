/*
 * Holds one name table per settings enum and the parsers that look texts up in it. The parsers and
 * the JSON codec use the same shape() tables, so a name accepted in an argument is also accepted
 * in a stored event.
 */
#include "domain/settings/settings_values.h"

namespace pelr::domain::settings {

Result<ModelTier> parse_model_tier(std::string_view text) {
  return json::Codec<ModelTier>::shape().parse(text);
}

Result<ModelRole> parse_model_role(std::string_view text) {
  return json::Codec<ModelRole>::shape().parse(text);
}

Result<CorpusMode> parse_corpus_mode(std::string_view text) {
  return json::Codec<CorpusMode>::shape().parse(text);
}

}  // namespace pelr::domain::settings

namespace pelr::json {

using namespace pelr::domain::settings;

// Two names may share one value: "byok" and "desktopByok" both parse to kDesktopByok. The rows
// marked false are for reading only, so that value is written back as "desktopByok".
const Enum<ModelTier>& Codec<ModelTier>::shape() {
  // Each older name stands before the name that replaced it, as the error
  // lists them.
  static const Enum<ModelTier> e{
      {"byok", ModelTier::kDesktopByok, false},
      {"desktopByok", ModelTier::kDesktopByok},
      {"online", ModelTier::kServerManagedSingle, false},
      {"serverManagedSingle", ModelTier::kServerManagedSingle},
      {"hosted", ModelTier::kServerManagedTeam, false},
      {"serverManagedTeam", ModelTier::kServerManagedTeam},
  };
  return e;
}

// An enumerator without a row here has no text that parses to it, so a new role needs its row as
// well.
const Enum<ModelRole>& Codec<ModelRole>::shape() {
  static const Enum<ModelRole> e{
      {"conversation", ModelRole::kConversation}, {"extraction", ModelRole::kExtraction},
      {"drafting", ModelRole::kDrafting},         {"reading", ModelRole::kReading},
      {"analysis", ModelRole::kAnalysis},         {"review", ModelRole::kReview},
  };
  return e;
}

const Enum<CorpusMode>& Codec<CorpusMode>::shape() {
  static const Enum<CorpusMode> e{{"pellarionCorpus", CorpusMode::kPellarionCorpus},
                                  {"bringYourOwn", CorpusMode::kBringYourOwn},
                                  {"none", CorpusMode::kNone}};
  return e;
}

}  // namespace pelr::json
