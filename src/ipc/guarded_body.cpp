/*
 * Runs a command body between a lenient JSON parse and two catch clauses: a thrown exception
 * becomes a logged internal error, while an error the body returns passes through unchanged.
 */
#include "ipc/guarded_body.h"

#include <exception>

#include "base/json/codec.h"
#include "base/log.h"

namespace pelr::ipc {

namespace {

Result<std::string> internal_error(std::string_view name, std::string_view what) {
  std::string message = "internal error in " + std::string(name) + ": " + std::string(what);
  base::log_error(base::kLogTargetPelr, "a command body failed unexpectedly",
                  {{"command", name}, {"error", what}});
  return fail(DispatchError::kInternal, std::move(message));
}

}  // namespace

Result<std::string> run_guarded(
    std::string_view name, std::string_view args_json,
    const std::function<Result<std::string>(const json::Arguments&)>& body) {
  try {
    Result<json::Value> payload = json::read_text<json::Value>(args_json);
    // Unparsable text becomes a default value instead of an error, so the body still runs and
    // reports any argument it misses. The value is a named local because `args` is given its
    // address.
    const json::Value arguments = payload ? *std::move(payload) : json::Value();
    const json::Arguments args(name, &arguments);
    return body(args);
  } catch (const std::exception& fault) {
    return internal_error(name, fault.what());
  } catch (...) {
    return internal_error(name, "an exception that is not a std::exception");
  }
}

}  // namespace pelr::ipc
