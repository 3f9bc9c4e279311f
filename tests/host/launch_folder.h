#pragma once

// A data folder of the product's own on a scratch directory, and the few
// things the launch tests do with its files: make and read them, list the
// folder, wait until a session that had them open has let go of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "actors/command_actor.h"
#include "base/scratch_dir.h"
#include "base/sqlite/connection.h"
#include "domain/matters/matter_event.h"
#include "host/app_state.h"
#include "host/data_folder.h"
#include "host/startup.h"
#include "support/open_files.h"

namespace pelr::host::launch_folder {

namespace fs = std::filesystem;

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
  pelr::testing::ScratchDir scratch_;
};

inline Uuid create_matter(const AppState& state, std::string title) {
  auto id = actors::ask_command(
      state.commands,
      actors::CreateMatter{.title = std::move(title),
                           .client = "Acme",
                           .governing_law = domain::matters::Jurisdiction::kEnglandAndWales,
                           .jurisdictions = {domain::matters::Jurisdiction::kEnglandAndWales,
                                             domain::matters::Jurisdiction::kIndia}});
  EXPECT_TRUE(id) << id.error().message();
  return id ? *id : Uuid();
}

inline void execute(const fs::path& file, std::string_view sql) {
  auto db = base::sqlite::Connection::open(file.string(), {});
  ASSERT_TRUE(db) << db.error().message();
  ASSERT_TRUE(db->execute(sql));
}

inline std::string read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_bytes(const fs::path& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The database file and whichever of its journals exist, by suffix, with
// their bytes.
inline std::map<std::string, std::string> database_files(const fs::path& file) {
  std::map<std::string, std::string> files;
  for (std::string suffix : {"", "-wal", "-shm"}) {
    const fs::path path = file.string() + suffix;
    if (fs::exists(path)) files[suffix] = read_bytes(path);
  }
  return files;
}

// The names in the data folder that begin with `prefix`.
inline std::vector<std::string> names_beginning(const fs::path& dir, std::string_view prefix) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (name.starts_with(prefix)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

using test_support::wait_until_closed;

}  // namespace pelr::host::launch_folder
