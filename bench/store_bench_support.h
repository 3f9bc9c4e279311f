#pragma once

// What the event store benchmarks share: an event type with a JSON codec of
// the size and shape of a typical stored event, and a fresh store in a
// temporary folder, opened as the application opens it (WAL, synchronous=FULL).

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "base/json/errors.h"
#include "base/json/reader.h"
#include "base/json/writer.h"
#include "store/event_store.h"

namespace pelr::store::bench {

// About 200 bytes of JSON, like a matter's detailsEdited.
struct BenchEvent {
  std::string title;
  std::string client;
};

struct BenchEventCodec {
  using Event = BenchEvent;
  static constexpr std::string_view kName = "bench";

  static std::string write(const BenchEvent& event) {
    json::Writer w;
    w.begin_object();
    w.key("type");
    w.string("detailsEdited");
    w.key("title");
    w.string(event.title);
    w.key("client");
    w.string(event.client);
    w.key("edited_at");
    w.string("2025-03-01T09:15:00.250Z");
    w.end_object();
    return w.take();
  }

  static Result<BenchEvent> read(std::string_view text) {
    Result<json::Value> value = json::parse(text);
    if (!value) return std::unexpected(value.error());
    const std::string* title = value->get("title").as_string();
    const std::string* client = value->get("client").as_string();
    if (title == nullptr || client == nullptr) {
      return std::unexpected(json::missing_field(title == nullptr ? "title" : "client"));
    }
    return BenchEvent{*title, *client};
  }
};

inline NewEvent<BenchEvent> bench_event() {
  return build_event_envelope<BenchEventCodec>(
      Uuid::new_v4(), std::nullopt, std::nullopt,
      {"Acquisition of the Northern Portfolio by Harbour Holdings Limited",
       "Harbour Holdings Limited (registered number 01234567)"});
}

// A store on a new database file, removed with its folder at the end.
class ScratchStore {
 public:
  ScratchStore() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pelr-bench-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    Result<std::shared_ptr<SqlEventStore>> store =
        open_event_store("sqlite://" + (dir_ / "events.sqlite3").string() + "?mode=rwc",
                         "pellarion", kBroadcastCapacity);
    if (!store) std::abort();
    store_ = *store;
  }
  ScratchStore(const ScratchStore&) = delete;
  ScratchStore& operator=(const ScratchStore&) = delete;
  ~ScratchStore() {
    store_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  const SqlEventStore& operator*() const { return *store_; }

 private:
  std::filesystem::path dir_;
  std::shared_ptr<SqlEventStore> store_;
};

}  // namespace pelr::store::bench
