#include "shell/plugins/plugin.h"

namespace pelr::shell {

namespace {

// Restart only: exiting is not granted to the page. The call is never
// answered: the page goes away with the process.
class ProcessPlugin final : public Plugin {
 public:
  explicit ProcessPlugin(PluginHost host) : host_(std::move(host)) {}

  std::string_view group() const override { return "process"; }

  bool call(std::string_view command, const json::Value&, Responder) override {
    if (command != "restart") return false;
    host_.request_restart();
    return true;
  }

 private:
  PluginHost host_;
};

}  // namespace

std::unique_ptr<Plugin> make_process_plugin(PluginHost host) {
  return std::make_unique<ProcessPlugin>(std::move(host));
}

}  // namespace pelr::shell
