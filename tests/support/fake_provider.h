#pragma once

// Starts tools/fake-provider/fake_provider.py on an ephemeral port of
// 127.0.0.1 for one test and stops it at the end; scripts its replies and
// reads what it received through its control API.

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/value.h"

namespace pelr::providers::testing {

struct RecordedRequest {
  std::string method;
  std::string path;  // with the query
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The first value of `name`, matched without regard to case.
  std::optional<std::string> header(std::string_view name) const;
};

struct FakeStats {
  int count = 0;          // provider requests received
  int max_in_flight = 0;  // the most in progress at once
};

class FakeProvider {
 public:
  // Throws std::runtime_error when the server does not start.
  FakeProvider();
  ~FakeProvider();
  FakeProvider(const FakeProvider&) = delete;
  FakeProvider& operator=(const FakeProvider&) = delete;

  // "http://127.0.0.1:<port>" followed by `path`.
  std::string url(std::string_view path = "") const;

  // Appends `replies` (a JSON array of reply objects) to `route`
  // ("POST /v1/messages").
  void script(std::string_view route, const json::Value& replies);

  // Reads every later request body at about `bytes_per_second` (0: at full
  // speed), as a server behind a slow upload line would.
  void read_at(std::size_t bytes_per_second);

  std::vector<RecordedRequest> requests() const;
  FakeStats stats() const;

 private:
  std::string control(std::string_view method, std::string_view path, std::string_view body) const;

  pid_t pid_ = -1;
  int port_ = 0;
};

// A port of 127.0.0.1 on which nothing listens.
int unused_port();

}  // namespace pelr::providers::testing
