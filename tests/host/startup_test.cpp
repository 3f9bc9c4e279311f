/*
 * Runs whole launches against data folders on disk and checks the returned app state, the files
 * left behind and the captured log records. Most tests follow one path: a first session writes
 * events and is closed, the folder is altered from outside, and a second launch must rebuild,
 * repair or refuse. The event log is the source and the read model is derived from it, so tests
 * damage the read file freely but expect the event file to stay in place. A session must end
 * before its files are edited, which is why sessions sit in inner blocks or helpers. The last
 * group goes through set_up_application, taking the folder from the environment and reading the
 * log from disk.
 */
#include "host/startup.h"

#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "actors/log_capture.h"
#include "base/scratch_dir.h"
#include "base/sqlite/connection.h"
#include "domain/matters/matter_event.h"
#include "domain/stream_ids.h"
#include "host/data_folder.h"
#include "host/databases.h"
#include "host/governing_law.h"
#include "host/logging.h"
#include "host/setup.h"
#include "launch_folder.h"
#include "readmodel/matter_queries.h"
#include "store/append.h"
#include "support/started_app.h"

namespace pelr::host {
namespace {

namespace fs = std::filesystem;
namespace settings = domain::settings;
using actors::testing::field;
using actors::testing::LogCapture;
using launch_folder::create_matter;
using launch_folder::database_files;
using launch_folder::DataFolder;
using launch_folder::execute;
using launch_folder::names_beginning;
using launch_folder::read_bytes;
using launch_folder::wait_until_closed;
using launch_folder::write_bytes;

// Compared whole with the first info record of a launch, so a change to the logged wording must be
// made here too.
constexpr std::string_view kRebuilt = "read model rebuilt from the event log at launch";

TEST(StartUp, FirstLaunchOnAnEmptyFolder) {
  DataFolder folder;
  // In place before start_up, because the records checked below are written during the launch
  // itself.
  LogCapture logs;
  auto started = start_up(folder.config());
  ASSERT_TRUE(started) << started.error();
  const AppState& state = *started->state;

  EXPECT_TRUE(fs::exists(folder.event_file()));
  EXPECT_TRUE(fs::exists(folder.read_file()));
  EXPECT_EQ(state.data_dir, folder.dir());
  // The same pointer, not an equal store: chat memory and the rest of the app append to one event
  // store.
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
  // With no settings events to fold, the actor must answer with the default-constructed value.
  EXPECT_EQ(*current, settings::DeploymentSettings{});
  const Uuid matter = create_matter(state, "Project Falcon");
  // Read through the pool and not from an actor, so it succeeds only if the new matter has reached
  // the read tables.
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
    // The tier changes twice with a corpus change between. Folding in order must end at
    // kServerManagedSingle and still keep kBringYourOwn; a fold that kept the first tier, or
    // dropped other fields on a tier change, would fail below.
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

  // Created after the first session, so that session's rebuild record is not counted and exactly
  // one info record is expected.
  LogCapture logs;
  auto second = start_up(folder.config());
  ASSERT_TRUE(second) << second.error();
  auto infos = logs.records_at(base::LogLevel::kInfo);
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(field(infos[0], "events_applied"), "1");  // the settings stream has no read table
  auto found = readmodel::find_matter(second->state->read_pool, matter);
  // Two checks in one: the outer value says the query succeeded, the inner one that a row was
  // found.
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
  // Order matters here: the rebuild is logged first, then the sweep, which works on the tables
  // just rebuilt. The one document left behind gives a repaired count of 1.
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
  // There is no WHERE clause, so every event is overwritten; the log holds just the one creation
  // event. The unknown type is what gets reported, not the number given as title. Column 17 in the
  // expected message is the closing quote of "created": the brace is column 1, "type" takes 2 to
  // 7, the colon 8 and "created" 9 to 17.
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
  // The event file exists although the launch failed, which shows that the event store was opened
  // before the read pool was tried.
  EXPECT_TRUE(fs::exists(folder.event_file()));
}

// Overwrites the first page of `table` in the closed database `file` with
// `bytes`: the schema still reads, the table does not.
void overwrite_root_page(const fs::path& file, std::string_view table, std::string_view bytes) {
  std::int64_t page_size = 0;
  std::int64_t root = 0;
  {
    auto db = base::sqlite::Connection::open(file.string(), {});
    ASSERT_TRUE(db) << db.error().message();
    auto size = db->prepare("PRAGMA page_size");
    ASSERT_TRUE(size && size->step().value_or(false));
    page_size = size->column_int64(0);
    // SQLite records for each table the number of the page where its b-tree starts; that is the
    // page to spoil.
    auto page = db->prepare("SELECT rootpage FROM sqlite_schema WHERE name = ?");
    ASSERT_TRUE(page && page->bind_text(1, table) && page->step().value_or(false));
    root = page->column_int64(0);
  }
  // The connection above is closed by the end of its block. The raw write waits for that, so
  // SQLite cannot write to the file afterwards and undo the damage.
  ASSERT_TRUE(wait_until_closed(file));
  // Opened for reading as well as writing because out alone would truncate the file, and the other
  // pages must survive.
  std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
  // SQLite numbers pages from 1, so page n starts at (n - 1) * page_size: with 4096-byte pages,
  // page 5 starts at byte 16384.
  out.seekp((root - 1) * page_size);
  // Capped at one page so that the neighbouring pages stay whole: of 8217 bytes given, a 4096-byte
  // page takes the first 4096.
  out.write(bytes.data(), static_cast<std::streamsize>(std::min<std::int64_t>(
                              page_size, static_cast<std::int64_t>(bytes.size()))));
}

// A data folder as a session with one matter left it, closed.
Uuid leave_a_session_with_a_matter(const DataFolder& folder) {
  // Stays default-constructed if the launch fails. The checks here are EXPECT because ASSERT
  // cannot be used in a function that returns a value.
  Uuid matter;
  {
    auto session = start_up(folder.config());
    EXPECT_TRUE(session) << session.error();
    if (session) matter = create_matter(*session->state, "Project Falcon");
  }
  EXPECT_TRUE(wait_until_closed(folder.read_file()));
  return matter;
}

// The read model is derived: a file SQLite cannot read as a database is kept
// under a dated name and the launch makes a new one from the event log.
TEST(StartUp, ADamagedReadModelIsSetAsideAndMadeAgainFromTheLog) {
  // Whole 33-byte sentences are added until 8192 is reached, so 249 of them make 8217 bytes,
  // enough to cover a 4096-byte page completely.
  std::string other_bytes;
  while (other_bytes.size() < 8192) other_bytes += "Counsel's notes, not a database. ";
  struct Case {
    std::string name;
    std::function<void(const fs::path&)> damage;
    std::string reason;
  };
  // The reasons differ by what is hit. Overwriting the start of the file destroys the SQLite
  // header, so it is no database at all; the other two leave the header readable and fail as a
  // malformed image.
  for (const Case& c : std::vector<Case>{
           {"overwritten with other bytes, journals too",
            [&](const fs::path& file) {
              write_bytes(file, other_bytes);
              write_bytes(file.string() + "-wal", "what was the log");
              write_bytes(file.string() + "-shm", "what was the index");
            },
            "file is not a database"},
           {"cut short after its first page",
            [](const fs::path& file) { fs::resize_file(file, 4096); },
            "database disk image is malformed"},
           {"a table's first page overwritten, its schema whole",
            [&](const fs::path& file) { overwrite_root_page(file, "matters", other_bytes); },
            "database disk image is malformed"},
       }) {
    SCOPED_TRACE(c.name);
    DataFolder folder;
    const Uuid matter = leave_a_session_with_a_matter(folder);
    c.damage(folder.read_file());
    // Taken after the damage and before the launch, as this is the state the set-aside files must
    // match.
    const auto damaged = database_files(folder.read_file());
    struct stat events_before {};
    ASSERT_EQ(::stat(folder.event_file().c_str(), &events_before), 0);

    test_support::SteppingClock clock;
    clock.freeze();  // 2025-03-01T09:15:00Z
    StartupConfig config = folder.config();
    // The config holds only a pointer. The clock is declared before the started app and so
    // outlives it.
    config.clock = &clock;
    LogCapture logs;
    auto started = start_up(config);
    ASSERT_TRUE(started) << started.error();

    // The matter can only have come from the event log, since the new read file started without
    // it.
    auto found = readmodel::find_matter(started->state->read_pool, matter);
    ASSERT_TRUE(found && *found);
    EXPECT_EQ((*found)->title, "Project Falcon");
    // Kept byte for byte, the journals beside it under the same name.
    const std::string aside = "pellarion.sqlite3.damaged-20250301T091500Z";
    EXPECT_EQ(database_files(folder.dir() / aside), damaged);

    auto warnings = logs.records_at(base::LogLevel::kWarn);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].target, "pelr_lib");
    EXPECT_EQ(warnings[0].message,
              "the read-model database is damaged or not a database; it was set aside and a new "
              "one is rebuilt from the event log");
    EXPECT_EQ(field(warnings[0], "set_aside"), aside);
    EXPECT_EQ(field(warnings[0], "reason"), c.reason);

    // The event store is the same file, in its place, and nothing of it moved.
    struct stat events_after {};
    ASSERT_EQ(::stat(folder.event_file().c_str(), &events_after), 0);
    // An unchanged inode shows the event file was not replaced by a copy, which equal contents
    // alone would not show.
    EXPECT_EQ(events_after.st_ino, events_before.st_ino);
    // The trailing dot matters: it matches a name such as
    // pellarion-events.sqlite3.damaged-20250301T091500Z but not the -wal and -shm journals, which
    // may rightly be there.
    EXPECT_EQ(names_beginning(folder.dir(), "pellarion-events.sqlite3."),
              std::vector<std::string>{});
  }
}

// The frozen clock makes this launch derive the very name that is already taken, so the newly
// damaged file must go to the same name with -2 added.
TEST(StartUp, AnEarlierSetAsideFileIsNeverReplaced) {
  DataFolder folder;
  leave_a_session_with_a_matter(folder);
  write_bytes(folder.read_file(), "not a database, again");
  const fs::path earlier = folder.dir() / "pellarion.sqlite3.damaged-20250301T091500Z";
  write_bytes(earlier, "set aside at the launch before");
  test_support::SteppingClock clock;
  clock.freeze();
  StartupConfig config = folder.config();
  config.clock = &clock;
  auto started = start_up(config);
  ASSERT_TRUE(started) << started.error();
  EXPECT_EQ(read_bytes(earlier), "set aside at the launch before");
  EXPECT_EQ(read_bytes(earlier.string() + "-2"), "not a database, again");
}

// A file SQLite reads as a database, if not one of ours, is the read model
// to prepare: nothing is set aside.
TEST(StartUp, AnEmptyOrForeignDatabaseIsPreparedWhereItIs) {
  struct Case {
    std::string name;
    std::function<void(const fs::path&)> make;
  };
  // SQLite accepts a file of zero bytes as a database without tables, so the first case is not
  // damage.
  for (const Case& c : std::vector<Case>{
           {"an empty file", [](const fs::path& file) { write_bytes(file, ""); }},
           {"a database without our tables",
            [](const fs::path& file) { execute(file, "CREATE TABLE notes (body TEXT)"); }},
       }) {
    SCOPED_TRACE(c.name);
    DataFolder folder;
    c.make(folder.read_file());
    struct stat before {};
    ASSERT_EQ(::stat(folder.read_file().c_str(), &before), 0);
    LogCapture logs;
    auto started = start_up(folder.config());
    ASSERT_TRUE(started) << started.error();
    struct stat after {};
    ASSERT_EQ(::stat(folder.read_file().c_str(), &after), 0);
    // The same inode means the tables were added to this very file rather than to a new one put in
    // its place.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(names_beginning(folder.dir(), "pellarion.sqlite3.damaged"),
              std::vector<std::string>{});
    EXPECT_TRUE(logs.records_at(base::LogLevel::kWarn).empty());
  }
}

// Makes this thread (only) meet file modes as the user nobody does, while it
// lives: as root it would pass them all. Does nothing for another user.
class AsNobody {
 public:
  // Linux keeps separate user and group ids for file access, set per thread. Changing only those
  // leaves the effective user as root, which is what lets the destructor change them back.
  AsNobody() : root_(::geteuid() == 0) {
    if (!root_) return;
    ::setfsgid(kNobody);
    ::setfsuid(kNobody);
  }
  ~AsNobody() {
    if (!root_) return;
    ::setfsuid(0);
    ::setfsgid(0);
  }
  // A copy's destructor would give root's access back while the first object is still meant to
  // hold it off.
  AsNobody(const AsNobody&) = delete;
  AsNobody& operator=(const AsNobody&) = delete;

 private:
  static constexpr uid_t kNobody = 65534;
  // Decided once in the constructor, so the destructor restores the ids exactly when they were
  // changed.
  bool root_;
};

// A file the program may read but not write is whole: the opening fails as
// it always did, and the file stays where it is.
TEST(StartUp, AReadModelThatMayNotBeWrittenStillFailsToOpen) {
  DataFolder folder;
  execute(folder.read_file(), "CREATE TABLE notes (body TEXT)");
  const std::string bytes = read_bytes(folder.read_file());
  // Its folder open to anyone, so that a move aside would succeed if tried.
  fs::permissions(folder.dir().parent_path(), fs::perms::others_exec, fs::perm_options::add);
  fs::permissions(folder.dir(), fs::perms::all);
  // Not even the owner may write, so the test holds for an ordinary user as well as for root
  // acting as nobody.
  fs::permissions(folder.read_file(),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // The lambda limits the changed identity to the opening. It ends before the checks below, which
  // read the files with the test's own rights again.
  Result<base::sqlite::Pool> pool = [&] {
    AsNobody nobody;
    return open_read_pool(folder.config().read_model_url);
  }();
  ASSERT_FALSE(pool);
  EXPECT_EQ(pool.error().message(), "attempt to write a readonly database");
  EXPECT_EQ(read_bytes(folder.read_file()), bytes);
  EXPECT_EQ(names_beginning(folder.dir(), "pellarion.sqlite3.damaged"), std::vector<std::string>{});
}

TEST(StartUp, EventStoreFailureLeavesTheReadModelUntouched) {
  DataFolder folder;
  std::ofstream(folder.dir() / "blocked") << "a file where a folder should be";
  StartupConfig config = folder.config();
  // The parent of this path is a regular file, so neither the folder nor the database can be
  // created, even by root.
  config.event_store_url = sqlite_url(folder.dir() / "blocked" / "events.sqlite3");
  auto started = start_up(config);
  ASSERT_FALSE(started);
  EXPECT_TRUE(started.error().starts_with("failed to open event store: ")) << started.error();
  // The launch stops at the event store, before the read file would have been created.
  EXPECT_FALSE(fs::exists(folder.read_file()));
}

// The launch as the product runs it, with the data folder from XDG_DATA_HOME.
class LaunchSetUp : public ::testing::Test {
 protected:
  // The variable is read by set_up_application and belongs to the whole process, so TearDown must
  // unset it or later tests would see this folder.
  void SetUp() override { ::setenv("XDG_DATA_HOME", scratch_.path().c_str(), 1); }
  void TearDown() override {
    ::unsetenv("XDG_DATA_HOME");
    // Takes the process-wide log sink away while the folder still exists; scratch_ is destroyed
    // only after TearDown.
    base::install_log_sink(nullptr, {});
  }
  fs::path data_dir() const { return scratch_.path() / "app.pellarion.test"; }
  // Flushes first, because records may not have reached the disk yet. Returns the whole text of
  // the first file found, which is enough for one launch in a fresh folder, or an empty string if
  // there is none, so that a search in it fails.
  std::string log_text() const {
    EXPECT_TRUE(flush_logging(std::chrono::seconds(5)));
    for (const auto& entry : fs::directory_iterator(data_dir() / "logs")) {
      std::ifstream in(entry.path());
      return std::string(std::istreambuf_iterator<char>(in), {});
    }
    return "";
  }

  pelr::testing::ScratchDir scratch_;
};

TEST_F(LaunchSetUp, MakesTheDataFolderLogsAndDatabases) {
  auto started = set_up_application("app.pellarion.test");
  ASSERT_TRUE(started) << started.error();
  struct stat info {};
  ASSERT_EQ(::stat(data_dir().c_str(), &info), 0);
  // The mask drops the file-type bits and leaves the permissions: only the owner may enter the
  // data folder.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(fs::exists(data_dir() / "pellarion.sqlite3"));
  EXPECT_TRUE(fs::exists(data_dir() / "pellarion-events.sqlite3"));
  // Matches from the level to the line's end, so the time before it may vary while any further
  // field after events_applied=0 would fail.
  EXPECT_NE(log_text().find(" INFO pelr_lib: read model rebuilt from the event log at launch "
                            "events_applied=0\n"),
            std::string::npos);
}

TEST_F(LaunchSetUp, FailureIsLoggedWithItsText) {
  // SQLite creates a database file but not its folder, so the data folder has to exist before the
  // blocking index is planted.
  fs::create_directories(data_dir());
  execute(data_dir() / "pellarion.sqlite3", "CREATE TABLE x (a); CREATE INDEX matters ON x (a);");
  auto started = set_up_application("app.pellarion.test");
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), "failed to open read pool: there is already an index named matters");
  // The text returned to the caller must also reach the log file, which therefore has to be
  // working before the databases are opened.
  EXPECT_NE(log_text().find("ERROR pelr_lib: Pellarion failed to start error=failed to open read "
                            "pool: there is already an index named matters\n"),
            std::string::npos);
}

TEST_F(LaunchSetUp, UncreatableDataFolder) {
  // With a plain file in place of the data root, creating the folder below it fails for any user,
  // root included, which taking away permissions would not ensure.
  fs::remove_all(scratch_.path());
  std::ofstream(scratch_.path()) << "a file where the data root should be";
  auto started = set_up_application("app.pellarion.test");
  // The folder is put back before the first ASSERT, which may leave the test early, so that
  // scratch_ finds a folder again when it is destroyed.
  fs::remove(scratch_.path());
  fs::create_directory(scratch_.path());
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), "failed to resolve database path: Not a directory");
}

}  // namespace
}  // namespace pelr::host
