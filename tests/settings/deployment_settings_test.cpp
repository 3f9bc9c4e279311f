// The deployment settings commands, called by name as the page calls them,
// against a running application: what they answer, what they store, and
// that a restart reads the same settings back.

#include <gtest/gtest.h>

#include "actors/log_capture.h"
#include "settings_fixture.h"

namespace pelr::settings {
namespace {

using testing::SettingsApp;

using DeploymentSettingsCommands = SettingsApp;

// Compared as exact text, so the order of members counts. There is no providerSelection member
// until a provider has been chosen.
const std::string kDefaults =
    R"({"modelTier":"desktopByok","roleSelections":[],"corpusMode":"none"})";

// Reading the settings of a fresh store must not write the defaults into it, hence the count of
// zero events.
TEST_F(DeploymentSettingsCommands, FreshStoreAnswersTheDefaults) {
  EXPECT_EQ(ok("get_deployment_settings", "{}"), kDefaults);
  EXPECT_EQ(settings_events(), 0u);
}

// The steps run on one store and build on each other, so their order matters. A step whose count
// equals the one before it changed nothing and must have stored nothing.
TEST_F(DeploymentSettingsCommands, EachSetterStoresOneEventAndNoChangeStoresNone) {
  struct Step {
    const char* command;
    std::string args;
    // The running total of settings events after this step, not the number this step adds.
    std::size_t events_after;
  };
  // Some steps hold a less obvious rule. The unknown member "x" in a selection is ignored, and the
  // array form ["openai",""] reads as the same selection, so the count stays at 3. Changing
  // extraction from g-1 to g-2 stores a sixth event and sending g-2 again stores none. Leaving the
  // selection out and sending null both mean removal: review has no entry, so the count stays at
  // 6, while drafting is set at 7 and removed at 8.
  for (const Step& step : std::vector<Step>{
           {"set_model_tier", R"({"tier":"byok"})", 0},  // already desktopByok
           {"set_model_tier", R"({"tier":"serverManagedTeam"})", 1},
           {"set_model_tier", R"({"tier":"hosted"})", 1},  // the older name of the same tier
           {"set_corpus_mode", R"({"mode":"pellarionCorpus"})", 2},
           {"set_provider_selection", R"({"selection":{"provider":"openai","model":"","x":1}})", 3},
           {"set_provider_selection", R"({"selection":["openai",""]})", 3},
           {"set_role_selection",
            R"({"role":"extraction","selection":{"provider":"gemini","model":"g-1"}})", 4},
           {"set_role_selection",
            R"({"role":"conversation","selection":{"provider":"anthropic","model":"c-1"}})", 5},
           {"set_role_selection",
            R"({"role":"extraction","selection":{"provider":"gemini","model":"g-2"}})", 6},
           {"set_role_selection",
            R"({"role":"extraction","selection":{"provider":"gemini","model":"g-2"}})", 6},
           {"set_role_selection", R"({"role":"review"})", 6},  // no entry to remove
           {"set_role_selection",
            R"({"role":"drafting","selection":{"provider":"fireworks","model":"f"}})", 7},
           {"set_role_selection", R"({"role":"drafting","selection":null})", 8},
       }) {
    EXPECT_EQ(ok(step.command, step.args), "null") << step.args;
    EXPECT_EQ(settings_events(), step.events_after) << step.command << " " << step.args;
  }
  // Conversation stands before extraction although it was set later, so the list does not follow
  // the order of setting. Extraction holds the replacing model g-2, and drafting is gone after its
  // removal.
  const std::string expected =
      R"({"modelTier":"serverManagedTeam","providerSelection":{"provider":"openai","model":""},)"
      R"("roleSelections":[{"role":"conversation","selection":{"provider":"anthropic","model":"c-1"}},)"
      R"({"role":"extraction","selection":{"provider":"gemini","model":"g-2"}}],)"
      R"("corpusMode":"pellarionCorpus"})";
  EXPECT_EQ(ok("get_deployment_settings", "{}"), expected);

  // After this restart the same text must come back from the eight stored events.
  start();
  EXPECT_EQ(ok("get_deployment_settings", "{}"), expected);
}

TEST_F(DeploymentSettingsCommands, ArgumentErrorsNameTheKeyTheCommandAndTheReason) {
  // These are the accepted spellings, not six separate tiers: `byok` and `desktopByok` name one
  // tier, as do `hosted` and `serverManagedTeam`, and `online` reads back as
  // `serverManagedSingle`.
  const std::string tiers =
      "one of `byok`, `desktopByok`, `online`, `serverManagedSingle`, `hosted`, "
      "`serverManagedTeam`";
  const std::string roles =
      "one of `conversation`, `extraction`, `drafting`, `reading`, `analysis`, `review`";
  struct Case {
    const char* command;
    std::string args;
    std::string error;
  };
  // The texts are compared whole, so a change of wording breaks the test. Names match exactly:
  // neither "Byok" nor " byok" is taken for `byok`. A map with two keys is refused even though
  // both are valid tiers. An empty selection reports `provider`, the first missing field, and not
  // `model` as well. A null selection is an error for set_provider_selection, whereas
  // set_role_selection takes it as a removal.
  for (const Case& c : std::vector<Case>{
           {"set_model_tier", "{}",
            "invalid args `tier` for command `set_model_tier`: command set_model_tier missing "
            "required key tier"},
           {"set_model_tier", R"({"tier":"Byok"})",
            "invalid args `tier` for command `set_model_tier`: unknown variant `Byok`, expected " +
                tiers},
           {"set_model_tier", R"({"tier":" byok"})",
            "invalid args `tier` for command `set_model_tier`: unknown variant ` byok`, expected " +
                tiers},
           {"set_model_tier", R"({"tier":7})",
            "invalid args `tier` for command `set_model_tier`: invalid type: integer `7`, "
            "expected string or map"},
           {"set_model_tier", R"({"tier":{"byok":null,"online":null}})",
            "invalid args `tier` for command `set_model_tier`: invalid value: map, expected map "
            "with a single key"},
           {"set_corpus_mode", R"({"mode":"corpus"})",
            "invalid args `mode` for command `set_corpus_mode`: unknown variant `corpus`, "
            "expected one of `pellarionCorpus`, `bringYourOwn`, `none`"},
           {"set_provider_selection", R"({"selection":null})",
            "invalid args `selection` for command `set_provider_selection`: invalid type: null, "
            "expected struct ProviderSelection"},
           {"set_provider_selection", R"({"selection":{"provider":"openai"}})",
            "invalid args `selection` for command `set_provider_selection`: missing field `model`"},
           {"set_provider_selection", R"({"selection":{}})",
            "invalid args `selection` for command `set_provider_selection`: missing field "
            "`provider`"},
           {"set_role_selection", R"({"selection":{"provider":"openai","model":"m"}})",
            "invalid args `role` for command `set_role_selection`: command set_role_selection "
            "missing required key role"},
           {"set_role_selection", R"({"role":"chat"})",
            "invalid args `role` for command `set_role_selection`: unknown variant `chat`, "
            "expected " +
                roles},
           {"set_role_selection", R"({"role":"reading","selection":"openai"})",
            "invalid args `selection` for command `set_role_selection`: invalid type: string "
            "\"openai\", expected struct ProviderSelection"},
       }) {
    EXPECT_EQ(error(c.command, c.args), c.error) << c.args;
  }
  // An enum may also come as a one-key map whose value is null.
  EXPECT_EQ(ok("set_corpus_mode", R"({"mode":{"bringYourOwn":null}})"), "null");
  // The single event belongs to the map form just accepted, so none of the refused calls above
  // stored anything.
  EXPECT_EQ(settings_events(), 1u);
}

// Here the selection has the right shape and the provider's name is what fails, so the answer is
// the plain refusal without the "invalid args" wording.
TEST_F(DeploymentSettingsCommands, UnknownProvidersAreRefusedAndNothingIsStored) {
  const std::string refused =
      "unknown provider `{}` — expected one of: anthropic, gemini, openai, fireworks";
  // The name is compared as sent: neither letter case nor a leading space is forgiven.
  for (const std::string provider : {"OpenAI", " openai", ""}) {
    const std::string selection = R"({"provider":")" + provider + R"(","model":"m"})";
    std::string expected = refused;
    // Puts the name in place of the two characters "{}", so the refusal must quote it unchanged,
    // leading space included.
    expected.replace(expected.find("{}"), 2, provider);
    EXPECT_EQ(error("set_provider_selection", R"({"selection":)" + selection + "}"), expected);
    // Refused even for a job without an entry, where nothing else would change.
    EXPECT_EQ(error("set_role_selection", R"({"role":"reading","selection":)" + selection + "}"),
              expected);
  }
  EXPECT_EQ(settings_events(), 0u);
  EXPECT_EQ(ok("get_deployment_settings", "{}"), kDefaults);
}

TEST_F(DeploymentSettingsCommands, WithTheActorsGoneTheAskErrorsAreTheAnswers) {
  // Capturing starts before the actor is stopped, so the failed hand-over further down is
  // recorded.
  actors::testing::LogCapture log;
  // The settings actor gone: reading fails, a change is still stored and
  // the failed hand-over is logged.
  state().settings.terminate();
  // Termination is waited for, so that the calls below meet an actor that has ended and not one
  // still shutting down.
  state().settings.ended().wait();
  EXPECT_EQ(error("get_deployment_settings", "{}"), "actor is dead — cannot send message");
  EXPECT_EQ(ok("set_model_tier", R"({"tier":"online"})"), "null");
  // The event is stored before it is handed to the settings actor, so losing that actor does not
  // lose the change.
  EXPECT_EQ(settings_events(), 1u);
  auto errors = log.records_at(base::LogLevel::kError);
  // The count is asserted because the next check indexes the first record.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].message,
            "settings domain actor did not accept Applied; event is durable, actor state will "
            "resync on next launch's rehydrate");

  // Without the commands actor no change can be made at all, so the setters answer with the error
  // of the ask itself.
  state().commands.terminate();
  state().commands.ended().wait();
  // The corpus mode is already none and reading has no entry, so these two would change nothing.
  // They fail all the same, because the ask comes before it is known whether there is a change.
  for (const auto& [command, args] : std::vector<std::pair<const char*, std::string>>{
           {"set_model_tier", R"({"tier":"byok"})"},
           {"set_corpus_mode", R"({"mode":"none"})"},
           {"set_provider_selection", R"({"selection":{"provider":"openai","model":""}})"},
           {"set_role_selection", R"({"role":"reading"})"}}) {
    EXPECT_EQ(error(command, args), "actor is dead — cannot send message") << command;
  }

  // The next launch folds the stored change.
  start();
  // The tier was set as `online` and reads back under its other name, serverManagedSingle. The
  // later `byok` failed and left no trace.
  EXPECT_EQ(ok("get_deployment_settings", "{}"),
            R"({"modelTier":"serverManagedSingle","roleSelections":[],"corpusMode":"none"})");
}

}  // namespace
}  // namespace pelr::settings
