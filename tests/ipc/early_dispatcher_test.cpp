// The first screen's reads answered before the set-up ends: on a real launch
// over a log written by the application, each is answered once the groups it
// reads are committed, with the text the application's dispatcher gives after
// the set-up; everything else waits, and a later failure still fails the
// set-up.

#include "ipc/early_dispatcher.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "base/json/reader.h"
#include "base/scratch_dir.h"
#include "base/sqlite/connection.h"
#include "domain/matters/matter_event.h"
#include "domain/stream_ids.h"
#include "ipc/application_commands.h"
#include "ipc/dispatcher.h"
#include "readmodel/row_counts.h"
#include "store/append.h"
#include "support/open_files.h"
#include "support/started_app.h"

namespace pelr::ipc {
namespace {

using domain::matters::Jurisdiction;
using readmodel::TableGroup;

constexpr auto kWaitLimit = std::chrono::minutes(1);

// One call's answer, kept for the test to wait on.
struct Answer {
  std::promise<shell::CommandOutcome> promise;
  std::shared_future<shell::CommandOutcome> future = promise.get_future().share();
  shell::Responder responder() {
    return [this](shell::CommandOutcome outcome) { promise.set_value(std::move(outcome)); };
  }
  bool arrived() const { return future.wait_for(kWaitLimit) == std::future_status::ready; }
  std::string text() const {
    const shell::CommandOutcome& outcome = future.get();
    return outcome ? *outcome : "error: " + outcome.error();
  }
};

class EarlyReads : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(host::create_data_dir(dir())); }

  std::filesystem::path dir() const { return scratch_.path() / "app"; }

  host::StartupConfig config(host::StartupProgress& progress) {
    const std::string read_url = host::sqlite_url(dir() / host::kReadModelFileName);
    return {.event_store_url = host::derive_event_store_url(read_url),
            .read_model_url = read_url,
            .data_dir = dir(),
            .key_service = "app.pellarion.test",
            .clock = &clock_,
            .progress = &progress};
  }

  // The log of an earlier launch: two matters, one of them closed, with
  // documents, and a matter whose deletion never reached its document (the
  // sweep of the next launch detaches it).
  void write_log() {
    auto started = test_support::start_app(dir(), clock_);
    ASSERT_TRUE(started) << started.error();
    const host::AppState& state = *started->state;
    Uuid falcon = matter(state, "Project Falcon");
    attach(state, falcon, "/cases/falcon/spa.pdf");
    attach(state, falcon, "/cases/falcon/disclosure.docx");
    Uuid osprey = matter(state, "Project Osprey");
    ASSERT_TRUE(actors::ask_command(state.commands, actors::CloseMatter{osprey}));
    Uuid heron = matter(state, "Project Heron");
    attach(state, heron, "/cases/heron/lease.pdf");
    auto deleted = store::append_to_stream<domain::matters::MatterEventCodec>(
        *state.event_store, domain::matter_stream_id(heron), store::ExpectedVersion::any(),
        {store::build_event_envelope<domain::matters::MatterEventCodec>(
            Uuid::new_v4(), std::nullopt, std::nullopt, domain::matters::Deleted{UtcTime::now()})});
    ASSERT_TRUE(deleted) << deleted.error().message();
    events_ = state.event_store;
  }

  static Uuid matter(const host::AppState& state, std::string title) {
    auto id = actors::ask_command(
        state.commands, actors::CreateMatter{.title = std::move(title),
                                             .client = "Acme",
                                             .governing_law = Jurisdiction::kEnglandAndWales,
                                             .jurisdictions = {Jurisdiction::kEnglandAndWales}});
    EXPECT_TRUE(id) << id.error().message();
    return id ? *id : Uuid();
  }

  static void attach(const host::AppState& state, const Uuid& matter_id, std::string path) {
    auto document = actors::ask_command(
        state.commands,
        actors::AttachDocument{.matter_id = matter_id, .source_path = path, .title = path});
    EXPECT_TRUE(document) << document.error().message();
  }

  pelr::testing::ScratchDir scratch_;
  test_support::SteppingClock clock_;
  base::TaskPool pool_;
  std::shared_ptr<const store::SqlEventStore> events_;
};

TEST_F(EarlyReads, AnsweredOnceTheirGroupsAreCommittedWithTheSetUpsOwnAnswers) {
  write_log();
  events_.reset();
  // The read tables are emptied behind the log's back: a read before the
  // rebuild committed them would see them so.
  {
    auto db = base::sqlite::Connection::open((dir() / host::kReadModelFileName).string(), {});
    ASSERT_TRUE(db) << db.error().message();
    ASSERT_TRUE(db->execute("DELETE FROM matters; DELETE FROM documents"));
  }
  auto progress = std::make_shared<host::StartupProgress>();
  EarlyDispatcher early(early_application_commands(), progress, pool_);

  // Sent before the set-up starts, as the page does while it loads.
  Answer roster;
  Answer keys;
  shell::Responder respond = roster.responder();
  ASSERT_TRUE(early.try_invoke("list_matters", "{}", respond));
  EXPECT_FALSE(respond);  // taken
  respond = keys.responder();
  ASSERT_TRUE(early.try_invoke("list_provider_key_states", "{}", respond));
  // Writes, and reads of what the rest of the set-up still changes, wait.
  for (std::string_view name : {"create_matter", "delete_matter", "get_system_status",
                                "list_documents", "get_deployment_settings"}) {
    respond = [](shell::CommandOutcome) {};
    EXPECT_FALSE(early.try_invoke(name, "{}", respond)) << name;
    EXPECT_TRUE(respond) << name;  // left to the caller
  }

  // The set-up is held just after the documents are committed, until the
  // roster has been answered (or a minute has passed): an answer given then
  // came before the rest of the rebuild and before the sweep.
  bool answered_during_set_up = false;
  std::uint32_t documents_then = 0;
  progress->when_ready(std::array{TableGroup::kDocuments}, [&](const host::EarlyHandles& handles) {
    answered_during_set_up = roster.arrived();
    auto counted = readmodel::count_rows(handles.read_pool, readmodel::CountedTable::kDocuments);
    documents_then = counted ? *counted : 0;
  });
  auto started = host::start_up(config(*progress));
  ASSERT_TRUE(started) << started.error();
  EXPECT_TRUE(answered_during_set_up);
  ASSERT_TRUE(keys.arrived());

  // The sweep detached the deleted matter's document after the early answer ...
  EXPECT_EQ(documents_then, 3u);
  auto documents_now =
      readmodel::count_rows(started->state->read_pool, readmodel::CountedTable::kDocuments);
  ASSERT_TRUE(documents_now);
  EXPECT_EQ(*documents_now, 2u);

  // ... and yet both answers are the application's own after the set-up.
  Dispatcher dispatcher(application_commands(), started->state, pool_);
  for (const auto& [name, answer] :
       {std::pair{"list_matters", &roster}, {"list_provider_key_states", &keys}}) {
    Answer after;
    ASSERT_TRUE(dispatcher.invoke(name, "{}", after.responder()));
    ASSERT_TRUE(after.arrived());
    EXPECT_EQ(answer->text(), after.text()) << name;
  }
  auto listed = json::parse(roster.text());
  ASSERT_TRUE(listed) << roster.text();
  EXPECT_EQ(listed->as_array()->size(), 2u);
}

// With comparison tables, the roster's flagged counts need the tables: a
// launch with no counts worked out before waits for the rebuilt tables; the
// next launch over the same log takes the counts the first one kept and
// answers before the tables are rebuilt. Both answers are the set-up's own.
TEST_F(EarlyReads, TheRosterWaitsForTheTablesOnlyUntilALaunchHasCountedThem) {
  {
    auto started = test_support::start_app(dir(), clock_);
    ASSERT_TRUE(started) << started.error();
    const host::AppState& state = *started->state;
    Uuid falcon = matter(state, "Project Falcon");
    auto document = actors::ask_command(
        state.commands,
        actors::AttachDocument{
            .matter_id = falcon, .source_path = "/cases/falcon/spa.pdf", .title = "SPA"});
    ASSERT_TRUE(document) << document.error().message();
    auto table = actors::ask_command(state.commands, actors::CreateTable{falcon, "Terms"});
    ASSERT_TRUE(table) << table.error().message();
    auto column = actors::ask_command(state.commands, actors::AddColumn{table->id, "Price", "?"});
    ASSERT_TRUE(column) << column.error().message();
    // An answer without a citation is flagged.
    ASSERT_TRUE(actors::ask_command(
        state.commands, actors::RecordCell{table->id, domain::tabular::CellExtracted{
                                                          *document, column->id, "1", {}}}));
  }
  for (bool counted_before : {false, true}) {
    SCOPED_TRACE(counted_before ? "the next launch" : "the first launch");
    auto progress = std::make_shared<host::StartupProgress>();
    EarlyDispatcher early(early_application_commands(), progress, pool_);
    Answer roster;
    shell::Responder respond = roster.responder();
    ASSERT_TRUE(early.try_invoke("list_matters", "{}", respond));
    // Told of first at the tables' commit, before anything that waits for it.
    bool answered_before_the_tables = false;
    progress->when_ready(std::array{TableGroup::kTabular}, [&](const host::EarlyHandles&) {
      answered_before_the_tables =
          counted_before
              ? roster.arrived()
              : roster.future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    auto started = host::start_up(config(*progress));
    ASSERT_TRUE(started) << started.error();
    EXPECT_EQ(answered_before_the_tables, counted_before);

    Dispatcher dispatcher(application_commands(), started->state, pool_);
    Answer after;
    ASSERT_TRUE(dispatcher.invoke("list_matters", "{}", after.responder()));
    ASSERT_TRUE(roster.arrived() && after.arrived());
    EXPECT_EQ(roster.text(), after.text());
    auto listed = json::parse(roster.text());
    ASSERT_TRUE(listed) << roster.text();
    EXPECT_EQ((*listed->as_array())[0].get("flaggedCitationCount").as_u64(), 1u);
    pool_.wait_idle();
  }
}

TEST_F(EarlyReads, AFailureAfterAnEarlyAnswerStillFailsTheSetUp) {
  write_log();
  // A draft stream whose id is no UUID: the rebuild fails at its last group.
  auto broken = store::append_to_stream<domain::matters::MatterEventCodec>(
      *events_, "draft-broken", store::ExpectedVersion::any(),
      {store::build_event_envelope<domain::matters::MatterEventCodec>(
          Uuid::new_v4(), std::nullopt, std::nullopt, domain::matters::Closed{})});
  ASSERT_TRUE(broken) << broken.error().message();
  events_.reset();

  auto progress = std::make_shared<host::StartupProgress>();
  EarlyDispatcher early(early_application_commands(), progress, pool_);
  Answer roster;
  shell::Responder respond = roster.responder();
  ASSERT_TRUE(early.try_invoke("list_matters", "{}", respond));

  auto started = host::start_up(config(*progress));
  ASSERT_FALSE(started);
  EXPECT_TRUE(started.error().starts_with("could not rebuild the local index from the event log: "))
      << started.error();
  ASSERT_TRUE(roster.arrived());
  auto listed = json::parse(roster.text());
  ASSERT_TRUE(listed) << roster.text();
  EXPECT_EQ(listed->as_array()->size(), 2u);

  // A call taken once the set-up has failed is dropped, never answered.
  std::weak_ptr<int> watch;
  {
    auto token = std::make_shared<int>(0);
    watch = token;
    respond = [token](shell::CommandOutcome) { ADD_FAILURE() << "answered after the failure"; };
  }
  ASSERT_TRUE(early.try_invoke("list_matters", "{}", respond));
  pool_.wait_idle();
  EXPECT_TRUE(watch.expired());
}

// Damage that no rebuild reaches (the flagged counts' memo, which outlives
// rebuilds) met by the roster's early read: the launch sets the file aside
// and makes it anew before it ends, and the roster is answered from the new
// file, with every matter, as the set-up's own answer.
TEST_F(EarlyReads, ARosterThatMeetsDamageIsAnsweredFromTheFileMadeAnew) {
  constexpr std::size_t kMatters = 150;
  {
    auto started = test_support::start_app(dir(), clock_);
    ASSERT_TRUE(started) << started.error();
    const host::AppState& state = *started->state;
    for (std::size_t i = 0; i < kMatters; ++i) {
      Uuid id = matter(state, "Matter " + std::to_string(i));
      ASSERT_TRUE(actors::ask_command(state.commands, actors::CreateTable{id, "Terms"}));
    }
    // Listing the roster keeps every matter's count in the memo.
    Dispatcher dispatcher(application_commands(), started->state, pool_);
    Answer listed;
    ASSERT_TRUE(dispatcher.invoke("list_matters", "{}", listed.responder()));
    ASSERT_TRUE(listed.arrived());
    pool_.wait_idle();
  }
  const std::filesystem::path file = dir() / host::kReadModelFileName;
  // The session's last copy into the file must not write over the damage.
  ASSERT_TRUE(test_support::wait_until_closed(file));
  std::vector<std::int64_t> memo_leaves;
  {
    auto db = base::sqlite::Connection::open(file.string(), {.create = false});
    ASSERT_TRUE(db) << db.error().message();
    auto pages = db->prepare(
        "SELECT pageno FROM dbstat WHERE name = 'flagged_citation_counts' AND pagetype = 'leaf' "
        "ORDER BY path");
    ASSERT_TRUE(pages);
    while (pages->step().value_or(false)) memo_leaves.push_back(pages->column_int64(0));
  }
  ASSERT_GE(memo_leaves.size(), 2u) << "the memo has no page below its root";
  {
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp((memo_leaves.back() - 1) * 4096);
    out.write(std::string(4096, '\xa5').data(), 4096);
  }

  auto progress = std::make_shared<host::StartupProgress>();
  EarlyDispatcher early(early_application_commands(), progress, pool_);
  Answer roster;
  shell::Responder respond = roster.responder();
  ASSERT_TRUE(early.try_invoke("list_matters", "{}", respond));
  auto started = host::start_up(config(*progress));
  ASSERT_TRUE(started) << started.error();
  ASSERT_TRUE(roster.arrived());

  Dispatcher dispatcher(application_commands(), started->state, pool_);
  Answer after;
  ASSERT_TRUE(dispatcher.invoke("list_matters", "{}", after.responder()));
  ASSERT_TRUE(after.arrived());
  EXPECT_EQ(roster.text(), after.text());
  auto listed = json::parse(roster.text());
  ASSERT_TRUE(listed) << roster.text();
  EXPECT_EQ(listed->as_array()->size(), kMatters);
  std::size_t set_aside = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir())) {
    set_aside += entry.path().filename().string().starts_with("pellarion.sqlite3.damaged-");
  }
  EXPECT_EQ(set_aside, 1u);
  pool_.wait_idle();
}

}  // namespace
}  // namespace pelr::ipc
