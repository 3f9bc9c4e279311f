/*
 * Builds the plugin list by calling each factory once; updater, process and dialog each take their
 * own copy of the host.
 */
#include "shell/plugins/plugin.h"

namespace pelr::shell {

std::vector<std::unique_ptr<Plugin>> make_plugins(const PluginHost& host) {
  std::vector<std::unique_ptr<Plugin>> plugins;
  plugins.push_back(make_opener_plugin());
  plugins.push_back(make_updater_plugin(host));
  plugins.push_back(make_process_plugin(host));
  plugins.push_back(make_dialog_plugin(host));
  plugins.push_back(make_event_plugin());
  return plugins;
}

}  // namespace pelr::shell
