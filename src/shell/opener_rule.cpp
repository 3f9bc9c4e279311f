/*
 * Web addresses are judged by their parsed origin, mail addresses by a prefix folded to lower
 * case; what passes neither test gets a refusal quoting an excerpt of the address.
 */
#include "shell/opener_rule.h"

#include <fmt/format.h>

#include "base/input_excerpt.h"
#include "shell/origin.h"

namespace pelr::shell {

std::optional<std::string> opener_refusal(std::string_view url) {
  if (auto origin = origin_of(url)) {
    if (origin->scheme == "http" || origin->scheme == "https") return std::nullopt;
  }
  // A mailto address has no host; its scheme is enough.
  constexpr std::string_view kMailto = "mailto:";
  // Strictly longer, so a bare "mailto:" is refused.
  if (url.size() > kMailto.size()) {
    std::string scheme(url.substr(0, kMailto.size()));
    for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (scheme == kMailto) return std::nullopt;
  }
  return fmt::format("Not allowed to open url {}", base::input_excerpt(url));
}

}  // namespace pelr::shell
