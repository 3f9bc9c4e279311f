#include <cstdint>

#include "shell/event_name.h"
#include "shell/ipc_message.h"
#include "shell/plugins/plugin.h"

namespace pelr::shell {

namespace {

// Listening is kept by the page's bridge script; the native side checks the
// event name and hands out the listener's id, so registration is asynchronous
// as callers expect and unknown names fail the same way everywhere.
class EventPlugin final : public Plugin {
 public:
  std::string_view group() const override { return "event"; }

  bool call(std::string_view command, const json::Value& args, Responder respond) override {
    if (command == "listen") {
      const std::string* event = args.get("event").as_string();
      if (event == nullptr) {
        respond(std::unexpected(missing_argument_text("listen", "event")));
      } else if (!is_valid_event_name(*event)) {
        respond(std::unexpected(invalid_event_name_text()));
      } else {
        respond(std::to_string(++next_id_));
      }
      return true;
    }
    if (command == "unlisten") {
      respond("null");
      return true;
    }
    return false;
  }

 private:
  std::uint64_t next_id_ = 0;
};

}  // namespace

std::unique_ptr<Plugin> make_event_plugin() {
  return std::make_unique<EventPlugin>();
}

}  // namespace pelr::shell
