#pragma once

// A file's bytes as the IPC results carry them: a JSON array of numbers, one
// per byte (0 to 255), in file order; no bytes give "[]".
//
// Written straight into text, a few bytes per byte of the file, since a
// viewer's document can run to tens of megabytes. Pure; any thread.

#include <string>
#include <string_view>

namespace pelr::host {

std::string byte_array_json(std::string_view bytes);

}  // namespace pelr::host
