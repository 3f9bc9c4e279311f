#include "shell/ipc_message.h"

#include "base/json/reader.h"
#include "base/json/writer.h"

namespace pelr::shell {

std::optional<IpcRequest> parse_ipc_request(std::string_view text) {
  auto parsed = json::parse(text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const std::string* key = parsed->get("key").as_string();
  const std::string* cmd = parsed->get("cmd").as_string();
  if (key == nullptr || cmd == nullptr || cmd->empty()) return std::nullopt;
  IpcRequest request{*key, *cmd, json::Object{}};
  if (const json::Value* args = parsed->find("args"); args != nullptr && !args->is_null()) {
    if (!args->is_object()) return std::nullopt;
    request.args = *args;
  }
  return request;
}

std::string ok_envelope(std::string_view value_json) {
  std::string out = R"({"ok":true,"value":)";
  out += value_json;
  out += '}';
  return out;
}

std::string error_envelope(std::string_view error) {
  std::string out = R"({"ok":false,"error":)";
  json::append_quoted(out, error);
  out += '}';
  return out;
}

}  // namespace pelr::shell
