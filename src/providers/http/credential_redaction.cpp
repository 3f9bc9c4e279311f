/*
 * Collects the secrets of a request's headers and replaces them in a text. without_credentials
 * joins the two halves: request_credentials picks the key headers, header_credentials splits their
 * values, and redact_secrets cuts the results out of the message.
 */
#include "providers/http/credential_redaction.h"

#include <algorithm>
#include <array>

#include "providers/http/ascii.h"

namespace pelr::providers::http {

std::vector<std::string> request_credentials(const HttpRequest& request) {
  static constexpr std::array<std::string_view, 3> kKeyHeaders = {"authorization", "x-api-key",
                                                                  "x-goog-api-key"};
  std::vector<std::pair<std::string, std::string>> key_headers;
  for (const auto& header : request.headers) {
    // The listed names are lowercase, so the header's name is lowered before the comparison.
    if (std::ranges::find(kKeyHeaders, ascii_lowercase(header.first)) != kKeyHeaders.end()) {
      key_headers.push_back(header);
    }
  }
  return header_credentials(key_headers);
}

std::vector<std::string> header_credentials(
    std::span<const std::pair<std::string, std::string>> headers) {
  std::vector<std::string> secrets;
  for (const auto& [name, value] : headers) {
    secrets.push_back(value);
    // "Bearer abc" yields both "Bearer abc" and "abc", since a server may quote the token without
    // its scheme.
    if (std::size_t space = value.find(' '); space != std::string::npos) {
      secrets.push_back(value.substr(space + 1));
    }
  }
  return secrets;
}

std::string redact_secrets(std::string_view text, std::span<const std::string> secrets) {
  std::vector<std::string_view> longest_first(secrets.begin(), secrets.end());
  std::ranges::sort(longest_first, std::ranges::greater{}, &std::string_view::size);
  std::string out(text);
  for (std::string_view secret : longest_first) {
    // An empty secret would match at every position, and the loop below would keep inserting
    // markers.
    if (secret.empty()) continue;
    // The search goes on behind the marker just written: a secret such as "red" is itself part of
    // the marker and would otherwise be found there again without end.
    for (std::size_t at = out.find(secret); at != std::string::npos;
         at = out.find(secret, at + kRedactedCredential.size())) {
      out.replace(at, secret.size(), kRedactedCredential);
    }
  }
  return out;
}

Error without_credentials(const Error& error, const HttpRequest& request) {
  return error.with_message(redact_secrets(error.message(), request_credentials(request)));
}

}  // namespace pelr::providers::http
