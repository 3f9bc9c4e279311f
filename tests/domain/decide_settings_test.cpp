// The rules of a deployment-settings change: provider ids, equal selections,
// which changes become events, and the JSON the front end receives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/codec.h"
#include "domain/decide_test_support.h"
#include "domain/settings/deployment_settings_json.h"
#include "domain/settings/settings_decisions.h"

namespace pelr::domain::settings {
namespace {

using testing::refusal_of;
using Events = std::vector<SettingsEvent>;

// Checks the settings rules from the smallest to the largest: which provider ids are accepted,
// when two selections are equal, and what decide_settings_change makes of a change. That decision
// gives a refusal, an empty list when the change matches the current settings, or the change
// itself as the single event. The last test pins the JSON text of the settings and reads it back.
// This helper builds the refusal that the id and change tests expect, quoting the provider exactly
// as it was given.
std::string unknown(std::string_view provider) {
  return "unknown provider `" + std::string(provider) +
         "` \u2014 expected one of: anthropic, gemini, openai, fireworks";
}

// Ids must match exactly: a capital letter, a blank at either end or a trailing newline is enough
// for a refusal.
TEST(SettingsRules, ProviderIds) {
  for (std::string_view ok : {"anthropic", "gemini", "openai", "fireworks"}) {
    EXPECT_TRUE(check_provider_id(ok)) << ok;
  }
  for (std::string_view bad :
       {"Anthropic", " anthropic", "anthropic ", "", "mistral", "OPENAI", "gemini\n"}) {
    auto checked = check_provider_id(bad);
    ASSERT_FALSE(checked) << bad;
    EXPECT_EQ(checked.error().message(), unknown(bad));
    EXPECT_TRUE(checked.error().is(SettingsError::kUnknownProvider));
    ASSERT_NE(checked.error().payload<std::string>(), nullptr);
    // The payload keeps the offered text byte for byte, so even the newline of "gemini\n"
    // survives.
    EXPECT_EQ(*checked.error().payload<std::string>(), bad);
  }
  // Written out in full instead of through unknown(), so the helper's own wording is checked once
  // against a literal.
  EXPECT_EQ(refusal_of(check_provider_id("")),
            "unknown provider `` \u2014 expected one of: anthropic, gemini, openai, fireworks");
}

// Two absent selections are equal, and an absent one never equals a present one. When both are
// present, provider and model must both match, without trimming: "gpt " is not "gpt".
TEST(SettingsRules, SameProviderSelection) {
  const std::optional<ProviderSelection> none;
  const std::optional<ProviderSelection> a = ProviderSelection{"openai", "gpt"};
  EXPECT_TRUE(same_provider_selection(none, none));
  EXPECT_FALSE(same_provider_selection(none, a));
  EXPECT_FALSE(same_provider_selection(a, none));
  EXPECT_TRUE(same_provider_selection(a, ProviderSelection{"openai", "gpt"}));
  EXPECT_FALSE(same_provider_selection(a, ProviderSelection{"openai", "gpt "}));
  EXPECT_FALSE(same_provider_selection(a, ProviderSelection{"gemini", "gpt"}));
}

TEST(SettingsRules, WhichChangesBecomeEvents) {
  DeploymentSettings current;
  current.tier = ModelTier::kServerManagedSingle;
  current.general = ProviderSelection{"anthropic", "claude"};
  // Review is left out on purpose of the rows below that need a role without a selection.
  current.roles = {{ModelRole::kExtraction, {"gemini", "flash"}},
                   {ModelRole::kDrafting, {"openai", "gpt"}}};
  current.corpus_mode = CorpusMode::kBringYourOwn;

  struct Case {
    std::string name;
    SettingsEvent change;
    // Says whether the change itself is expected as the one event. It is not read for refused
    // rows, which end after their message is compared.
    bool appended;
    std::string refusal;
  };
  // The same value meets three situations: it equals the entry for extraction, replaces the one
  // for drafting, and is the first for review. Only extraction yields no event.
  const ProviderSelection flash{"gemini", "flash"};
  // Only the provider is validated, so an empty model is accepted as a change. Clearing a role is
  // a change only if the role has an entry.
  const std::vector<Case> cases{
      {"the current tier", ModelTierChanged{ModelTier::kServerManagedSingle}, false, ""},
      {"another tier", ModelTierChanged{ModelTier::kDesktopByok}, true, ""},
      {"the current corpus mode", CorpusModeChanged{CorpusMode::kBringYourOwn}, false, ""},
      {"another corpus mode", CorpusModeChanged{CorpusMode::kNone}, true, ""},
      {"the current selection", ProviderSelectionChanged{{"anthropic", "claude"}}, false, ""},
      {"another model", ProviderSelectionChanged{{"anthropic", "claude-2"}}, true, ""},
      {"an empty model", ProviderSelectionChanged{{"fireworks", ""}}, true, ""},
      {"a capitalised provider", ProviderSelectionChanged{{"Anthropic", "claude"}}, false,
       unknown("Anthropic")},
      {"an unknown provider", ProviderSelectionChanged{{"mistral", "large"}}, false,
       unknown("mistral")},
      {"a role's current selection", RoleSelectionChanged{ModelRole::kExtraction, flash}, false,
       ""},
      {"a role's new model", RoleSelectionChanged{ModelRole::kDrafting, flash}, true, ""},
      {"a role that had none", RoleSelectionChanged{ModelRole::kReview, flash}, true, ""},
      {"clearing a role that has none", RoleSelectionChanged{ModelRole::kReview, std::nullopt},
       false, ""},
      {"clearing a role that has one", RoleSelectionChanged{ModelRole::kDrafting, std::nullopt},
       true, ""},
      {"a role with an unknown provider", RoleSelectionChanged{ModelRole::kReview, {{"x", "y"}}},
       false, unknown("x")},
  };
  for (const auto& c : cases) {
    auto decided = decide_settings_change(current, c.change);
    EXPECT_EQ(refusal_of(decided), c.refusal) << c.name;
    // A refused result holds no events to dereference, so the row stops here. A refusal that was
    // not expected has already failed the comparison above.
    if (!decided) continue;
    EXPECT_EQ(*decided, c.appended ? Events{c.change} : Events{}) << c.name;
  }
}

TEST(SettingsRules, DefaultsAndTheFirstEntryOfARole) {
  // The defaults are the desktopByok tier, no corpus, and no selection, so setting either of the
  // first two to that value yields nothing.
  const DeploymentSettings defaults;
  EXPECT_EQ(decide_settings_change(defaults, ModelTierChanged{ModelTier::kDesktopByok}).value(),
            Events{});
  EXPECT_EQ(decide_settings_change(defaults, CorpusModeChanged{CorpusMode::kNone}).value(),
            Events{});
  // An empty model still makes a selection, and that differs from having none, so the event is
  // expected.
  const SettingsEvent first_selection = ProviderSelectionChanged{{"gemini", ""}};
  EXPECT_EQ(decide_settings_change(defaults, first_selection).value(), Events{first_selection});

  // A stored list can hold a role twice only if written by hand; the change
  // is compared with the role's first entry.
  DeploymentSettings twice;
  // The first entry decides. Changing review to "a" matches it and yields nothing, while changing
  // to "b" yields one event although the second entry already says "b".
  twice.roles = {{ModelRole::kReview, {"openai", "a"}}, {ModelRole::kReview, {"openai", "b"}}};
  EXPECT_EQ(
      decide_settings_change(twice, RoleSelectionChanged{ModelRole::kReview, {{"openai", "a"}}})
          .value(),
      Events{});
  EXPECT_EQ(
      decide_settings_change(twice, RoleSelectionChanged{ModelRole::kReview, {{"openai", "b"}}})
          ->size(),
      1u);
}

TEST(SettingsJson, TheFrontEndForm) {
  // The comparison is on text, so key order and the lack of spaces are fixed too. A missing
  // selection is written as null and an empty role list as [], and neither key is left out.
  EXPECT_EQ(json::write(DeploymentSettings{}),
            R"({"modelTier":"desktopByok","providerSelection":null,"roleSelections":[],)"
            R"("corpusMode":"none"})");

  DeploymentSettings s;
  s.tier = ModelTier::kServerManagedTeam;
  s.general = ProviderSelection{"openai", ""};
  // "x" is not an accepted provider id, yet it is written and read back: the JSON form does not
  // apply the rule that decide_settings_change enforces.
  s.roles = {{ModelRole::kReview, {"gemini", "flash"}}, {ModelRole::kConversation, {"x", "y"}}};
  s.corpus_mode = CorpusMode::kPellarionCorpus;
  const std::string text =
      R"({"modelTier":"serverManagedTeam","providerSelection":{"provider":"openai","model":""},)"
      R"("roleSelections":[{"role":"review","selection":{"provider":"gemini","model":"flash"}},)"
      R"({"role":"conversation","selection":{"provider":"x","model":"y"}}],)"
      R"("corpusMode":"pellarionCorpus"})";
  EXPECT_EQ(json::write(s), text);
  // Reading the expected text must restore an equal value, including the order of the roles and
  // the empty model, which must not turn into a missing selection.
  auto read = json::read_text<DeploymentSettings>(text);
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(*read, s);
}

}  // namespace
}  // namespace pelr::domain::settings
