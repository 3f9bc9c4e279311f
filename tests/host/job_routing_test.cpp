/*
 * Checks how a job finds its provider and model from the stored settings and two environment
 * variables. Each test starts an application in a scratch folder, sets the variables, changes the
 * settings through the actors, and then resolves a role or lists the roles. A stored selection for
 * the role comes first and the environment fills what is left open; the general selection supplies
 * neither value. Resolving needs both a provider and a model, otherwise the job is refused with a
 * text that names it.
 */
#include "host/job_routing.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "actors/command_messages.h"
#include "base/scratch_dir.h"
#include "host/data_folder.h"
#include "host/routing_commands.h"
#include "support/command_caller.h"
#include "support/provider_test_support.h"
#include "support/started_app.h"

namespace pelr::host {
namespace {

using domain::settings::ModelRole;
using domain::settings::ProviderSelection;
using domain::settings::ProviderSelectionChanged;
using domain::settings::RoleSelectionChanged;
using providers::testing::ScopedEnv;

constexpr std::string_view kNoModel =
    "No model is set for {}. Open Settings → Model access and route this job to a provider and "
    "model.";

// Puts the job's description in place of the two characters {}, so each refusal can be compared as
// a whole string.
std::string no_model(std::string_view job) {
  std::string text(kNoModel);
  return text.replace(text.find("{}"), 2, job);
}

// A started application whose settings a test changes as the settings
// commands do, through the command actor.
class RoutingApp : public ::testing::Test {
 protected:
  // Uses EXPECT because a fatal ASSERT returns from its function and can't be used in a
  // constructor. If the start fails, state_ stays null.
  RoutingApp() {
    EXPECT_TRUE(create_data_dir(scratch_.path() / "app"));
    auto started = test_support::start_app(scratch_.path() / "app", clock_);
    EXPECT_TRUE(started) << started.error();
    if (started) state_ = std::move(started->state);
  }

  // A selection as an older settings log may hold it (today's settings
  // change refuses an unknown provider): told to the settings actor as a
  // folded event is.
  void hold(domain::settings::SettingsEvent event) const {
    // Waits for the settings actor's answer, so the event has been handled before the test
    // resolves anything.
    auto done = actors::ask(state_->settings, actors::SettingsApplied{std::move(event)});
    ASSERT_TRUE(done) << done.error().message();
  }

  // Goes the way of a real settings command, including its check of the provider. A failed ASSERT
  // in here leaves just this helper; the calling test goes on.
  void change(domain::settings::SettingsEvent event) const {
    auto done = actors::ask_command(state_->commands,
                                    actors::ChangeSettings{std::move(event), state_->settings});
    ASSERT_TRUE(done) << done.error().message();
  }

  // Members are destroyed in reverse order, so the state is let go before the clock and the folder
  // it was started with. Keep state_ last.
  pelr::testing::ScratchDir scratch_;
  test_support::SteppingClock clock_;
  std::shared_ptr<const AppState> state_;
};

// The table fills these fields by position, so a field added or moved here changes the meaning of
// each row below.
struct RoutingCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  std::string name;
  std::vector<std::pair<ModelRole, ProviderSelection>> stored;
  // The general selection, which belongs to no role. It affects the reported source but not the
  // provider or model.
  std::optional<ProviderSelection> general;
  // Held as read from the log, not changed through the settings change.
  std::vector<std::pair<ModelRole, ProviderSelection>> held;
  // No value means the variable is unset; an empty string sets it to empty. The table has cases
  // for both.
  std::optional<std::string> env_provider;
  std::optional<std::string> env_model;
  // The conversation job: its provider and model, or the refusal.
  std::optional<std::string> provider;
  // Provider and model are expected separately, as one can be found without the other. If either
  // has no value, the job must be refused.
  std::optional<std::string> model;
  // The conversation row of list_model_roles.
  std::string row;
};

class RoutingCases : public RoutingApp, public ::testing::WithParamInterface<RoutingCase> {};

TEST_P(RoutingCases, ResolveAndList) {
  const RoutingCase& c = GetParam();
  // Both variables are set in each case, even to "unset", so that values from the developer's own
  // shell can't leak into the result.
  ScopedEnv provider("PELLARION_PROVIDER", c.env_provider);
  ScopedEnv model("PELLARION_MODEL", c.env_model);
  for (const auto& [role, selection] : c.stored) change(RoleSelectionChanged{role, selection});
  if (c.general) change(ProviderSelectionChanged{*c.general});
  // Told directly to the settings actor, because the command path would refuse an unknown provider
  // such as "nonesuch".
  for (const auto& [role, selection] : c.held) hold(RoleSelectionChanged{role, selection});

  RoleAssignment pair = resolve_role_assignment(*state_, ModelRole::kConversation);
  EXPECT_EQ(pair.provider, c.provider);
  EXPECT_EQ(pair.model, c.model);
  Result<JobModel> job = resolve_job_model(*state_, ModelRole::kConversation);
  // This asks whether the values are present, not whether they are filled: a stored provider of ""
  // counts as found and still resolves with its model "m-1".
  if (c.provider && c.model) {
    ASSERT_TRUE(job) << job.error().message();
    EXPECT_EQ(job->provider, *c.provider);
    EXPECT_EQ(job->model, *c.model);
  } else {
    ASSERT_FALSE(job);
    EXPECT_TRUE(job.error().is(RoutingError::kNoModel));
    EXPECT_EQ(job.error().message(), no_model("answering questions in chat"));
  }
  std::vector<RoleAssignmentRow> rows = list_model_roles(*state_);
  // There are six roles but four rows, since planning and review are not listed.
  ASSERT_EQ(rows.size(), 4u);
  // The conversation role is the first row. The span cuts the list to that row, and the serializer
  // still writes an array, hence the brackets around the expected text.
  std::string listed = role_assignments_json(std::span(rows).first(1));
  EXPECT_EQ(listed, "[" + c.row + "]");
}

const ProviderSelection kClaude{"anthropic", "claude-x"};

// The source follows the model rather than the provider. A stored model is "pinned", one from the
// variable is "environment", and no model gives "providerDefault" and leaves out the model key. So
// a stored anthropic with an empty model takes "gpt-env" and reports "environment". A variable's
// model that equals the general selection's is also "pinned", even though the providers differ:
// openai from the variable, gemini in the general selection. A missing provider is listed as "".
INSTANTIATE_TEST_SUITE_P(
    Table, RoutingCases,
    ::testing::Values(
        RoutingCase{
            "StoredSelectionWinsOverTheEnvironment",
            {{ModelRole::kConversation, kClaude}},
            std::nullopt,
            {},
            "openai",
            "gpt-env",
            "anthropic",
            "claude-x",
            R"({"role":"conversation","provider":"anthropic","model":"claude-x","source":"pinned","dispatched":true})"},
        RoutingCase{
            "EmptyStoredModelFilledFromTheEnvironment",
            {{ModelRole::kConversation, {"anthropic", ""}}},
            std::nullopt,
            {},
            "openai",
            "gpt-env",
            "anthropic",
            "gpt-env",
            R"({"role":"conversation","provider":"anthropic","model":"gpt-env","source":"environment","dispatched":true})"},
        RoutingCase{
            "EmptyStoredModelAndNoVariable",
            {{ModelRole::kConversation, {"anthropic", ""}}},
            std::nullopt,
            {},
            std::nullopt,
            std::nullopt,
            "anthropic",
            std::nullopt,
            R"({"role":"conversation","provider":"anthropic","source":"providerDefault","dispatched":true})"},
        RoutingCase{
            "EnvironmentFallback",
            {{ModelRole::kDrafting, kClaude}},
            std::nullopt,
            {},
            "openai",
            "gpt-env",
            "openai",
            "gpt-env",
            R"({"role":"conversation","provider":"openai","model":"gpt-env","source":"environment","dispatched":true})"},
        RoutingCase{
            "EnvironmentModelEqualToTheGeneralSelectionIsPinned",
            {},
            ProviderSelection{"gemini", "gpt-env"},
            {},
            "openai",
            "gpt-env",
            "openai",
            "gpt-env",
            R"({"role":"conversation","provider":"openai","model":"gpt-env","source":"pinned","dispatched":true})"},
        RoutingCase{
            "EmptyModelVariableCountsAsUnset",
            {},
            std::nullopt,
            {},
            "openai",
            "",
            "openai",
            std::nullopt,
            R"({"role":"conversation","provider":"openai","source":"providerDefault","dispatched":true})"},
        RoutingCase{
            "SpacesAreAModel",
            {},
            std::nullopt,
            {},
            "openai",
            "   ",
            "openai",
            "   ",
            R"({"role":"conversation","provider":"openai","model":"   ","source":"environment","dispatched":true})"},
        RoutingCase{
            "EmptyProviderVariableCountsAsUnset",
            {},
            std::nullopt,
            {},
            "",
            "gpt-env",
            std::nullopt,
            "gpt-env",
            R"({"role":"conversation","provider":"","model":"gpt-env","source":"environment","dispatched":true})"},
        RoutingCase{
            "NothingAnywhere",
            {},
            std::nullopt,
            {},
            std::nullopt,
            std::nullopt,
            std::nullopt,
            std::nullopt,
            R"({"role":"conversation","provider":"","source":"providerDefault","dispatched":true})"},
        RoutingCase{
            "UnknownStoredProviderPassesThrough",
            {},
            std::nullopt,
            {{ModelRole::kConversation, {"nonesuch", "m-1"}}},
            std::nullopt,
            std::nullopt,
            "nonesuch",
            "m-1",
            R"({"role":"conversation","provider":"nonesuch","model":"m-1","source":"pinned","dispatched":true})"},
        RoutingCase{
            "EmptyStoredProviderPassesThrough",
            {},
            std::nullopt,
            {{ModelRole::kConversation, {"", "m-1"}}},
            "openai",
            std::nullopt,
            "",
            "m-1",
            R"({"role":"conversation","provider":"","model":"m-1","source":"pinned","dispatched":true})"},
        RoutingCase{
            "GeneralSelectionAloneRoutesNothing",
            {},
            kClaude,
            {},
            std::nullopt,
            std::nullopt,
            std::nullopt,
            std::nullopt,
            R"({"role":"conversation","provider":"","source":"providerDefault","dispatched":true})"}),
    [](const ::testing::TestParamInfo<RoutingCase>& info) { return info.param.name; });

// Covers all six roles, including the two that the list leaves out: these can still be resolved
// and have descriptions of their own.
TEST_F(RoutingApp, EachJobIsRefusedByItsOwnDescription) {
  ScopedEnv provider("PELLARION_PROVIDER", std::nullopt);
  ScopedEnv model("PELLARION_MODEL", std::nullopt);
  // A complete general selection is stored on purpose: if it ever became a fallback, the refusals
  // below would turn into resolved jobs.
  change(ProviderSelectionChanged{kClaude});
  const std::vector<std::pair<ModelRole, std::string>> jobs{
      {ModelRole::kConversation, "answering questions in chat"},
      {ModelRole::kExtraction, "filling a comparison grid"},
      {ModelRole::kDrafting, "writing draft sections"},
      {ModelRole::kReading, "reading scanned documents"},
      {ModelRole::kAnalysis, "planning multi-step work"},
      {ModelRole::kReview, "judging generated output"}};
  for (const auto& [role, description] : jobs) {
    EXPECT_EQ(job_description(role), description);
    Result<JobModel> job = resolve_job_model(*state_, role);
    ASSERT_FALSE(job);
    EXPECT_EQ(job.error().message(), no_model(description));
  }
}

TEST_F(RoutingApp, ListsTheFourDispatchedJobsOnly) {
  ScopedEnv provider("PELLARION_PROVIDER", "openai");
  ScopedEnv model("PELLARION_MODEL", "gpt-env");
  // Analysis and review get selections of their own, so their absence from the list can't be put
  // down to missing settings.
  change(RoleSelectionChanged{ModelRole::kAnalysis, kClaude});
  change(RoleSelectionChanged{ModelRole::kReview, kClaude});
  change(RoleSelectionChanged{ModelRole::kReading, ProviderSelection{"gemini", "gemini-vision"}});
  // Calls the command by name with JSON arguments, so the test covers its registration and its
  // output as well as the rows behind it.
  test_support::CommandCaller caller(routing_command_bodies(), state_);
  // Row order is part of the expected text. The first three roles have no selection and take both
  // values from the environment; reading has its own and ignores the variables.
  EXPECT_EQ(
      caller.ok("list_model_roles", "{}"),
      R"([{"role":"conversation","provider":"openai","model":"gpt-env","source":"environment","dispatched":true},)"
      R"({"role":"extraction","provider":"openai","model":"gpt-env","source":"environment","dispatched":true},)"
      R"({"role":"drafting","provider":"openai","model":"gpt-env","source":"environment","dispatched":true},)"
      R"({"role":"reading","provider":"gemini","model":"gemini-vision","source":"pinned","dispatched":true}])");
}

// Nothing is restarted between the steps: each resolution has to see the settings as they stand at
// that moment. The change helper waits for the command's answer, so no polling is needed.
TEST_F(RoutingApp, ASettingsChangeAppliesToTheNextResolution) {
  ScopedEnv provider("PELLARION_PROVIDER", std::nullopt);
  ScopedEnv model("PELLARION_MODEL", std::nullopt);
  // With both variables unset and nothing stored, a later success can come only from the stored
  // selection.
  EXPECT_FALSE(resolve_job_model(*state_, ModelRole::kReading));
  change(RoleSelectionChanged{ModelRole::kReading, kClaude});
  auto routed = resolve_job_model(*state_, ModelRole::kReading);
  ASSERT_TRUE(routed) << routed.error().message();
  EXPECT_EQ(routed->model, "claude-x");
  // A role change without a value removes the stored selection. The role then falls back to the
  // environment, which is empty here, and the job is refused again.
  change(RoleSelectionChanged{ModelRole::kReading, std::nullopt});
  EXPECT_FALSE(resolve_job_model(*state_, ModelRole::kReading));
}

}  // namespace
}  // namespace pelr::host
