// The settings domain actor on its own, and settings changes through the
// command actor, which appends them and tells the settings domain actor.

#include "actors/settings_actor.h"
#include "command_test_support.h"
#include "domain/settings/settings_event.h"
#include "domain/stream_ids.h"

namespace pelr::actors::testing {
namespace {

namespace settings = domain::settings;
using settings::CorpusMode;
using settings::DeploymentSettings;
using settings::ModelRole;
using settings::ProviderSelection;

// A failed ask is reported as a non-fatal expectation and default settings are returned, so the
// calling test goes on and compares against defaults.
DeploymentSettings get(const SettingsActor& actor) {
  Result<DeploymentSettings> current = ask(actor, GetSettings{});
  EXPECT_TRUE(current) << current.error().message();
  return current.value_or(DeploymentSettings{});
}

// Hands the event straight to the settings actor, with no command and no stored event, and expects
// an accepting reply before the test continues.
void applied(const SettingsActor& actor, settings::SettingsEvent event) {
  EXPECT_TRUE(ask(actor, SettingsApplied{std::move(event)}));
}

// `before` is fetched ahead of the first event and checked again after it, which shows that an
// answer shares no state with the actor.
TEST(SettingsActor, GetAnswersACopyAndAppliedFoldsEachEvent) {
  SettingsActor actor = spawn_settings_actor(DeploymentSettings{});
  DeploymentSettings before = get(actor);
  EXPECT_EQ(before, DeploymentSettings{});
  EXPECT_EQ(before.corpus_mode, CorpusMode::kNone);

  applied(actor, settings::CorpusModeChanged{CorpusMode::kBringYourOwn});
  EXPECT_EQ(get(actor).corpus_mode, CorpusMode::kBringYourOwn);
  EXPECT_EQ(before.corpus_mode, CorpusMode::kNone);  // an earlier answer stays as it was

  // A role's new selection replaces its entry and moves it last; none removes it.
  ProviderSelection a{"anthropic", "a"};
  ProviderSelection g{"gemini", "g"};
  // Traced: extraction=a, then drafting=a behind it, then extraction=g drops the first entry and
  // adds a new one at the end. The result is drafting=a, extraction=g, and the vector comparison
  // also fails on a wrong order.
  applied(actor, settings::RoleSelectionChanged{ModelRole::kExtraction, a});
  applied(actor, settings::RoleSelectionChanged{ModelRole::kDrafting, a});
  applied(actor, settings::RoleSelectionChanged{ModelRole::kExtraction, g});
  EXPECT_EQ(get(actor).roles, (std::vector<settings::RoleSelection>{{ModelRole::kDrafting, a},
                                                                    {ModelRole::kExtraction, g}}));
  applied(actor, settings::RoleSelectionChanged{ModelRole::kDrafting, std::nullopt});
  EXPECT_EQ(get(actor).roles, (std::vector<settings::RoleSelection>{{ModelRole::kExtraction, g}}));

  // Nothing is checked here: that is the change command's work.
  applied(actor, settings::ProviderSelectionChanged{{"mistral", ""}});
  // The change command refuses `mistral` as unknown, yet the actor folds it in, so an event that
  // reaches this actor must already have been decided.
  EXPECT_EQ(get(actor).general, (ProviderSelection{"mistral", ""}));
}

// Changes go to the command actor, and the results are read in two places: the stored stream and
// the settings actor's answer. Tests compare both, because an appended event and the actor's state
// are updated in separate steps.
class SettingsChanges : public CommandWorkspace {
 protected:
  // The request carries the handle of the settings actor to tell, so a test can stop that actor
  // and still send changes.
  Result<void> change(settings::SettingsEvent event) {
    return send(ChangeSettings{std::move(event), settings_});
  }

  std::vector<std::string> stream() { return stored_texts(std::string(domain::kSettingsStreamId)); }

  // Starts from defaults, which match a stream that has no events yet.
  SettingsActor settings_ = spawn_settings_actor(DeploymentSettings{});
};

// Nothing waits between the last change and the read, so a change may be answered only once a
// later request to the settings actor is sure to see it.
TEST_F(SettingsChanges, AnAppendedChangeIsVisibleThroughTheSettingsActorAtOnce) {
  ASSERT_TRUE(change(settings::ProviderSelectionChanged{{"openai", ""}}));
  ASSERT_TRUE(change(settings::ModelTierChanged{settings::ModelTier::kServerManagedTeam}));
  // An empty model is accepted and stored as an empty string; the refusals in this suite concern
  // the provider's name.
  EXPECT_EQ(
      stream(),
      (std::vector<std::string>{
          R"({"type":"providerSelectionChanged","selection":{"provider":"openai","model":""}})",
          R"({"type":"modelTierChanged","tier":"serverManagedTeam"})"}));
  auto stored = events<settings::SettingsEventCodec>(std::string(domain::kSettingsStreamId));
  // Versions count from zero, so the first event of a stream has version 0.
  EXPECT_EQ(stored[0].version, 0u);
  EXPECT_EQ(stored[0].name, "settings");

  DeploymentSettings now = get(settings_);
  EXPECT_EQ(now.general, (ProviderSelection{"openai", ""}));
  EXPECT_EQ(now.tier, settings::ModelTier::kServerManagedTeam);
}

// A change is compared with the current settings first, and one that leaves them equal succeeds
// without an event.
TEST_F(SettingsChanges, ChangesThatChangeNothingAppendNothing) {
  ProviderSelection a{"anthropic", "claude"};
  ASSERT_TRUE(change(settings::RoleSelectionChanged{ModelRole::kReview, a}));
  ASSERT_TRUE(change(
      settings::RoleSelectionChanged{ModelRole::kDrafting, ProviderSelection{"gemini", "g"}}));
  ASSERT_TRUE(change(settings::ProviderSelectionChanged{a}));
  // The baseline is taken after the three setup changes, so the loop below is measured against
  // them and not against an empty stream.
  std::size_t appended = stream().size();

  // The tier and corpus mode repeat defaults that no event has set, the next two repeat stored
  // selections, and the last clears a role that never had one.
  for (const settings::SettingsEvent& same : std::vector<settings::SettingsEvent>{
           settings::ModelTierChanged{settings::ModelTier::kDesktopByok},
           settings::CorpusModeChanged{CorpusMode::kNone},
           settings::ProviderSelectionChanged{a},
           settings::RoleSelectionChanged{ModelRole::kReview, a},  // other roles differ
           settings::RoleSelectionChanged{ModelRole::kConversation, std::nullopt},
       }) {
    EXPECT_TRUE(change(same));
  }
  EXPECT_EQ(stream().size(), appended);

  // Clearing a role that has a selection is a change.
  ASSERT_TRUE(change(settings::RoleSelectionChanged{ModelRole::kReview, std::nullopt}));
  EXPECT_EQ(stream().back(), R"({"type":"roleSelectionChanged","role":"review","selection":null})");
  // Review and drafting had selections; clearing review leaves drafting alone.
  EXPECT_EQ(get(settings_).roles.size(), 1u);
}

TEST_F(SettingsChanges, UnknownProvidersAreRefusedWithTheirExactText) {
  // Names are matched exactly: a capital letter or a leading space is enough to be refused, and
  // the empty name shows up in the text as two adjacent backticks.
  for (std::string provider : {"Anthropic", "mistral", " openai", ""}) {
    std::string expected = "unknown provider `" + provider +
                           "` \u2014 expected one of: anthropic, gemini, openai, fireworks";
    EXPECT_EQ(outcome(change(settings::ProviderSelectionChanged{{provider, "m"}})), expected);
    EXPECT_EQ(outcome(change(settings::RoleSelectionChanged{ModelRole::kAnalysis,
                                                            ProviderSelection{provider, "m"}})),
              expected);
  }
  // Four names through two kinds of request give eight refusals, and none of them may leave an
  // event or alter the actor's state.
  EXPECT_TRUE(stream().empty());
  EXPECT_EQ(get(settings_), DeploymentSettings{});
}

TEST_F(SettingsChanges, AStoppedSettingsActorDoesNotFailAnAppendedChange) {
  settings_.terminate();
  // Terminating only asks for the stop. Without this wait the actor might still accept the event,
  // and the error expected below would not be logged.
  settings_.ended().wait();
  ASSERT_TRUE(change(settings::CorpusModeChanged{CorpusMode::kPellarionCorpus}));
  EXPECT_EQ(stream().size(), 1u);

  // The caller sees success because the event is stored; the log record is where the undelivered
  // event shows.
  auto errors = log_.records_at(base::LogLevel::kError);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].target, "actors::command");
  EXPECT_EQ(errors[0].message,
            "settings domain actor did not accept Applied; event is durable, actor state will "
            "resync on next launch's rehydrate");
  EXPECT_EQ(field(errors[0], "error"), "actor is dead \u2014 cannot send message");
  EXPECT_EQ(errors[0].fields.size(), 1u);
}

TEST_F(SettingsChanges, AStreamAtTheLastVersionTakesNoChange) {
  ASSERT_TRUE(change(settings::CorpusModeChanged{CorpusMode::kPellarionCorpus}));
  // 4294967295 is 2^32 - 1, so the next version no longer fits in 32 bits. The update matches the
  // whole stream, which holds just one event here.
  event_sql(
      "UPDATE pellarion_events SET version = 4294967295 WHERE stream_id = 'settings-deployment'");
  // The mode must differ from the stored one, since an equal mode would append nothing and succeed
  // without needing a next version.
  EXPECT_EQ(outcome(change(settings::CorpusModeChanged{CorpusMode::kBringYourOwn})),
            "Stream version overflow for stream settings-deployment");
}

}  // namespace
}  // namespace pelr::actors::testing
