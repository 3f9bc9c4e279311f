#include "providers/http/request_check.h"

#include <curl/curl.h>

#include <charconv>
#include <memory>
#include <string>

#include "providers/http/ascii.h"
#include "providers/http/http_error.h"

namespace pelr::providers::http {
namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlStringDeleter {
  void operator()(char* text) const { curl_free(text); }
};

// Four decimal octets, each 0..255, the first 127.
bool is_ipv4_loopback(std::string_view host) {
  int octets = 0;
  std::size_t pos = 0;
  while (pos <= host.size()) {
    std::size_t end = host.find('.', pos);
    if (end == std::string_view::npos) end = host.size();
    std::string_view part = host.substr(pos, end - pos);
    unsigned value = 0;
    auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (part.empty() || part.size() > 3 || ec != std::errc() || ptr != part.data() + part.size() ||
        value > 255) {
      return false;
    }
    if (octets == 0 && value != 127) return false;
    ++octets;
    pos = end + 1;
  }
  return octets == 4;
}

bool has_forbidden_byte(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

bool is_loopback_host(std::string_view host) {
  return ascii_iequals(host, "localhost") || host == "::1" || host == "[::1]" ||
         is_ipv4_loopback(host);
}

bool has_user_information(std::string_view url) {
  std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
  const std::string text(url);
  // Any scheme, and an address without one read as the transfer reads it.
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(),
                              CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return false;
  }
  for (CURLUPart part : {CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_OPTIONS}) {
    char* raw = nullptr;
    curl_url_get(parsed.get(), part, &raw, 0);
    std::unique_ptr<char, CurlStringDeleter> value(raw);
    if (value) return true;
  }
  return false;
}

Result<CheckedAddress> check_request(const HttpRequest& request) {
  for (const auto& [name, value] : request.headers) {
    if (has_forbidden_byte(name)) {
      return fail(HttpError::kInvalidRequest, "a request header name holds a line break");
    }
    if (has_forbidden_byte(value)) {
      return fail(HttpError::kInvalidRequest,
                  "the value of the request header \"" + name +
                      "\" holds a line break, so the request was not sent");
    }
  }
  std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, request.url.c_str(), 0) != CURLUE_OK) {
    return fail(HttpError::kInvalidRequest, "the request address is not a valid URL");
  }
  char* scheme_raw = nullptr;
  char* host_raw = nullptr;
  curl_url_get(url.get(), CURLUPART_SCHEME, &scheme_raw, 0);
  std::unique_ptr<char, CurlStringDeleter> scheme(scheme_raw);
  curl_url_get(url.get(), CURLUPART_HOST, &host_raw, 0);
  std::unique_ptr<char, CurlStringDeleter> host(host_raw);
  std::string_view scheme_text = scheme ? scheme.get() : "";
  bool loopback = host && is_loopback_host(host.get());
  if (ascii_iequals(scheme_text, "https")) return CheckedAddress{loopback};
  if (ascii_iequals(scheme_text, "http") && loopback) return CheckedAddress{true};
  return fail(HttpError::kInvalidRequest,
              "the request address must use https (plain http only to this computer)");
}

}  // namespace pelr::providers::http
