#include <cstdint>

#include "base/json/arguments.h"
#include "shell/event_name.h"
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
      auto event = json::Arguments("listen", &args).required<std::string>("event");
      if (!event) {
        respond(std::unexpected(event.error().message()));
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
