#pragma once

// A loopback HTTP server for replies the fake provider cannot make: raw bytes
// (a compressed body that inflates far past every bound) and replies built
// from the request itself (a server that echoes what it was sent). It serves
// one connection at a time on its own thread until destroyed: reads the
// request's headers and its content-length body, writes `reply(request)` as
// it stands, and closes the connection. A client that hangs up early only
// ends that write.

#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace pelr::providers::testing {

class RawServer {
 public:
  // Gets the request as received (headers and body); gives the whole
  // response, status line included.
  using Reply = std::function<std::string(const std::string& request)>;

  // Throws std::runtime_error when it cannot listen.
  explicit RawServer(Reply reply);
  ~RawServer();
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  // "http://127.0.0.1:<port>" followed by `path`.
  std::string url(std::string_view path = "") const;

 private:
  void serve();

  Reply reply_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

// A gzip body that inflates to about `inflated` zero bytes: one fixed-Huffman
// block of back-references, 258 bytes each for 13 bits (a ratio near 160).
// The stream is cut off without its end, as a hostile server may.
std::string gzip_of_zeros(std::size_t inflated);

// The request's header `name` (lower case), up to its line end; empty when
// absent.
std::string request_header(const std::string& request, std::string_view name);

}  // namespace pelr::providers::testing
