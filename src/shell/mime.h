#pragma once

#include <string_view>

namespace pelr::shell {

// The content type an embedded file is served with, by its extension (compared
// without regard to letter case). Scripts, the PDF worker included, must be a
// JavaScript type or the webview refuses them as modules. Unknown extensions
// get "application/octet-stream".
std::string_view mime_type_for_path(std::string_view path);

}  // namespace pelr::shell
