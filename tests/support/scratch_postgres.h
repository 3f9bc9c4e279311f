#pragma once

// A real PostgreSQL server for the event store's tests and benchmarks, run by
// tools/scratch-postgres/scratch-postgres (see there: a fresh cluster in a
// temporary folder, a Unix socket only, an unprivileged user when run as
// root).
//
//   std::expected<std::string, std::string> url = test_postgres_url();
//   std::expected<PostgresSchema, std::string> schema = PostgresSchema::create(url);
//
// Where no server can be had, the error says why (the script's own output),
// so that the tests that need it fail loudly instead of passing unseen.

#include <fmt/format.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <expected>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "base/postgres/connection.h"
#include "base/result.h"
#include "support/source_dir.h"

namespace pelr::test_support {

// One server, stopped and removed when the object goes away.
class ScratchPostgres {
 public:
  // `durable`: commits reach the disk (for benchmarks); else fsync is off.
  static std::expected<ScratchPostgres, std::string> start(bool durable) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "pelr-postgres-state-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return std::unexpected("cannot make a state folder");
    ScratchPostgres server(pattern);
    std::string output;
    if (!run(fmt::format(" start '{}'{}", pattern, durable ? " --durable" : ""), output)) {
      return std::unexpected("the scratch PostgreSQL server did not start:\n" + output);
    }
    std::optional<std::string> url = read_url(pattern);
    if (!url) return std::unexpected("the scratch PostgreSQL server left no URL:\n" + output);
    server.url_ = *url;
    return server;
  }

  ScratchPostgres(ScratchPostgres&& other) noexcept
      : state_(std::exchange(other.state_, std::string())), url_(std::move(other.url_)) {}
  ScratchPostgres& operator=(ScratchPostgres&&) = delete;
  ~ScratchPostgres() {
    if (state_.empty()) return;
    std::string ignored;
    run(fmt::format(" stop '{}'", state_), ignored);
    std::error_code error;
    std::filesystem::remove_all(state_, error);
  }

  const std::string& url() const { return url_; }

  // The URL that `scratch-postgres start` wrote into `state`, if any.
  static std::optional<std::string> read_url(const std::string& state) {
    std::ifstream file(state + "/url");
    std::string url;
    if (!std::getline(file, url) || url.empty()) return std::nullopt;
    return url;
  }

 private:
  explicit ScratchPostgres(std::string state) : state_(std::move(state)) {}

  static bool run(const std::string& arguments, std::string& output) {
    std::string command = fmt::format("'{}/tools/scratch-postgres/scratch-postgres'{} 2>&1",
                                      source_dir().string(), arguments);
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    return ::pclose(pipe) == 0;
  }

  std::string state_;  // empty once moved from
  std::string url_;
};

// The server a test program shares, in this order: the one that ctest started
// before the tests (its state folder in PELR_TEST_POSTGRES_STATE); one named
// by PELR_TEST_POSTGRES_URL; else one started here on first use and stopped
// when the program ends. Call from the test thread.
inline std::expected<std::string, std::string> test_postgres_url() {
  if (const char* state = std::getenv("PELR_TEST_POSTGRES_STATE")) {
    std::optional<std::string> url = ScratchPostgres::read_url(state);
    if (!url) {
      return std::unexpected(std::string("no scratch PostgreSQL server is running in ") + state +
                             " (did its start-up fail?)");
    }
    return *url;
  }
  if (const char* url = std::getenv("PELR_TEST_POSTGRES_URL")) return std::string(url);
  static const std::expected<ScratchPostgres, std::string> own = ScratchPostgres::start(false);
  if (!own) return std::unexpected(own.error());
  return own->url();
}

// A schema of its own on a PostgreSQL server, dropped with everything in it
// at the end, so that tests running at once never see each other's tables.
// url() connects into it.
class PostgresSchema {
 public:
  static std::expected<PostgresSchema, std::string> create(
      const std::expected<std::string, std::string>& server) {
    if (!server) return std::unexpected(server.error());
    static std::atomic<int> counter{0};
    std::string name = fmt::format("t{}_{}", ::getpid(), ++counter);
    Result<base::postgres::Connection> admin = base::postgres::Connection::open(*server);
    if (!admin) return std::unexpected(admin.error().message());
    Result<void> created = admin->execute(fmt::format("CREATE SCHEMA {}", name));
    if (!created) return std::unexpected(created.error().message());
    return PostgresSchema(std::move(*admin), *server, name);
  }

  PostgresSchema(PostgresSchema&& other) noexcept
      : admin_(std::move(other.admin_)),
        server_(std::move(other.server_)),
        name_(std::exchange(other.name_, std::string())) {}
  PostgresSchema& operator=(PostgresSchema&&) = delete;
  ~PostgresSchema() {
    if (!name_.empty()) (void)admin_.execute(fmt::format("DROP SCHEMA {} CASCADE", name_));
  }

  // The server's URL with this schema first on the search path.
  std::string url() const {
    return fmt::format("{}{}options=-csearch_path%3D{}", server_,
                       server_.find('?') == std::string::npos ? "?" : "&", name_);
  }

 private:
  PostgresSchema(base::postgres::Connection admin, std::string server, std::string name)
      : admin_(std::move(admin)), server_(std::move(server)), name_(std::move(name)) {}
  base::postgres::Connection admin_;
  std::string server_;
  std::string name_;  // empty once moved from
};

}  // namespace pelr::test_support
