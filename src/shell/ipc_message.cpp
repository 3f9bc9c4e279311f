#include "shell/ipc_message.h"

#include "base/json/arguments.h"
#include "base/json/errors.h"
#include "base/json/reader.h"
#include "base/json/writer.h"

namespace pelr::shell {

namespace {

// The command name of a message that is not JSON as a whole, read from where
// the bridge script writes it (right after the key); empty when it cannot be.
std::string command_of_unreadable(std::string_view rest) {
  constexpr std::string_view kCmd = R"(,"cmd":")";
  if (!rest.starts_with(kCmd)) return {};
  std::size_t end = kCmd.size();
  while (end < rest.size() && rest[end] != '"') end += rest[end] == '\\' ? 2 : 1;
  if (end >= rest.size()) return {};
  auto name = json::parse(rest.substr(kCmd.size() - 1, end - kCmd.size() + 2));
  if (!name || name->as_string() == nullptr) return {};
  return *name->as_string();
}

IpcReading refused(std::string_view key, std::string_view command, std::string_view detail) {
  return std::unexpected(json::invalid_args(key, command, detail).message());
}

}  // namespace

std::optional<IpcReading> read_ipc_request(std::string_view text, std::string_view key) {
  auto parsed = json::parse(text);
  if (!parsed) {
    // The bridge script always writes the key first; a text that starts with
    // this launch's key came through it, however broken the rest.
    const std::string lead = R"({"key":")" + std::string(key) + '"';
    if (key.empty() || !text.starts_with(lead)) return std::nullopt;
    return refused("args", command_of_unreadable(text.substr(lead.size())),
                   parsed.error().message());
  }
  const std::string* sent_key = parsed->get("key").as_string();
  if (!parsed->is_object() || sent_key == nullptr || *sent_key != key) return std::nullopt;

  const std::string* cmd = parsed->get("cmd").as_string();
  if (cmd == nullptr || cmd->empty()) {
    return refused("cmd", cmd ? *cmd : std::string(),
                   "the command name must be a non-empty string");
  }
  IpcRequest request{*sent_key, *cmd, json::Object{}};
  if (const json::Value* args = parsed->find("args"); args != nullptr && !args->is_null()) {
    if (!args->is_object()) {
      return refused("args", *cmd, json::invalid_type(*args, "a map").message());
    }
    request.args = *args;
  }
  return request;
}

std::string ok_envelope(std::string_view value_json) {
  // Sized once: growing to fit the closing brace would copy a listing of
  // megabytes into a block twice its size.
  std::string out;
  out.reserve(kOkOpening.size() + value_json.size() + kOkClosing.size());
  out += kOkOpening;
  out += value_json;
  out += kOkClosing;
  return out;
}

namespace {

// {<opening>"<text>"}: an envelope of one quoted member after "ok".
std::string quoting_envelope(std::string_view opening, std::string_view text) {
  std::string out(opening);
  json::append_quoted(out, text);
  out += '}';
  return out;
}

}  // namespace

std::string bytes_envelope(std::string_view token) {
  return quoting_envelope(R"({"ok":true,"bytes":)", token);
}

std::string parts_envelope(std::string_view id) {
  return quoting_envelope(R"({"ok":true,"parts":)", id);
}

std::string error_envelope(std::string_view error) {
  return quoting_envelope(R"({"ok":false,"error":)", error);
}

}  // namespace pelr::shell
