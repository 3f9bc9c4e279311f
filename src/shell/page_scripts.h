#pragma once

#include <string>
#include <string_view>

namespace pelr::shell {

// The name of the script message handler the bridge script posts to.
inline constexpr std::string_view kMessageHandlerName = "pellarion";

// The script placed in the application's page before any of its own scripts
// run (top frame only). It defines the page's one way to the native side,
//
//   window.__PELLARION__.invoke(cmd, args)   -> Promise: resolves with the
//       result value; rejects with the error text as a plain string
//   window.__PELLARION__.listen(event, handler) -> Promise<unlisten function>;
//       handler receives {event, id, payload}
//
// (`emit` on the same object is how the native side delivers events), then
// the opener's link handling and the dialog plugin's alert and confirm. The
// per-launch `key` stays inside the script's closure: only calls made through
// this object carry it. `key` must be plain hex.
std::string page_script(std::string_view key);

}  // namespace pelr::shell
