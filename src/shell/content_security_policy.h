#pragma once

#include <span>
#include <string>
#include <string_view>

namespace pelr::shell {

// The compiled content-security policy: six directives separated by "; ", no
// trailing semicolon. The shell's own scheme is the one that serves the front
// end; "asset:" is kept as compiled although nothing serves it, so it grants
// nothing. There is no separate policy for development builds.
std::string_view compiled_policy();

// The policy sent with an HTML document: the compiled one with `script_hashes`
// ("'sha256-...'" sources) appended to "script-src", in the order given.
std::string policy_for_document(std::span<const std::string_view> script_hashes);

}  // namespace pelr::shell
