#include "host/startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "actors/log_capture.h"
#include "base/scratch_dir.h"
#include "base/sqlite/connection.h"
#include "domain/matters/matter_event.h"
#include "domain/stream_ids.h"
#include "host/data_folder.h"
#include "host/governing_law.h"
#include "host/logging.h"
#include "host/setup.h"
#include "readmodel/matter_queries.h"
#include "store/append.h"

namespace pelr::host {
namespace {

namespace fs = std::filesystem;
namespace settings = domain::settings;
using actors::testing::field;
using actors::testing::LogCapture;
using domain::matters::Jurisdiction;

constexpr std::string_view kRebuilt = "read model rebuilt from the event log at launch";

// A data folder in a scratch directory and the start-up configuration for it.
class DataFolder {
 public:
  StartupConfig config() const {
    const std::string read_url = sqlite_url(dir() / kReadModelFileName);
    return StartupConfig{.event_store_url = derive_event_store_url(read_url),
                         .read_model_url = read_url,
                         .data_dir = dir(),
                         .key_service = "app.pellarion.test"};
  }
  fs::path dir() const { return scratch_.path() / "app"; }
  fs::path event_file() const { return dir() / "pellarion-events.sqlite3"; }
  fs::path read_file() const { return dir() / "pellarion.sqlite3"; }

  DataFolder() { EXPECT_TRUE(create_data_dir(dir())); }

 private:
  testing::ScratchDir scratch_;
};

Uuid create_matter(const AppState& state, std::string title) {
  auto id = actors::ask_command(
      state.commands, actors::CreateMatter{
                          .title = std::move(title),
                          .client = "Acme",
                          .governing_law = Jurisdiction::kEnglandAndWales,
                          .jurisdictions = {Jurisdiction::kEnglandAndWales, Jurisdiction::kIndia}});
  EXPECT_TRUE(id) << id.error().message();
  return id ? *id : Uuid();
}

void execute(const fs::path& file, std::string_view sql) {
  auto db = base::sqlite::Connection::open(file.string(), {});
  ASSERT_TRUE(db) << db.error().message();
  ASSERT_TRUE(db->execute(sql));
}

TEST(StartUp, FirstLaunchOnAnEmptyFolder) {
  DataFolder folder;
  LogCapture logs;
  auto started = start_up(folder.config());
  ASSERT_TRUE(started) << started.error();
  const AppState& state = *started->state;

  EXPECT_TRUE(fs::exists(folder.event_file()));
  EXPECT_TRUE(fs::exists(folder.read_file()));
  EXPECT_EQ(state.data_dir, folder.dir());
  EXPECT_EQ(state.chat_memory.store, state.event_store);

  // The rebuild is logged even for no events; a sweep that removed nothing is not.
  auto infos = logs.records_at(base::LogLevel::kInfo);
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0].target, "pelr_lib");
  EXPECT_EQ(infos[0].message, kRebuilt);
  EXPECT_EQ(field(infos[0], "events_applied"), "0");
  EXPECT_TRUE(logs.records_at(base::LogLevel::kError).empty());

  // Every actor answers, and a change reaches the read tables the commands query.
  auto current = actors::ask(state.settings, actors::GetSettings{});
  ASSERT_TRUE(current);
  EXPECT_EQ(*current, settings::DeploymentSettings{});
  const Uuid matter = create_matter(state, "Project Falcon");
  auto preamble = governing_law_preamble(state.read_pool, matter);
  ASSERT_TRUE(preamble);
  EXPECT_TRUE(preamble->starts_with(
      "This matter is governed by the law of England and Wales. Other jurisdictions are in scope "
      "for this deal: India."));
}

TEST(StartUp, LaterLaunchRebuildsAndFoldsTheSettings) {
  DataFolder folder;
  Uuid matter;
  {
    auto first = start_up(folder.config());
    ASSERT_TRUE(first) << first.error();
    const AppState& state = *first->state;
    matter = create_matter(state, "Project Falcon");
    for (settings::SettingsEvent change : std::vector<settings::SettingsEvent>{
             settings::ModelTierChanged{settings::ModelTier::kServerManagedTeam},
             settings::CorpusModeChanged{settings::CorpusMode::kBringYourOwn},
             settings::ModelTierChanged{settings::ModelTier::kServerManagedSingle}}) {
      auto changed =
          actors::ask_command(state.commands, actors::ChangeSettings{change, state.settings});
      ASSERT_TRUE(changed) << changed.error().message();
    }
  }
  // The read tables are emptied behind the log's back: the next launch refills them.
  execute(folder.read_file(), "DELETE FROM matters");

  LogCapture logs;
  auto second = start_up(folder.config());
  ASSERT_TRUE(second) << second.error();
  auto infos = logs.records_at(base::LogLevel::kInfo);
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(field(infos[0], "events_applied"), "1");  // the settings stream has no read table
  auto found = readmodel::find_matter(second->state->read_pool, matter);
  ASSERT_TRUE(found && *found);
  EXPECT_EQ((*found)->title, "Project Falcon");
  auto current = actors::ask(second->state->settings, actors::GetSettings{});
  ASSERT_TRUE(current);
  EXPECT_EQ(current->tier, settings::ModelTier::kServerManagedSingle);
  EXPECT_EQ(current->corpus_mode, settings::CorpusMode::kBringYourOwn);
}

TEST(StartUp, SweepRemovesChildrenOfAMatterDeletedWithoutItsCascade) {
  DataFolder folder;
  {
    auto first = start_up(folder.config());
    ASSERT_TRUE(first);
    const AppState& state = *first->state;
    const Uuid matter = create_matter(state, "Project Falcon");
    auto document = actors::ask_command(
        state.commands,
        actors::AttachDocument{
            .matter_id = matter, .source_path = "/cases/falcon/spa.pdf", .title = "SPA"});
    ASSERT_TRUE(document) << document.error().message();
    // The deletion was recorded, but the cascade never reached the document.
    auto deleted = store::append_to_stream<domain::matters::MatterEventCodec>(
        *state.event_store, domain::matter_stream_id(matter), store::ExpectedVersion::exact(1),
        {store::build_event_envelope<domain::matters::MatterEventCodec>(
            Uuid::new_v4(), std::nullopt, std::nullopt, domain::matters::Deleted{UtcTime::now()})});
    ASSERT_TRUE(deleted) << deleted.error().message();
  }
  LogCapture logs;
  auto second = start_up(folder.config());
  ASSERT_TRUE(second) << second.error();
  auto infos = logs.records_at(base::LogLevel::kInfo);
  ASSERT_EQ(infos.size(), 2u);
  EXPECT_EQ(infos[0].message, kRebuilt);
  EXPECT_EQ(infos[1].target, "pelr_lib");
  EXPECT_EQ(infos[1].message,
            "detached documents, drafts, tables or chat threads left behind by a matter deleted "
            "before the delete cascade existed");
  EXPECT_EQ(field(infos[1], "repaired"), "1");
}

TEST(StartUp, CorruptEventRowStopsTheLaunchWithTheFullDecodingMessage) {
  DataFolder folder;
  {
    auto first = start_up(folder.config());
    ASSERT_TRUE(first);
    create_matter(*first->state, "Project Falcon");
  }
  execute(folder.event_file(),
          R"(UPDATE pellarion_events SET data = '{"type":"created","title":7}')");
  auto second = start_up(folder.config());
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(),
            "could not rebuild the local index from the event log: failed to deserialize JSON for "
            "field 'data': unknown variant `created`, expected one of `matterCreated`, "
            "`directoryTrusted`, `closed`, `detailsEdited`, `reopened`, `deleted` at line 1 "
            "column 17\n\nYour matters and conversations are still safe in the event log \u2014 "
            "only the searchable index could not be rebuilt.");
}

TEST(StartUp, ReadPoolFailureComesAfterTheEventStore) {
  DataFolder folder;
  // An index where the matters table belongs: creating the table fails.
  execute(folder.read_file(), "CREATE TABLE x (a); CREATE INDEX matters ON x (a);");
  auto started = start_up(folder.config());
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), "failed to open read pool: there is already an index named matters");
  EXPECT_TRUE(fs::exists(folder.event_file()));
}

TEST(StartUp, EventStoreFailureLeavesTheReadModelUntouched) {
  DataFolder folder;
  std::ofstream(folder.dir() / "blocked") << "a file where a folder should be";
  StartupConfig config = folder.config();
  config.event_store_url = sqlite_url(folder.dir() / "blocked" / "events.sqlite3");
  auto started = start_up(config);
  ASSERT_FALSE(started);
  EXPECT_TRUE(started.error().starts_with("failed to open event store: ")) << started.error();
  EXPECT_FALSE(fs::exists(folder.read_file()));
}

// The launch as the product runs it, with the data folder from XDG_DATA_HOME.
class LaunchSetUp : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("XDG_DATA_HOME", scratch_.path().c_str(), 1); }
  void TearDown() override {
    ::unsetenv("XDG_DATA_HOME");
    base::install_log_sink(nullptr, {});
  }
  fs::path data_dir() const { return scratch_.path() / "app.pellarion.test"; }
  std::string log_text() const {
    EXPECT_TRUE(flush_logging(std::chrono::seconds(5)));
    for (const auto& entry : fs::directory_iterator(data_dir() / "logs")) {
      std::ifstream in(entry.path());
      return std::string(std::istreambuf_iterator<char>(in), {});
    }
    return "";
  }

  testing::ScratchDir scratch_;
};

TEST_F(LaunchSetUp, MakesTheDataFolderLogsAndDatabases) {
  auto started = set_up_application("app.pellarion.test");
  ASSERT_TRUE(started) << started.error();
  struct stat info {};
  ASSERT_EQ(::stat(data_dir().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(fs::exists(data_dir() / "pellarion.sqlite3"));
  EXPECT_TRUE(fs::exists(data_dir() / "pellarion-events.sqlite3"));
  EXPECT_NE(log_text().find(" INFO pelr_lib: read model rebuilt from the event log at launch "
                            "events_applied=0\n"),
            std::string::npos);
}

TEST_F(LaunchSetUp, FailureIsLoggedWithItsText) {
  fs::create_directories(data_dir());
  execute(data_dir() / "pellarion.sqlite3", "CREATE TABLE x (a); CREATE INDEX matters ON x (a);");
  auto started = set_up_application("app.pellarion.test");
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), "failed to open read pool: there is already an index named matters");
  EXPECT_NE(log_text().find("ERROR pelr_lib: Pellarion failed to start error=failed to open read "
                            "pool: there is already an index named matters\n"),
            std::string::npos);
}

TEST_F(LaunchSetUp, UncreatableDataFolder) {
  fs::remove_all(scratch_.path());
  std::ofstream(scratch_.path()) << "a file where the data root should be";
  auto started = set_up_application("app.pellarion.test");
  fs::remove(scratch_.path());
  fs::create_directory(scratch_.path());
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), "failed to resolve database path: Not a directory");
}

}  // namespace
}  // namespace pelr::host
