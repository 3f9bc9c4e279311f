/*
 * Runs a Python HTTP server as a child process and talks to it over loopback sockets. The
 * constructor spawns the script and learns the port from the first line it prints; the destructor
 * ends the child. Scripting replies, setting the read speed and fetching what was recorded all go
 * through one helper, which opens a fresh connection per call and exchanges JSON. The server holds
 * the recorded requests and counts, so this side keeps just the process id and the port.
 */
#include "support/fake_provider.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "base/json/reader.h"
#include "base/json/writer.h"
#include "support/source_dir.h"

extern char** environ;

namespace pelr::providers::testing {
namespace {

// Returns a connected blocking socket that the caller must close. On failure it closes what it
// opened and throws, so no descriptor is left behind.
int connect_loopback(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (fd >= 0) close(fd);
    throw std::runtime_error("cannot reach the fake provider's control API");
  }
  return fd;
}

// Folds ASCII letters alone, so header names compare the same under whatever locale the test runs
// in.
char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// A member that holds no string reads as empty text instead of failing the whole answer.
std::string string_member(const json::Value& value, std::string_view key) {
  const std::string* text = value.get(key).as_string();
  return text ? *text : std::string();
}

}  // namespace

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (iequals(key, name)) return value;
  }
  return std::nullopt;
}

FakeProvider::FakeProvider() {
  int out[2];
  // Close-on-exec keeps both pipe ends out of the child; the copy that adddup2 places on its
  // standard output does not carry the flag and stays open.
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  std::string script =
      (test_support::source_dir() / "tools/fake-provider/fake_provider.py").string();
  // The system interpreter starts in milliseconds; a version manager's shim
  // on PATH may take a second.
  const char* python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
  char* argv[] = {const_cast<char*>(python), script.data(), nullptr};
  int spawned = posix_spawnp(&pid_, python, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end: otherwise a child that dies early would never bring end of
  // file, and the loop below would sit out its timeout.
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    throw std::runtime_error("cannot start python3 for the fake provider");
  }
  std::string line;
  pollfd ready{out[0], POLLIN, 0};
  // The line may arrive in pieces, so reading goes on until a newline. The 10 s limit applies to
  // each wait, not to the whole start.
  while (line.find('\n') == std::string::npos && poll(&ready, 1, 10'000) > 0) {
    char buffer[256];
    ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    line.append(buffer, static_cast<std::size_t>(n));
  }
  close(out[0]);
  std::size_t colon = line.rfind(':');
  if (line.find('\n') == std::string::npos || colon == std::string::npos) {
    // A constructor that throws gets no destructor call, so the child is ended and reaped here.
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    throw std::runtime_error("the fake provider did not start: " + line);
  }
  // stoi stops at the newline: a line ending in ":43121" gives 43121.
  port_ = std::stoi(line.substr(colon + 1));
}

FakeProvider::~FakeProvider() {
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

std::string FakeProvider::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

// Sends one HTTP/1.1 request and returns the answer's body. "Connection: close" lets the end of
// the stream mark the end of the answer, so no length has to be parsed.
std::string FakeProvider::control(std::string_view method, std::string_view path,
                                  std::string_view body) const {
  int fd = connect_loopback(port_);
  std::string request = std::string(method) + " " + std::string(path) +
                        " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                        "Content-Type: application/json\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
  for (std::size_t sent = 0; sent < request.size();) {
    // send may take only part of the request, hence the loop. MSG_NOSIGNAL turns a closed peer
    // into an error return; SIGPIPE would end the test process.
    ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  std::string response;
  char buffer[4096];
  for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) {
    response.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  std::size_t head_end = response.find("\r\n\r\n");
  if (head_end == std::string::npos) throw std::runtime_error("bad control answer");
  // Skips the four bytes of the blank line that ends the head.
  return response.substr(head_end + 4);
}

// For "POST /v1/messages" the body sent is {"routes": {"POST /v1/messages": replies}}.
void FakeProvider::script(std::string_view route, const json::Value& replies) {
  json::Value body = json::Object{{"routes", json::Object{{std::string(route), replies}}}};
  control("POST", "/_fake/script", json::write(body));
}

void FakeProvider::read_at(std::size_t bytes_per_second) {
  json::Value body =
      json::Object{{"read_bytes_per_s", static_cast<std::uint64_t>(bytes_per_second)}};
  control("POST", "/_fake/script", json::write(body));
}

// Headers come as [name, value] pairs, which keeps their order and any repeated names.
std::vector<RecordedRequest> FakeProvider::requests() const {
  auto answer = json::parse(control("GET", "/_fake/requests", ""));
  if (!answer) throw std::runtime_error("bad requests answer");
  std::vector<RecordedRequest> requests;
  if (const json::Array* list = answer->get("requests").as_array()) {
    for (const json::Value& item : *list) {
      RecordedRequest request{string_member(item, "method"),
                              string_member(item, "path"),
                              {},
                              string_member(item, "body")};
      if (const json::Array* headers = item.get("headers").as_array()) {
        for (const json::Value& pair : *headers) {
          const json::Array* kv = pair.as_array();
          // An entry that is not a pair of two strings is left out; the request itself is still
          // recorded.
          if (kv == nullptr || kv->size() != 2) continue;
          const std::string* key = (*kv)[0].as_string();
          const std::string* value = (*kv)[1].as_string();
          if (key && value) request.headers.emplace_back(*key, *value);
        }
      }
      requests.push_back(std::move(request));
    }
  }
  return requests;
}

FakeStats FakeProvider::stats() const {
  auto answer = json::parse(control("GET", "/_fake/stats", ""));
  if (!answer) throw std::runtime_error("bad stats answer");
  // A count that is absent or not an unsigned number reads as 0.
  return FakeStats{static_cast<int>(answer->get("count").as_u64().value_or(0)),
                   static_cast<int>(answer->get("max_in_flight").as_u64().value_or(0))};
}

// The zeroed address asks for port 0, so the kernel picks a free one and getsockname reads it
// back. The socket never listens and is closed before the return, so connecting to that port is
// refused.
int unused_port() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

}  // namespace pelr::providers::testing
