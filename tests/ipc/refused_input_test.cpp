// An error text quotes at most 200 characters of the input it refuses: a
// megabyte name sent to any command comes back as a short sentence, not as
// itself. Through the application's dispatcher, as the page calls it.

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "base/input_excerpt.h"
#include "base/scratch_dir.h"
#include "ipc/application_commands.h"
#include "ipc/dispatcher.h"
#include "support/started_app.h"

namespace pelr::ipc {
namespace {

TEST(RefusedInput, EveryErrorQuotesAtMostTwoHundredCharactersOfIt) {
  pelr::testing::ScratchDir scratch;
  ASSERT_TRUE(host::create_data_dir(scratch.path() / "app"));
  test_support::SteppingClock clock;
  auto started = test_support::start_app(scratch.path() / "app", clock);
  ASSERT_TRUE(started) << started.error();
  base::TaskPool pool;
  Dispatcher dispatcher(application_commands(), started->state, pool);
  auto call = [&](std::string_view name, std::string args) {
    std::promise<shell::CommandOutcome> answer;
    EXPECT_TRUE(dispatcher.invoke(
        name, std::move(args), [&](shell::CommandOutcome o) { answer.set_value(std::move(o)); }));
    return answer.get_future().get();
  };

  auto matter =
      call("create_matter", R"({"new":{"title":"Lease","client":"Acme","governingLaw":"GB-EW",)"
                            R"("jurisdictions":["GB-EW"]}})");
  ASSERT_TRUE(matter) << matter.error();
  const std::string matter_id = matter->substr(1, 36);
  const std::string folder = (scratch.path() / "files").string();
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(call("trust_matter_directory",
                   R"({"matterId":")" + matter_id + R"(","path":")" + folder + R"("})"));
  ASSERT_TRUE(call("add_connector", R"({"name":"dms","url":"https://dms.example/mcp"})"));
  auto table = call("create_table", R"({"matterId":")" + matter_id + R"(","name":"Terms"})");
  ASSERT_TRUE(table) << table.error();
  auto draft = call("create_draft", R"({"matterId":")" + matter_id + R"(","title":"Advice"})");
  ASSERT_TRUE(draft) << draft.error();

  // "@" stands for the refused input, a mebibyte long; MATTER, TABLE and
  // DRAFT for the ids made above. The first rows are every command/field
  // pair that used to echo the input whole; the rest refuse it without
  // quoting it, and must go on doing so.
  struct Case {
    std::string command;
    std::string args;
  };
  const std::vector<Case> cases{
      {"create_matter",
       R"({"new":{"title":"t","client":"c","governingLaw":"@","jurisdictions":[]}})"},
      {"create_matter",
       R"({"new":{"title":"t","client":"c","governingLaw":"GB-EW","jurisdictions":["@"]}})"},
      {"add_connector", R"({"name":"dms2","url":"https://dms.example/mcp","tokenHeader":"@"})"},
      {"remove_connector", R"({"name":"@"})"},
      {"set_connector_enabled", R"({"name":"@","enabled":true})"},
      {"set_connector_token", R"({"name":"@","token":"t"})"},
      {"list_connector_tools", R"({"name":"@"})"},
      {"set_provider_key", R"({"provider":"@","key":"k"})"},
      {"delete_provider_key", R"({"provider":"@"})"},
      {"list_provider_models", R"({"provider":"@"})"},
      {"propose_routing", R"({"provider":"@","model":"m","intent":"balanced"})"},
      {"set_role_selection", R"({"role":"@","selection":null})"},
      {"set_model_tier", R"({"tier":"@"})"},
      {"set_corpus_mode", R"({"mode":"@"})"},
      {"add_column", R"({"tableId":"TABLE","name":"n","prompt":"p","format":"@"})"},
      {"export_table", R"({"tableId":"TABLE","format":"@","path":"/tmp/x.csv"})"},
      {"export_table", R"({"tableId":"TABLE","format":"csv","path":"/@"})"},
      {"export_draft", R"({"draftId":"DRAFT","path":"/@"})"},
      {"attach_document", R"({"matterId":"MATTER","sourcePath":"@"})"},
      {"get_matter", R"({"matterId":"@"})"},
      {"add_connector", R"({"name":"dms2","url":"@"})"},
      {"delete_connector_token", R"({"name":"@"})"},
      {"trust_matter_directory", R"({"matterId":"MATTER","path":"@"})"},
      {"set_chat_scope", R"({"matterId":"MATTER","documentIds":["@"]})"},
  };
  const std::string input = std::string(1024 * 1024, 'x');
  const std::string quote = std::string(200, 'x') + "…";
  for (const Case& c : cases) {
    std::string args = c.args;
    for (auto [mark, id] : {std::pair{"MATTER", matter_id},
                            {"TABLE", table->substr(1, 36)},
                            {"DRAFT", draft->substr(1, 36)}}) {
      if (auto at = args.find(mark); at != std::string::npos) {
        args.replace(at, std::string_view(mark).size(), id);
      }
    }
    args.replace(args.find('@'), 1, input);
    auto outcome = call(c.command, std::move(args));
    ASSERT_FALSE(outcome) << c.command << " " << c.args;
    const std::string& text = outcome.error();
    EXPECT_LT(text.size(), 600u) << c.command << " " << c.args << ": " << text.substr(0, 300);
    if (text.find("xxx") != std::string::npos) {
      EXPECT_NE(text.find(quote), std::string::npos) << c.command << " " << c.args;
      EXPECT_EQ(text.find(std::string(201, 'x')), std::string::npos) << c.command;
    }
  }
}

TEST(RefusedInput, TheExcerptCountsCharactersAndNeverSplitsOne) {
  struct Case {
    std::string input;
    std::string excerpt;
  };
  const std::string e_acute = "\u00e9";
  for (const Case& c : std::vector<Case>{
           {"", ""},
           {"dms", "dms"},
           {std::string(200, 'a'), std::string(200, 'a')},
           {std::string(201, 'a'), std::string(200, 'a') + "\u2026"},
           {[&] {
              std::string s;
              for (int i = 0; i < 250; ++i) s += e_acute;
              return s;
            }(),
            [&] {
              std::string s;
              for (int i = 0; i < 200; ++i) s += e_acute;
              return s + "\u2026";
            }()},
           {std::string(199, 'a') + "\U0001F600\U0001F600",
            std::string(199, 'a') + "\U0001F600\u2026"},
           {std::string(300, '\xff'), std::string(200, '\xff') + "\u2026"},
       }) {
    EXPECT_EQ(base::input_excerpt(c.input), c.excerpt) << c.input.size();
  }
}

}  // namespace
}  // namespace pelr::ipc
