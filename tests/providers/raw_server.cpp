#include "raw_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <stdexcept>

namespace pelr::providers::testing {

namespace {

std::string lowercase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Reads the headers, then as many body bytes as content-length names.
std::string read_request(int fd) {
  std::string request;
  char buffer[4096];
  std::size_t wanted = std::string::npos;
  while (request.size() < wanted) {
    ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    request.append(buffer, static_cast<std::size_t>(got));
    std::size_t end = request.find("\r\n\r\n");
    if (wanted == std::string::npos && end != std::string::npos) {
      std::string length = request_header(request, "content-length");
      wanted = end + 4 + (length.empty() ? 0 : std::stoul(length));
    }
  }
  return request;
}

void write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t sent = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent <= 0) return;  // the client hung up
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
}

// Writes bits least significant first, as deflate packs them.
class BitWriter {
 public:
  void bits(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) push((value >> i) & 1U);
  }
  // A Huffman code goes out most significant bit first.
  void code(std::uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) push((value >> i) & 1U);
  }
  std::string take() { return std::move(out_); }

 private:
  void push(std::uint32_t bit) {
    if (used_ == 0) out_.push_back('\0');
    out_.back() = static_cast<char>(out_.back() | static_cast<char>(bit << used_));
    used_ = (used_ + 1) % 8;
  }
  std::string out_;
  int used_ = 0;
};

}  // namespace

RawServer::RawServer(Reply reply) : reply_(std::move(reply)) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(listener_, 8) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (listener_ >= 0) close(listener_);
    throw std::runtime_error("the raw server cannot listen");
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { serve(); });
}

RawServer::~RawServer() {
  shutdown(listener_, SHUT_RDWR);  // wakes accept
  thread_.join();
  close(listener_);
}

std::string RawServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void RawServer::serve() {
  for (;;) {
    int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    write_all(fd, reply_(read_request(fd)));
    close(fd);
  }
}

std::string gzip_of_zeros(std::size_t inflated) {
  BitWriter out;
  out.bits(0, 1);     // not the last block
  out.bits(1, 2);     // fixed Huffman codes
  out.code(0x30, 8);  // literal 0
  for (std::size_t made = 1; made < inflated; made += 258) {
    out.code(0xC5, 8);  // length 258 (code 285)
    out.code(0, 5);     // distance 1
  }
  static constexpr char kHeader[] = {'\x1f', '\x8b', 8, 0, 0, 0, 0, 0, 0, '\xff'};
  return std::string(kHeader, sizeof kHeader) + out.take();
}

std::string request_header(const std::string& request, std::string_view name) {
  const std::string lower = lowercase(request.substr(0, request.find("\r\n\r\n")));
  const std::string wanted = "\r\n" + std::string(name) + ":";
  std::size_t at = lower.find(wanted);
  if (at == std::string::npos) return {};
  std::size_t start = at + wanted.size();
  while (start < request.size() && request[start] == ' ') ++start;
  return request.substr(start, request.find("\r\n", start) - start);
}

}  // namespace pelr::providers::testing
