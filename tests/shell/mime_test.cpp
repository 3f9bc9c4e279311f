/*
 * Checks the content type that mime_type_for_path picks from the extension of a path.
 */
#include "shell/mime.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace pelr::shell {
namespace {

TEST(Mime, ByExtension) {
  for (const auto& [path, type] : std::vector<std::pair<std::string_view, std::string_view>>{
           {"/index.html", "text/html"},
           {"/assets/index-3f2a.js", "text/javascript"},
           {"/assets/pdf.worker.min-9c1d.mjs", "text/javascript"},
           {"/assets/index-77aa.css", "text/css"},
           {"/favicon.svg", "image/svg+xml"},
           {"/standard_fonts/LiberationSans-Regular.ttf", "font/ttf"},
           {"/standard_fonts/FoxitSerif.pfb", "application/x-font-type1"},
           {"/standard_fonts/LICENSE_FOXIT", "application/octet-stream"},
           {"/standard_fonts/LICENSE_LIBERATION.txt", "text/plain"},
           {"/assets/APP.JS", "text/javascript"},
           {"/assets.d/noext", "application/octet-stream"},
           {"/x.wasm", "application/wasm"},
       }) {
    // Only what follows the last dot of the last path segment counts: "pdf.worker.min-9c1d.mjs" is
    // a script, and the dot in "/assets.d/noext" gives no extension. Case is ignored, and a name
    // without an extension gets application/octet-stream.
    EXPECT_EQ(mime_type_for_path(path), type) << path;
  }
}

}  // namespace
}  // namespace pelr::shell
