/*
 * Answers one command, open_url, by passing its address to GIO and reporting the outcome later.
 * Refusals are answered inside call(); an address that passes goes to an asynchronous launch,
 * whose callback answers once the launch has finished. The class holds no state, so launches may
 * overlap, each carrying its own Responder.
 */
#include <gio/gio.h>

#include "base/json/arguments.h"
#include "shell/opener_rule.h"
#include "shell/plugins/plugin.h"

namespace pelr::shell {

namespace {

// Opens web and mail addresses in the desktop's default handler through GIO;
// never through a shell command, never a local path, never a named program.
class OpenerPlugin final : public Plugin {
 public:
  std::string_view group() const override { return "opener"; }

  bool call(std::string_view command, const json::Value& args, Responder respond) override {
    if (command != "open_url") return false;
    auto url = json::Arguments("open_url", &args).required<std::string>("url");
    if (!url) {
      respond(std::unexpected(url.error().message()));
      return true;
    }
    if (auto refusal = opener_refusal(*url)) {
      respond(std::unexpected(std::move(*refusal)));
      return true;
    }
    // An absent or null "with" means the default handler; any other value, even an empty string,
    // is refused.
    if (const json::Value* with = args.find("with"); with != nullptr && !with->is_null()) {
      respond(std::unexpected("Not allowed to open url " + *url + " with a named program"));
      return true;
    }
    // GIO carries only a raw pointer, so the Responder moves to the heap; the callback's
    // unique_ptr frees it after the answer.
    auto* pending = new Responder(std::move(respond));
    g_app_info_launch_default_for_uri_async(
        url->c_str(), nullptr, nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Responder> respond(static_cast<Responder*>(data));
          GError* error = nullptr;
          if (g_app_info_launch_default_for_uri_finish(result, &error)) {
            (*respond)("null");
          } else {
            (*respond)(std::unexpected(std::string(error->message)));
            g_error_free(error);
          }
        },
        pending);
    return true;
  }
};

}  // namespace

std::unique_ptr<Plugin> make_opener_plugin() {
  return std::make_unique<OpenerPlugin>();
}

}  // namespace pelr::shell
