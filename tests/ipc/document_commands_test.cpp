/*
 * Runs the text search commands through the application's own command table, without any
 * application state, and compares their JSON answers and argument errors as text. It also checks
 * that a command the dispatcher cannot serve is turned down.
 */
#include "ipc/document_commands.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "ipc/application_commands.h"
#include "ipc/dispatcher.h"

namespace pelr::ipc {
namespace {

// An answer as text, so that a failing comparison shows it.
std::string as_text(const shell::CommandOutcome& outcome) {
  return outcome ? "resolved " + *outcome : "rejected " + outcome.error();
}

// Waits for the answer before returning, which the responder relies on: it refers to the local
// promise.
shell::CommandOutcome call(Dispatcher& dispatcher, std::string_view name, std::string args) {
  std::promise<shell::CommandOutcome> answer;
  auto future = answer.get_future();
  EXPECT_TRUE(dispatcher.invoke(name, std::move(args),
                                [&](shell::CommandOutcome o) { answer.set_value(std::move(o)); }));
  return future.get();
}

TEST(DocumentCommands, FindAndLocateInRuns) {
  base::TaskPool pool;
  Dispatcher dispatcher(application_commands(), nullptr, pool);
  struct Case {
    std::string_view name;
    std::string args;
    shell::CommandOutcome outcome;
  };
  // A match may span runs and then has one slice per run. "brown" starts at character 10 of run 0
  // with "br" and goes on with the 3 characters "own" at the start of run 1. The second match is
  // whole, at character 6 of run 3: the empty run 2 still counts in the numbering. Finding nothing
  // gives "[]" from the search and "null" from the quote.
  for (
      const Case& c : std::vector<Case>{
          {"find_in_runs",
           R"({"runs":["The quick br","own fox","",", the brown"],"needle":"brown"})",
           R"([{"slices":[{"runIndex":0,"charStart":10,"charLen":2},{"runIndex":1,"charStart":0,"charLen":3}]},)"
           R"({"slices":[{"runIndex":3,"charStart":6,"charLen":5}]}])"},
          {"find_in_runs", R"({"runs":["abc"],"needle":"..."})", "[]"},
          {"locate_quote_in_runs", R"({"runs":["The quick brown fox"],"quote":"quick brown"})",
           R"({"slices":[{"runIndex":0,"charStart":4,"charLen":11}]})"},
          {"locate_quote_in_runs", R"({"runs":["The quick brown fox"],"quote":"lazy dog"})",
           "null"},
          {"find_in_runs", R"({"runs":"abc","needle":"a"})",
           std::unexpected("invalid args `runs` for command `find_in_runs`: invalid type: string "
                           "\"abc\", expected a sequence")},
          {"locate_quote_in_runs", R"({"runs":[]})",
           std::unexpected("invalid args `quote` for command `locate_quote_in_runs`: command "
                           "locate_quote_in_runs missing required key quote")},
      }) {
    EXPECT_EQ(as_text(call(dispatcher, c.name, c.args)), as_text(c.outcome))
        << c.name << " " << c.args;
  }
}

TEST(DocumentCommands, OnlyBuiltBodiesAreTaken) {
  base::TaskPool pool;
  Dispatcher dispatcher(application_commands(), nullptr, pool);
  // The refusal is the false returned by invoke, so the responder can be empty.
  EXPECT_FALSE(dispatcher.invoke("render_draft", "{}", [](shell::CommandOutcome) {}));
}

}  // namespace
}  // namespace pelr::ipc
