#pragma once

// One call's body run so that no exception leaves it, for both dispatchers.
// The call's argument text is read as JSON (the shell always sends an object;
// anything else reads as no keys) and handed to `body` as json::Arguments. A
// body that throws is answered "internal error in {name}: {what}" and logged
// at ERROR with the command's name. Any thread; blocks while the body runs.

#include <functional>
#include <string>
#include <string_view>

#include "base/json/arguments.h"
#include "base/result.h"

namespace pelr::ipc {

enum class DispatchError { kInternal };

Result<std::string> run_guarded(
    std::string_view name, std::string_view args_json,
    const std::function<Result<std::string>(const json::Arguments&)>& body);

}  // namespace pelr::ipc
