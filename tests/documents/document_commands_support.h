#pragma once

// A running application for the document commands' tests: a real start-up on
// a scratch data folder (event store, read models, command actor), a matter
// whose trusted folder is a scratch folder of its own, and a way to call the
// document commands as the page does, by name with a JSON argument object.

#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <expected>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "actors/command_messages.h"
#include "base/clock.h"
#include "base/json/arguments.h"
#include "base/json/reader.h"
#include "base/scratch_dir.h"
#include "documents/document_commands/document_command_bodies.h"
#include "fixtures.h"
#include "host/data_folder.h"
#include "host/startup.h"
#include "support/command_caller.h"
#include "support/started_app.h"

namespace pelr::documents::testing {

namespace fs = std::filesystem;

using test_support::Answer;
using test_support::CommandCaller;
using test_support::kStart;
using test_support::start_app;
using test_support::SteppingClock;

class DocumentWorkspace : public ::testing::Test, protected CommandCaller {
 protected:
  DocumentWorkspace() : CommandCaller(document_command_bodies(), state_, document_bytes_bodies()) {
    EXPECT_TRUE(host::create_data_dir(data_dir()));
    fs::create_directories(folder());
    auto started = start_app(data_dir(), clock_);
    EXPECT_TRUE(started) << started.error();
    if (started) state_ = std::move(started->state);
    matter_ = create_matter();
    trust(matter_, folder());
  }

  const host::AppState& state() const { return *state_; }

  // {"<key>":"<id>"}
  static std::string with_id(std::string_view key, const Uuid& id) {
    return "{\"" + std::string(key) + "\":\"" + id.to_string() + "\"}";
  }

  // The field `key` of each of the matter's documents, in list order.
  std::vector<std::string> listed(std::string_view key) const {
    auto documents = json::parse(ok("list_documents", with_id("matterId", matter_)));
    std::vector<std::string> values;
    for (const json::Value& document : *documents->as_array()) {
      values.push_back(*document.get(key).as_string());
    }
    return values;
  }

  // Attaches `name` of the matter's folder; the new document's id.
  Uuid attach(const std::string& name) const {
    std::string id = ok("attach_document", "{\"matterId\":\"" + matter_.to_string() +
                                               "\",\"sourcePath\":\"" + name + "\"}");
    auto parsed = Uuid::parse(id.size() > 2 ? id.substr(1, id.size() - 2) : id);
    EXPECT_TRUE(parsed) << id;
    return parsed ? *parsed : Uuid();
  }

  Uuid create_matter() const {
    auto id = actors::ask_command(
        state_->commands,
        actors::CreateMatter{.title = "Project Atlas",
                             .client = "Acme",
                             .governing_law = domain::matters::Jurisdiction::kEnglandAndWales,
                             .jurisdictions = {domain::matters::Jurisdiction::kEnglandAndWales}});
    EXPECT_TRUE(id) << id.error().message();
    return id ? *id : Uuid();
  }

  void trust(const Uuid& matter_id, const fs::path& path) const {
    auto done = actors::ask_command(
        state_->commands, actors::TrustDirectory{.matter_id = matter_id, .path = path.string()});
    ASSERT_TRUE(done) << done.error().message();
  }

  // Puts `bytes` into the matter's folder (or `in`) as `name`.
  void put(const std::string& name, const std::string& bytes, const fs::path& in = {}) const {
    std::ofstream file(in.empty() ? folder() / name : in / name, std::ios::binary);
    file << bytes;
  }

  // Copies the committed fixture `fixture` into the matter's folder as `name`.
  void put_fixture(const std::string& fixture, const std::string& name = {}) const {
    put(name.empty() ? fixture : name, documents::testing::fixture(fixture));
  }

  // A file of `size` bytes that takes no room on disk (a hole).
  void put_sparse(const std::string& name, std::uint64_t size) const {
    { std::ofstream file(folder() / name, std::ios::binary); }
    ASSERT_EQ(::truncate((folder() / name).c_str(), static_cast<off_t>(size)), 0);
  }

  // Runs `sql` on the read-model database behind the application's back (to
  // take a row away or break a table on purpose).
  void read_model_sql(const std::string& sql) const {
    auto db = state_->read_pool.acquire();
    ASSERT_TRUE(db) << db.error().message();
    auto done = (*db)->execute(sql);
    ASSERT_TRUE(done) << done.error().message();
  }

  fs::path data_dir() const { return scratch_.path() / "app"; }
  fs::path folder() const { return scratch_.path() / "matter files"; }
  fs::path other_folder() const { return scratch_.path() / "other files"; }
  const Uuid& matter() const { return matter_; }

  pelr::testing::ScratchDir scratch_;
  SteppingClock clock_;
  std::shared_ptr<const host::AppState> state_;
  Uuid matter_;
};

}  // namespace pelr::documents::testing
