/*
 * Sends commands with JSON arguments through a dispatcher and compares the text of the answers.
 * The table under test holds small bodies, several of which read typed arguments and echo them, so
 * an answer shows what was parsed or which failure came first. A helper class owns the task pool
 * and the dispatcher, turns the callback into a blocking call and counts the answers. The
 * dispatcher is given no application state, and a command defined as needing it must not be taken.
 */
#include "ipc/dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/json/codec.h"
#include "domain/settings/provider_selection.h"
#include "domain/settings/settings_values.h"

namespace pelr::ipc {
namespace {

// An answer as text, so that a failing comparison shows it.
std::string describe(const shell::CommandOutcome& outcome) {
  // The prefixes keep a result and an error with the same text apart: "null" reads "resolved null"
  // as a result and "rejected null" as an error.
  return outcome ? "resolved " + *outcome : "rejected " + outcome.error();
}

// Calls `name` and waits for its one answer; `answered` counts the answers.
class Calls {
 public:
  // The nullptr stands where the application state would go; bodies added with define_stateless
  // run without it.
  explicit Calls(CommandTable table) : dispatcher_(std::move(table), nullptr, pool_) {}

  // The answer, or "not found" when the dispatcher did not take the call.
  shell::CommandOutcome call(std::string_view name, std::string args_json = "{}") {
    // The responder shares ownership of the promise, which keeps it alive until set_value has
    // returned, even if the waiting caller wakes and leaves before that.
    auto answer = std::make_shared<std::promise<shell::CommandOutcome>>();
    auto future = answer->get_future();
    if (!dispatcher_.invoke(name, std::move(args_json), [this, answer](shell::CommandOutcome o) {
          // Counted before the value is set, so a caller woken by the future already finds its own
          // answer in the count.
          ++answers_;
          answer->set_value(std::move(o));
        })) {
      // Leaves without waiting on the future, since a call that was not taken should get no
      // answer.
      return std::unexpected("not found");
    }
    return future.get();
  }

  Dispatcher& dispatcher() { return dispatcher_; }
  int answers() {
    // Lets the pool finish first, so that an answer still on its way is counted too.
    pool_.wait_idle();
    return answers_;
  }

 private:
  // Declared first, so it is built before the dispatcher that is given it, and destroyed after
  // both the dispatcher and the counter.
  base::TaskPool pool_;
  std::atomic<int> answers_{0};
  Dispatcher dispatcher_;
};

// Bodies that read the arguments of real commands as those commands do and
// answer with what they read.
CommandTable echo_table() {
  CommandTable table;
  table.define_stateless("get_matter", [](const json::Arguments& args) -> CommandResult {
    auto id = args.required<Uuid>("matterId");
    if (!id) return std::unexpected(id.error());
    return json::write(*id);
  });
  table.define_stateless("edit_matter", [](const json::Arguments& args) -> CommandResult {
    auto id = args.required<Uuid>("matterId");
    if (!id) return std::unexpected(id.error());
    auto details = args.required<json::Value>("details");
    if (!details) return std::unexpected(details.error());
    return "null";
  });
  table.define_stateless("add_connector", [](const json::Arguments& args) -> CommandResult {
    auto name = args.required<std::string>("name");
    if (!name) return std::unexpected(name.error());
    auto url = args.required<std::string>("url");
    if (!url) return std::unexpected(url.error());
    auto header = args.optional<std::string>("tokenHeader");
    if (!header) return std::unexpected(header.error());
    // `header` is an optional value inside a result that may be an error: the first `*` passes the
    // error case, ruled out above, and the second reaches the text. An absent header is written as
    // null.
    return json::write(
        json::Value(json::Array{*name, *url, *header ? json::Value(**header) : json::Value()}));
  });
  table.define_stateless("set_role_selection", [](const json::Arguments& args) -> CommandResult {
    auto role = args.required<domain::settings::ModelRole>("role");
    if (!role) return std::unexpected(role.error());
    auto selection = args.optional<domain::settings::ProviderSelection>("selection");
    if (!selection) return std::unexpected(selection.error());
    return *selection ? json::write(**selection) : "null";
  });
  table.define_stateless("set_connector_enabled", [](const json::Arguments& args) -> CommandResult {
    auto name = args.required<std::string>("name");
    if (!name) return std::unexpected(name.error());
    auto enabled = args.required<bool>("enabled");
    if (!enabled) return std::unexpected(enabled.error());
    return json::write(json::Value(*enabled));
  });
  table.define_stateless("list_matters",
                         [](const json::Arguments&) -> CommandResult { return "[]"; });
  table.define_stateless("delete_matter", [](const json::Arguments&) -> CommandResult {
    // Thrown, not returned, to reach the dispatcher's own handling, which answers "internal error
    // in delete_matter: disk on fire".
    throw std::runtime_error("disk on fire");
  });
  table.define_stateless("close_matter", [](const json::Arguments&) -> CommandResult {
    // Unlike a thrown error, this one is answered with its text alone, without the command's name
    // in front.
    return fail(DispatchError::kInternal, "this matter is already closed");
  });
  // Added with define, whose body takes the state, so the entry is in the table but cannot run
  // here.
  table.define("reopen_matter", [](const json::Arguments&, const host::AppState&) -> CommandResult {
    return "null";
  });
  return table;
}

shell::CommandOutcome ok(std::string json) {
  return json;
}
shell::CommandOutcome error(std::string text) {
  return std::unexpected(std::move(text));
}

// A refusal is the return value of invoke, not an error answer; the count of zero at the end shows
// that no responder ran for these names.
TEST(Dispatcher, UnknownAndUnbuiltNamesAreNotTaken) {
  Calls calls(echo_table());
  for (std::string_view name : {"no_such_command", "List_matters", "list_matter",
                                "find_in_runs",      // a real name whose body is not in this table
                                "reopen_matter"}) {  // needs the state this dispatcher lacks
    EXPECT_EQ(describe(calls.call(name)), describe(error("not found"))) << name;
  }
  EXPECT_EQ(calls.answers(), 0);
}

TEST(Dispatcher, ArgumentsAreReadInOrderAndTheFirstFailureAnswers) {
  Calls calls(echo_table());
  const std::string id = "0b6f7a4e-3c7d-4e53-9b8e-2f1c5d6a7b8c";
  struct Case {
    std::string_view name;
    std::string args;
    shell::CommandOutcome outcome;
  };
  // A UUID may come in capitals without hyphens and is answered in lower case with them:
  // 0B6F7A4E3C7D... gives 0b6f7a4e-3c7d-.... For a required argument a missing key and a null are
  // different errors; for an optional one both mean none. The order of the keys has no effect, and
  // keys that are not read, such as `other` or the `x` inside `selection`, are passed over.
  for (const Case& c : std::vector<Case>{
           {"get_matter", R"({"matterId":")" + id + R"("})", ok('"' + id + '"')},
           {"get_matter",
            R"({"matterId":")" + std::string("0B6F7A4E3C7D4E539B8E2F1C5D6A7B8C") + R"("})",
            ok('"' + id + '"')},
           {"get_matter", "{}",
            error("invalid args `matterId` for command `get_matter`: command get_matter missing "
                  "required key matterId")},
           {"get_matter", R"({"matterId":42})",
            error("invalid args `matterId` for command `get_matter`: invalid type: integer `42`, "
                  "expected a formatted UUID string")},
           {"get_matter", R"({"matterId":null})",
            error("invalid args `matterId` for command `get_matter`: invalid type: null, "
                  "expected a formatted UUID string")},
           {"get_matter", R"({"matterId":"not-a-uuid"})",
            error("invalid args `matterId` for command `get_matter`: UUID parsing failed: "
                  "invalid character: expected a hexadecimal digit or `-`, found 'n' at 1")},
           // Neither key: only the first is reported.
           {"edit_matter", "{}",
            error("invalid args `matterId` for command `edit_matter`: command edit_matter missing "
                  "required key matterId")},
           {"edit_matter", R"({"matterId":")" + id + R"("})",
            error("invalid args `details` for command `edit_matter`: command edit_matter missing "
                  "required key details")},
           // Optional arguments: absent and null are none; text is taken unchanged.
           {"add_connector", R"({"name":" a ","url":"https://x"})",
            ok(R"([" a ","https://x",null])")},
           {"add_connector", R"({"url":"https://x","tokenHeader":null,"name":"a"})",
            ok(R"(["a","https://x",null])")},
           {"add_connector", R"({"name":"a","url":"u","tokenHeader":"X-Token","other":1})",
            ok(R"(["a","u","X-Token"])")},
           {"add_connector", R"({"name":"a","url":"u","tokenHeader":5})",
            error("invalid args `tokenHeader` for command `add_connector`: invalid type: integer "
                  "`5`, expected a string")},
           {"add_connector", R"({"name":null,"url":"u"})",
            error("invalid args `name` for command `add_connector`: invalid type: null, expected "
                  "a string")},
           {"set_role_selection", R"({"role":"drafting"})", ok("null")},
           {"set_role_selection", R"({"role":"drafting","selection":null})", ok("null")},
           {"set_role_selection",
            R"({"role":"drafting","selection":{"provider":"openai","model":"m","x":1}})",
            ok(R"({"provider":"openai","model":"m"})")},
           {"set_role_selection", R"({"role":"drafting","selection":{"provider":"openai"}})",
            error("invalid args `selection` for command `set_role_selection`: missing field "
                  "`model`")},
           {"set_role_selection", R"({"role":"Drafting"})",
            error("invalid args `role` for command `set_role_selection`: unknown variant "
                  "`Drafting`, expected one of `conversation`, `extraction`, `drafting`, "
                  "`reading`, `analysis`, `review`")},
           {"set_connector_enabled", R"({"name":"a","enabled":"yes"})",
            error("invalid args `enabled` for command `set_connector_enabled`: invalid type: "
                  "string \"yes\", expected a boolean")},
           // Commands without arguments ignore the payload.
           {"list_matters", R"({"anything":[1,2]})", ok("[]")},
           {"close_matter", "{}", error("this matter is already closed")},
           {"delete_matter", "{}", error("internal error in delete_matter: disk on fire")},
       }) {
    EXPECT_EQ(describe(calls.call(c.name, c.args)), describe(c.outcome)) << c.name << " " << c.args;
  }
}

// Each call carries an id of its own, so an answer that reached the wrong caller would show a
// different id. A promise takes one value; a second set_value would throw.
TEST(Dispatcher, ManyCallsAtOnceAreEachAnsweredOnce) {
  Calls calls(echo_table());
  std::vector<std::future<shell::CommandOutcome>> answers;
  std::vector<std::string> ids;
  for (int i = 0; i < 50; ++i) {
    ids.push_back(Uuid::new_v4().to_string());
    auto answer = std::make_shared<std::promise<shell::CommandOutcome>>();
    answers.push_back(answer->get_future());
    ASSERT_TRUE(calls.dispatcher().invoke(
        "get_matter", R"({"matterId":")" + ids.back() + R"("})",
        [answer](shell::CommandOutcome o) { answer->set_value(std::move(o)); }));
  }
  // Read in the order of sending, whatever order the pool finished in; get() waits for those still
  // running.
  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(describe(answers[i].get()), describe(ok('"' + ids[i] + '"')));
}

}  // namespace
}  // namespace pelr::ipc
