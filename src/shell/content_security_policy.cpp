#include "shell/content_security_policy.h"

namespace pelr::shell {

namespace {

constexpr std::string_view kPolicy =
    "default-src 'self' pellarion: asset:; "
    "script-src 'self' 'wasm-unsafe-eval'; "
    "style-src 'self' 'unsafe-inline'; "
    "font-src 'self' data:; "
    "img-src 'self' data: asset:; "
    "connect-src 'self' pellarion: asset:";

}  // namespace

std::string_view compiled_policy() {
  return kPolicy;
}

std::string policy_for_document(std::span<const std::string_view> script_hashes) {
  // The directive ends at the next "; " or at the end of the text; parsing the
  // policy once here keeps the hashes inside "script-src" wherever it stands.
  std::string policy(kPolicy);
  const std::string_view directive = "script-src ";
  std::size_t start = policy.find(directive);
  std::size_t end = policy.find("; ", start);
  if (end == std::string::npos) end = policy.size();
  std::string sources;
  for (std::string_view hash : script_hashes) {
    sources += ' ';
    sources += hash;
  }
  policy.insert(end, sources);
  return policy;
}

}  // namespace pelr::shell
