// Damage inside a read-model file whose header is whole, as a disk does it:
// SQLite opens the file and finds the damage only when a statement reaches the
// page. The pages are chosen from the file itself (SQLite's dbstat table and
// the header's freelist), never by an offset that happens to work.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "actors/log_capture.h"
#include "base/sqlite/connection.h"
#include "host/damage_record.h"
#include "host/databases.h"
#include "launch_folder.h"
#include "readmodel/matter_queries.h"
#include "readmodel/row_counts.h"
#include "support/started_app.h"

namespace pelr::host {
namespace {

namespace fs = std::filesystem;
using actors::testing::field;
using actors::testing::LogCapture;
using launch_folder::DataFolder;
using launch_folder::names_beginning;
using launch_folder::read_bytes;
using launch_folder::wait_until_closed;

// Made, and of them deleted; with a document each, of those kept.
constexpr int kMade = 400;
constexpr int kDeleted = 100;
constexpr int kMatters = kMade - kDeleted;
constexpr int kDocuments = 200;
constexpr std::string_view kSetAside = "pellarion.sqlite3.damaged-20250301T091500Z";
constexpr std::string_view kSetAsideWarning =
    "the read-model database is damaged or not a database; it was set aside and a new one is "
    "rebuilt from the event log";
constexpr std::string_view kMalformed = "database disk image is malformed";

// The value of the first column of the first row of `sql` on the closed
// database `file`.
std::int64_t query_number(const fs::path& file, const std::string& sql) {
  auto db = base::sqlite::Connection::open(file.string(), {.create = false});
  EXPECT_TRUE(db) << db.error().message();
  if (!db) return -1;
  auto statement = db->prepare(sql);
  EXPECT_TRUE(statement) << statement.error().message();
  if (!statement || !statement->step().value_or(false)) return -1;
  return statement->column_int64(0);
}

// The pages of the b-tree `name` whose type (dbstat's "leaf", "internal") is
// `type`, in the tree's order.
std::vector<std::int64_t> btree_pages(const fs::path& file, std::string_view name,
                                      std::string_view type) {
  auto db = base::sqlite::Connection::open(file.string(), {.create = false});
  EXPECT_TRUE(db) << db.error().message();
  std::vector<std::int64_t> pages;
  if (!db) return pages;
  auto statement =
      db->prepare("SELECT pageno FROM dbstat WHERE name = ? AND pagetype = ? ORDER BY path");
  EXPECT_TRUE(statement && statement->bind_text(1, name) && statement->bind_text(2, type));
  while (statement && statement->step().value_or(false)) {
    pages.push_back(statement->column_int64(0));
  }
  return pages;
}

std::int64_t middle_page(const std::vector<std::int64_t>& pages) {
  EXPECT_GE(pages.size(), 3u) << "too few pages to choose one in the middle";
  return pages.empty() ? 1 : pages[pages.size() / 2];
}

// The first trunk page of the file's freelist, from its header (a 4-byte
// big-endian page number at offset 32); 0 when nothing is free.
std::int64_t first_freelist_trunk(const fs::path& file) {
  const std::string bytes = read_bytes(file);
  if (bytes.size() < 36) return 0;
  std::int64_t page = 0;
  for (int i = 32; i < 36; ++i) page = (page << 8) | static_cast<unsigned char>(bytes[i]);
  return page;
}

std::string random_bytes(std::size_t size, std::uint32_t seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator() & 0xff);
  return bytes;
}

// Writes `bytes` over page `page` of `file` (pages of 4 KiB, numbered from 1)
// and gives the offset written at.
std::int64_t overwrite_page(const fs::path& file, std::int64_t page, std::string_view bytes) {
  const std::int64_t offset = (page - 1) * 4096;
  std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(offset);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return offset;
}

// A data folder left by two sessions: the first made kMade matters, gave
// kDocuments of those it kept a document each, and deleted kDeleted; the
// second only launched, so the file is as a rebuild leaves it, with the pages
// the deleted rows had held on its freelist.
void seed(const DataFolder& folder) {
  {
    auto session = start_up(folder.config());
    ASSERT_TRUE(session) << session.error();
    const AppState& state = *session->state;
    actors::AttachDocuments documents;
    std::vector<Uuid> deleted;
    for (int i = 0; i < kMade; ++i) {
      const Uuid matter = launch_folder::create_matter(state, fmt::format("Matter {}", i));
      if (i < kDeleted) {
        deleted.push_back(matter);
      } else if (i < kDeleted + kDocuments) {
        documents.documents.push_back({.matter_id = matter,
                                       .source_path = fmt::format("/cases/{}/spa.pdf", i),
                                       .title = fmt::format("Agreement {}", i)});
      }
    }
    ASSERT_TRUE(actors::ask_command(state.commands, std::move(documents)));
    for (const Uuid& matter : deleted) {
      ASSERT_TRUE(actors::ask_command(state.commands, actors::DeleteMatter{matter}));
    }
  }
  ASSERT_TRUE(wait_until_closed(folder.read_file()));
  ASSERT_TRUE(start_up(folder.config()));
  // Copied afterwards: no journal of either file may come or go meanwhile.
  ASSERT_TRUE(wait_until_closed(folder.read_file()));
  ASSERT_TRUE(wait_until_closed(folder.event_file()));
}

// The seeded folder, made once for the whole run.
const DataFolder& seeded_folder() {
  static const DataFolder folder;
  static const bool seeded = (seed(folder), true);
  static_cast<void>(seeded);
  return folder;
}

// A copy of the seeded folder's two databases in `folder`.
void copy_seeded_into(const DataFolder& folder) {
  const DataFolder& seeded = seeded_folder();
  for (const auto& entry : fs::directory_iterator(seeded.dir())) {
    if (entry.path().filename().string().starts_with("pellarion")) {
      fs::copy_file(entry.path(), folder.dir() / entry.path().filename());
    }
  }
}

// The rows of `table`; none when they cannot be counted.
std::optional<std::uint32_t> rows_of(const base::sqlite::Pool& pool,
                                     readmodel::CountedTable table) {
  auto counted = readmodel::count_rows(pool, table);
  EXPECT_TRUE(counted) << counted.error().message();
  return counted ? std::optional(*counted) : std::nullopt;
}

// A launch at 2025-03-01T09:15:00Z.
std::expected<Started, std::string> launch(const DataFolder& folder,
                                           test_support::SteppingClock& clock) {
  clock.freeze();
  StartupConfig config = folder.config();
  config.clock = &clock;
  return start_up(config);
}

TEST(ReadModelDamage, DamageInsideTheFileIsSetAsideAtLaunchAndEveryMatterIsBack) {
  struct Case {
    std::string name;
    // The page to damage, chosen from the closed file.
    std::function<std::int64_t(const fs::path&)> page;
  };
  for (const Case& c : std::vector<Case>{
           {"a leaf in the middle of the matters table's b-tree",
            [](const fs::path& file) { return middle_page(btree_pages(file, "matters", "leaf")); }},
           {"a leaf of the matters' key index",
            [](const fs::path& file) {
              return middle_page(btree_pages(file, "sqlite_autoindex_matters_1", "leaf"));
            }},
           {"the freelist's first trunk page, met when the rebuild frees the old rows' pages",
            [](const fs::path& file) {
              EXPECT_GT(query_number(file, "PRAGMA freelist_count"), 0);
              return first_freelist_trunk(file);
            }},
           {"a leaf of the documents table, after the matters and the chat are rebuilt",
            [](const fs::path& file) {
              return middle_page(btree_pages(file, "documents", "leaf"));
            }},
       }) {
    SCOPED_TRACE(c.name);
    DataFolder folder;
    copy_seeded_into(folder);
    const std::int64_t page = c.page(folder.read_file());
    ASSERT_GT(page, 1);
    const std::string damage = random_bytes(4096, static_cast<std::uint32_t>(page));
    const std::int64_t offset = overwrite_page(folder.read_file(), page, damage);
    const std::string events_before = read_bytes(folder.event_file());

    test_support::SteppingClock clock;
    {
      LogCapture logs;
      auto started = launch(folder, clock);
      ASSERT_TRUE(started) << started.error();
      EXPECT_EQ(rows_of(started->state->read_pool, readmodel::CountedTable::kMatters), kMatters);
      EXPECT_EQ(rows_of(started->state->read_pool, readmodel::CountedTable::kDocuments),
                kDocuments);

      auto warnings = logs.records_at(base::LogLevel::kWarn);
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_EQ(warnings[0].message, kSetAsideWarning);
      EXPECT_EQ(field(warnings[0], "set_aside"), kSetAside);
      EXPECT_EQ(field(warnings[0], "reason"), kMalformed);
      // One rebuild answered: the one of the new file.
      EXPECT_EQ(logs.records_at(base::LogLevel::kInfo).size(), 1u);
    }
    EXPECT_TRUE(wait_until_closed(folder.read_file()));
    // The damaged file is kept beside the new one, its damage where it was.
    EXPECT_EQ(read_bytes(folder.dir() / kSetAside).substr(offset, damage.size()), damage);
    EXPECT_EQ(read_bytes(folder.event_file()), events_before);

    // The next launch finds a whole file and sets nothing aside.
    LogCapture logs;
    auto again = launch(folder, clock);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(rows_of(again->state->read_pool, readmodel::CountedTable::kMatters), kMatters);
    EXPECT_TRUE(logs.records_at(base::LogLevel::kWarn).empty());
    EXPECT_EQ(names_beginning(folder.dir(), "pellarion.sqlite3.damaged"),
              std::vector<std::string>{std::string(kSetAside)});
  }
}

// Waits (at most 10 s) until the launch's copy has emptied the file's log.
bool wait_until_log_is_empty(const fs::path& file) {
  const fs::path log = file.string() + "-wal";
  for (int tries = 0; tries < 1000; ++tries) {
    std::error_code missing;
    if (fs::file_size(log, missing) == 0 || missing) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(ReadModelDamage, DamageMetWhileTheProgramRunsFailsTheReadAndTheNextLaunchSetsItAside) {
  DataFolder folder;
  copy_seeded_into(folder);
  test_support::SteppingClock clock;
  {
    LogCapture logs;
    auto session = launch(folder, clock);
    ASSERT_TRUE(session) << session.error();
    const AppState& state = *session->state;
    // Nothing of the matters is left in the log to hide the damaged pages.
    ASSERT_TRUE(wait_until_log_is_empty(folder.read_file()));
    for (std::int64_t page : btree_pages(folder.read_file(), "matters", "leaf")) {
      overwrite_page(folder.read_file(), page,
                     random_bytes(4096, static_cast<std::uint32_t>(page)));
    }
    // A change, so that no connection reads the matters from what it had
    // read; it may meet the damage itself.
    static_cast<void>(actors::ask_command(
        state.commands,
        actors::CreateMatter{.title = "Harbour lease",
                             .client = "Harbour Ltd",
                             .governing_law = domain::matters::Jurisdiction::kEnglandAndWales,
                             .jurisdictions = {domain::matters::Jurisdiction::kEnglandAndWales}}));
    auto listed = readmodel::list_matters(state.read_pool);
    ASSERT_FALSE(listed);
    EXPECT_EQ(listed.error().message(), kMalformed);

    auto warnings = logs.records_at(base::LogLevel::kWarn);
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings.back().message,
              "the read-model database is damaged; it is set aside and rebuilt from the event log "
              "at the next launch");
    EXPECT_EQ(field(warnings.back(), "reason"), kMalformed);
    EXPECT_TRUE(fs::exists(damage_record_path(folder.read_file())));
    // The program goes on: a command that does not read the damage answers.
    EXPECT_TRUE(actors::ask(state.settings, actors::GetSettings{}));
  }
  EXPECT_TRUE(wait_until_closed(folder.read_file()));

  LogCapture logs;
  auto next = launch(folder, clock);
  ASSERT_TRUE(next) << next.error();
  auto listed = readmodel::list_matters(next->state->read_pool);
  ASSERT_TRUE(listed) << listed.error().message();
  EXPECT_EQ(listed->size(), static_cast<std::size_t>(kMatters + 1));
  auto warnings = logs.records_at(base::LogLevel::kWarn);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].message, kSetAsideWarning);
  EXPECT_EQ(field(warnings[0], "reason"), kMalformed);
  EXPECT_TRUE(fs::exists(folder.dir() / kSetAside));
  EXPECT_FALSE(fs::exists(damage_record_path(folder.read_file())));
}

// A note whose file is already aside (a crash came before the note was
// removed) names a file that is no longer there: the new file is kept.
TEST(ReadModelDamage, ANoteForAFileAlreadySetAsideSetsNothingAside) {
  DataFolder folder;
  copy_seeded_into(folder);
  ASSERT_TRUE(record_damage(folder.read_file(), kMalformed));
  fs::rename(folder.read_file(), folder.dir() / "pellarion.sqlite3.damaged-20250228T000000Z");
  fs::copy_file(seeded_folder().read_file(), folder.read_file());
  LogCapture logs;
  test_support::SteppingClock clock;
  auto started = launch(folder, clock);
  ASSERT_TRUE(started) << started.error();
  EXPECT_TRUE(logs.records_at(base::LogLevel::kWarn).empty());
  EXPECT_FALSE(fs::exists(damage_record_path(folder.read_file())));
  EXPECT_EQ(rows_of(started->state->read_pool, readmodel::CountedTable::kMatters), kMatters);
}

// The event log is the record: damaged, it stops the launch as before, and
// neither it nor the read model is moved or changed by it.
TEST(ReadModelDamage, ADamagedEventLogStopsTheLaunchAndIsLeftAsItIs) {
  DataFolder folder;
  copy_seeded_into(folder);
  overwrite_page(folder.event_file(),
                 middle_page(btree_pages(folder.event_file(), "pellarion_events", "leaf")),
                 random_bytes(4096, 7));
  const std::string events = read_bytes(folder.event_file());
  LogCapture logs;
  test_support::SteppingClock clock;
  {
    auto started = launch(folder, clock);
    ASSERT_FALSE(started);
    EXPECT_TRUE(started.error().starts_with(
        "could not rebuild the local index from the event log: database disk image is "
        "malformed\n\n"))
        << started.error();
  }
  EXPECT_TRUE(wait_until_closed(folder.event_file()));
  EXPECT_EQ(read_bytes(folder.event_file()), events);
  EXPECT_EQ(names_beginning(folder.dir(), "pellarion.sqlite3."), std::vector<std::string>{});
  EXPECT_EQ(names_beginning(folder.dir(), "pellarion-events.sqlite3."), std::vector<std::string>{});
  auto errors = logs.records_at(base::LogLevel::kError);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].message,
            "the event log's database is damaged; nothing of it was changed or set aside");
  EXPECT_EQ(field(errors[0], "file"), "pellarion-events.sqlite3");
  EXPECT_EQ(field(errors[0], "reason"), kMalformed);
}

}  // namespace
}  // namespace pelr::host
