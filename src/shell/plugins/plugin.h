#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"
#include "shell/invoker.h"

namespace pelr::shell {

// What plugins may use of the shell. Main thread only.
struct PluginHost {
  // The application window, parent of every dialog; null before it exists.
  std::function<GtkWindow*()> window;
  // Ends the event loop so that the process starts itself again.
  std::function<void()> request_restart;
  // Posts a webview event to the page (any thread).
  std::function<void(std::string event, std::string payload_json)> emit;
  // The installed executable, which a restart runs and an update replaces.
  std::string program_path;
};

// One group of plugin operations ("dialog", "opener", ...). The shell routes an
// admitted "plugin:<group>|<command>" here. Main thread only.
class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string_view group() const = 0;
  // Starts `command` with its argument object and returns true, or returns
  // false when this group has no such command (`respond` unused). `respond`
  // is called exactly once, from any thread.
  virtual bool call(std::string_view command, const json::Value& args, Responder respond) = 0;
};

std::unique_ptr<Plugin> make_dialog_plugin(PluginHost host);
std::unique_ptr<Plugin> make_opener_plugin();
std::unique_ptr<Plugin> make_process_plugin(PluginHost host);
std::unique_ptr<Plugin> make_updater_plugin(PluginHost host);
std::unique_ptr<Plugin> make_event_plugin();

// The plugins of this build, in registration order: opener, updater, process, dialog,
// and the event plugin that listen and unlisten go through.
std::vector<std::unique_ptr<Plugin>> make_plugins(const PluginHost& host);

}  // namespace pelr::shell
