// Settings events, their value enums (older tier names included) and the
// settings fold.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/event_test_support.h"
#include "domain/settings/deployment_settings.h"
#include "domain/settings/settings_event.h"
#include "domain/settings/settings_values.h"
#include "domain/stream_ids.h"

namespace pelr::domain::settings {
namespace {

using testing::error_of;

using Codec = SettingsEventCodec;

// Pins the JSON form of the settings events and the way those events build up a DeploymentSettings
// value. Most codec tests are tables: a row pairs an event or an input with the exact text or
// error expected, and a loop runs the rows. Texts that should be accepted go to expect_golden or
// expect_rewritten, refused ones to Codec::read and error_of. One test reads a tier straight from
// parsed JSON to compare two dialects. The fold tests use no JSON: they pass events to
// apply_settings_event and feed the settings it returns into the next call.
const std::string kTiers =
    "one of `byok`, `desktopByok`, `online`, `serverManagedSingle`, `hosted`, "
    "`serverManagedTeam`";
// Tail of the unknown-tag message. The order is part of the compared text, so a new event type
// must be added at the place where the codec lists it.
const std::string kTags =
    "one of `modelTierChanged`, `providerSelectionChanged`, `roleSelectionChanged`, "
    "`corpusModeChanged`";

const ProviderSelection kClaude{"anthropic", "claude-sonnet"};

// The expected texts put the tag first, then the fields, with no spaces. Two rows mark the edges
// of a selection: an empty model is still written as "", and a role event without a selection
// writes null instead of dropping the key.
TEST(SettingsEvents, EveryVariantHasItsGoldenText) {
  struct Case {
    SettingsEvent event;
    std::string text;
  };
  for (const Case& c : std::vector<Case>{
           {ModelTierChanged{ModelTier::kServerManagedTeam},
            R"({"type":"modelTierChanged","tier":"serverManagedTeam"})"},
           {ProviderSelectionChanged{kClaude},
            R"({"type":"providerSelectionChanged",)"
            R"("selection":{"provider":"anthropic","model":"claude-sonnet"}})"},
           {ProviderSelectionChanged{{"openai", ""}},
            R"({"type":"providerSelectionChanged","selection":{"provider":"openai","model":""}})"},
           {RoleSelectionChanged{ModelRole::kReview, kClaude},
            R"({"type":"roleSelectionChanged","role":"review",)"
            R"("selection":{"provider":"anthropic","model":"claude-sonnet"}})"},
           {RoleSelectionChanged{ModelRole::kDrafting, std::nullopt},
            R"({"type":"roleSelectionChanged","role":"drafting","selection":null})"},
           {CorpusModeChanged{CorpusMode::kBringYourOwn},
            R"({"type":"corpusModeChanged","mode":"bringYourOwn"})"},
       }) {
    testing::expect_golden<Codec>(c.event, c.text);
  }
  EXPECT_EQ(Codec::kName, "settings");
  EXPECT_EQ(kSettingsStreamId, "settings-deployment");
}

// Index i is cast to the enum and must be written under the name at position i, so these lists
// have to follow the enumerators' numeric order from 0 without gaps. For example, tier 1 must come
// out as serverManagedSingle. An enumerator added at the end is not covered until its name is
// appended here.
TEST(SettingsEvents, EveryValueRoundTripsUnderItsOneWrittenName) {
  const std::vector<std::string> tiers = {"desktopByok", "serverManagedSingle",
                                          "serverManagedTeam"};
  for (std::size_t i = 0; i < tiers.size(); ++i) {
    testing::expect_golden<Codec>(ModelTierChanged{static_cast<ModelTier>(i)},
                                  R"({"type":"modelTierChanged","tier":")" + tiers[i] + R"("})");
  }
  const std::vector<std::string> roles = {"conversation", "extraction", "drafting",
                                          "reading",      "analysis",   "review"};
  for (std::size_t i = 0; i < roles.size(); ++i) {
    testing::expect_golden<Codec>(
        RoleSelectionChanged{static_cast<ModelRole>(i), std::nullopt},
        R"({"type":"roleSelectionChanged","role":")" + roles[i] + R"(","selection":null})");
  }
  const std::vector<std::string> modes = {"pellarionCorpus", "bringYourOwn", "none"};
  for (std::size_t i = 0; i < modes.size(); ++i) {
    testing::expect_golden<Codec>(CorpusModeChanged{static_cast<CorpusMode>(i)},
                                  R"({"type":"corpusModeChanged","mode":")" + modes[i] + R"("})");
  }
}

// Texts that hold an older name stay readable while output uses one name per tier. Dropping one of
// these names from the parser would turn such a text into an unknown variant error.
TEST(SettingsEvents, OlderTierNamesReadAndAreWrittenAnew) {
  struct Case {
    std::string older;
    std::string written;
  };
  for (const Case& c : std::vector<Case>{{"byok", "desktopByok"},
                                         {"online", "serverManagedSingle"},
                                         {"hosted", "serverManagedTeam"}}) {
    testing::expect_rewritten<Codec>(
        R"({"type":"modelTierChanged","tier":")" + c.older + R"("})",
        R"({"type":"modelTierChanged","tier":")" + c.written + R"("})");
  }
  // A tier may also come as an object whose single key is the name and whose value is null. Older
  // names have to work in that form too.
  testing::expect_rewritten<Codec>(R"({"type":"modelTierChanged","tier":{"online":null}})",
                                   R"({"type":"modelTierChanged","tier":"serverManagedSingle"})");
}

// The parsers neither trim, fold case nor give empty input a default. The message quotes the input
// unchanged between backticks, so " byok" keeps its leading space and the empty string leaves two
// backticks side by side.
TEST(SettingsEvents, ValueParsersAreExact) {
  struct Case {
    Result<int> result;
    std::string error;
  };
  // Brings results of three enum types to Result<int> so that they fit one table. The error is
  // rewrapped because the Result types differ; a success becomes the enumerator's number.
  auto as_int = [](auto r) -> Result<int> {
    if (!r) return std::unexpected(r.error());
    return static_cast<int>(*r);
  };
  for (const Case& c : std::vector<Case>{
           {as_int(parse_model_tier("Byok")), "unknown variant `Byok`, expected " + kTiers},
           {as_int(parse_model_tier(" byok")), "unknown variant ` byok`, expected " + kTiers},
           {as_int(parse_model_tier("desktopbyok")),
            "unknown variant `desktopbyok`, expected " + kTiers},
           {as_int(parse_model_tier("")), "unknown variant ``, expected " + kTiers},
           {as_int(parse_model_role("Review")),
            "unknown variant `Review`, expected one of `conversation`, `extraction`, `drafting`, "
            "`reading`, `analysis`, `review`"},
           {as_int(parse_corpus_mode("None")),
            "unknown variant `None`, expected one of `pellarionCorpus`, `bringYourOwn`, `none`"},
       }) {
    EXPECT_EQ(error_of(c.result), c.error);
  }
  EXPECT_EQ(*parse_model_tier("byok"), ModelTier::kDesktopByok);
  EXPECT_EQ(*parse_model_tier("serverManagedTeam"), ModelTier::kServerManagedTeam);
  EXPECT_EQ(*parse_model_role("analysis"), ModelRole::kAnalysis);
  EXPECT_EQ(*parse_corpus_mode("pellarionCorpus"), CorpusMode::kPellarionCorpus);
}

// Errors about the tag or the outer shape end in a position, while errors in the event's fields
// carry none. The column is that of the last character read: in the ModelTierChanged row, the
// tag's closing quote is character 26. Array forms count only the elements after the tag, so
// ["modelTierChanged"] has length 0.
TEST(SettingsEvents, ReadingRules) {
  struct Case {
    std::string text;
    std::string error;
  };
  // Several rows fix which error wins. An empty selection reports provider, not model, and a
  // repeated provider is reported although model is absent too. Too few elements name the struct,
  // too many speak of a sequence. A null selection is refused for providerSelectionChanged but
  // allowed for roleSelectionChanged, whose array form still needs both elements: leaving the
  // selection out there is an error.
  for (const Case& c : std::vector<Case>{
           {R"({"type":"modelTierChanged","tier":0})",
            "invalid type: integer `0`, expected string or map"},
           {R"({"type":"modelTierChanged","tier":{"online":null,"hosted":null}})",
            "invalid value: map, expected map with a single key"},
           {R"({"type":"modelTierChanged","tier":{"online":"x"}})",
            "invalid type: string \"x\", expected unit"},
           {R"({"type":"modelTierChanged"})", "missing field `tier`"},
           {R"({"type":"modelTierChanged","tier":"byok","tier":"byok"})", "duplicate field `tier`"},
           {R"({"type":"roleSelectionChanged","role":"Review","selection":null})",
            "unknown variant `Review`, expected one of `conversation`, `extraction`, `drafting`, "
            "`reading`, `analysis`, `review`"},
           {R"({"type":"roleSelectionChanged","selection":null})", "missing field `role`"},
           {R"({"type":"corpusModeChanged","mode":"None"})",
            "unknown variant `None`, expected one of `pellarionCorpus`, `bringYourOwn`, `none`"},
           {R"({"type":"corpusModeChanged"})", "missing field `mode`"},
           {R"({"type":"providerSelectionChanged","selection":null})",
            "invalid type: null, expected struct ProviderSelection"},
           {R"({"type":"providerSelectionChanged"})", "missing field `selection`"},
           {R"({"type":"providerSelectionChanged","selection":{"provider":"a"}})",
            "missing field `model`"},
           {R"({"type":"providerSelectionChanged","selection":{"model":"m"}})",
            "missing field `provider`"},
           {R"({"type":"providerSelectionChanged","selection":{}})", "missing field `provider`"},
           {R"({"type":"providerSelectionChanged","selection":{"provider":"a","provider":"b"}})",
            "duplicate field `provider`"},
           {R"({"type":"providerSelectionChanged","selection":{"provider":"a","model":3}})",
            "invalid type: integer `3`, expected a string"},
           {R"({"type":"providerSelectionChanged","selection":["a"]})",
            "invalid length 1, expected struct ProviderSelection with 2 elements"},
           {R"({"type":"providerSelectionChanged","selection":["a","m","x"]})",
            "invalid length 3, expected 2 elements in sequence"},
           {R"(["roleSelectionChanged","review"])",
            "invalid length 1, expected struct variant SettingsEvent::RoleSelectionChanged with 2 "
            "elements"},
           {R"(["modelTierChanged"])",
            "invalid length 0, expected struct variant SettingsEvent::ModelTierChanged with 1 "
            "element"},
           {R"(["providerSelectionChanged"])",
            "invalid length 0, expected struct variant SettingsEvent::ProviderSelectionChanged "
            "with 1 element"},
           {R"(["corpusModeChanged"])",
            "invalid length 0, expected struct variant SettingsEvent::CorpusModeChanged with 1 "
            "element"},
           {R"({"type":"ModelTierChanged","tier":"byok"})",
            "unknown variant `ModelTierChanged`, expected " + kTags + " at line 1 column 26"},
           {R"({"tier":"byok"})", "missing field `type` at line 1 column 15"},
           {R"(true)",
            "invalid type: boolean `true`, expected internally tagged enum SettingsEvent at line "
            "1 column 4"},
       }) {
    EXPECT_EQ(error_of(Codec::read(c.text)), c.error) << c.text;
  }
}

TEST(SettingsEvents, AbsentSelectionsAndUnknownKeys) {
  const std::string none = R"({"type":"roleSelectionChanged","role":"review","selection":null})";
  testing::expect_rewritten<Codec>(R"({"type":"roleSelectionChanged","role":"review"})", none);
  testing::expect_rewritten<Codec>(none, none);
  testing::expect_rewritten<Codec>(R"(["roleSelectionChanged","review",null])", none);
  // Unknown keys are skipped at both levels, x in the event and y in the selection, and known keys
  // may come in any order. Writing restores provider before model.
  testing::expect_rewritten<Codec>(
      R"({"x":1,"type":"providerSelectionChanged",)"
      R"("selection":{"model":"","y":[],"provider":"anthropic"}})",
      R"({"type":"providerSelectionChanged","selection":{"provider":"anthropic","model":""}})");
  // Array forms may nest: the inner array gives provider and model by position.
  testing::expect_rewritten<Codec>(R"(["roleSelectionChanged","review",["anthropic","m"]])",
                                   R"({"type":"roleSelectionChanged","role":"review",)"
                                   R"("selection":{"provider":"anthropic","model":"m"}})");
}

// The dialects differ in what may stand as the value under a tier name. Without a dialect argument
// read_value takes an empty object there; with Dialect::kArguments the same text fails and only
// null passes.
TEST(SettingsEvents, ArgumentsTakeOnlyNullInsideAOneKeyObject) {
  auto stored = json::read_value<ModelTier>(*json::parse(R"({"online":{}})"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, ModelTier::kServerManagedSingle);
  EXPECT_EQ(error_of(json::read_value<ModelTier>(*json::parse(R"({"online":{}})"),
                                                 json::Dialect::kArguments)),
            "invalid type: map, expected unit");
  // Shows that the stricter dialect refuses the {} value, not the one-key object form itself.
  EXPECT_TRUE(
      json::read_value<ModelTier>(*json::parse(R"({"online":null})"), json::Dialect::kArguments));
}

TEST(SettingsFold, StartsFromTheDefaultsAndChangesOnlyWhatAnEventNames) {
  const DeploymentSettings defaults;
  EXPECT_EQ(defaults.tier, ModelTier::kDesktopByok);
  EXPECT_FALSE(defaults.general);
  EXPECT_TRUE(defaults.roles.empty());
  EXPECT_EQ(defaults.corpus_mode, CorpusMode::kNone);

  DeploymentSettings s =
      apply_settings_event(defaults, ModelTierChanged{ModelTier::kServerManagedTeam});
  EXPECT_EQ(s.tier, ModelTier::kServerManagedTeam);
  s = apply_settings_event(s, ProviderSelectionChanged{kClaude});
  EXPECT_EQ(s.general, kClaude);
  s = apply_settings_event(s, CorpusModeChanged{CorpusMode::kPellarionCorpus});
  EXPECT_EQ(s.corpus_mode, CorpusMode::kPellarionCorpus);
  // The tier was set two events earlier, so this proves that the provider and corpus events
  // carried it over.
  EXPECT_EQ(s.tier, ModelTier::kServerManagedTeam);
  EXPECT_TRUE(s.roles.empty());
}

// The roles list holds one entry per role, and its order is part of equality. A new selection for
// a listed role therefore has to remove the old entry and append, not overwrite in place.
TEST(SettingsFold, ARoleLastGivenASelectionMovesToTheEnd) {
  const ProviderSelection a{"anthropic", "a"};
  const ProviderSelection b{"openai", "b"};
  const ProviderSelection c{"gemini", "c"};
  DeploymentSettings s;
  for (const SettingsEvent& e : std::vector<SettingsEvent>{
           RoleSelectionChanged{ModelRole::kReview, a},
           RoleSelectionChanged{ModelRole::kDrafting, b},
           RoleSelectionChanged{ModelRole::kReview, c},
       }) {
    s = apply_settings_event(s, e);
  }
  // The list grows to review a, drafting b; the third event drops review a and appends review c,
  // which leaves drafting b, review c. Overwriting in place would give review c first and fail.
  EXPECT_EQ(s.roles,
            (std::vector<RoleSelection>{{ModelRole::kDrafting, b}, {ModelRole::kReview, c}}));
  // An event without a selection removes the role's entry instead of keeping an empty one.
  s = apply_settings_event(s, RoleSelectionChanged{ModelRole::kDrafting, std::nullopt});
  EXPECT_EQ(s.roles, (std::vector<RoleSelection>{{ModelRole::kReview, c}}));
  // Clearing a role without a selection changes nothing else.
  EXPECT_EQ(apply_settings_event(s, RoleSelectionChanged{ModelRole::kAnalysis, std::nullopt}), s);
}

}  // namespace
}  // namespace pelr::domain::settings
