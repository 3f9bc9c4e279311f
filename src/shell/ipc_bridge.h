#pragma once

#include <webkit2/webkit2.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/byte_replies.h"
#include "shell/early_invoker.h"
#include "shell/invoker.h"
#include "shell/main_thread.h"
#include "shell/plugins/plugin.h"

namespace pelr::shell {

// Hands the parts of a parted answer to the page; main thread only.
// `parts` are the answer's from number `first_index` on; `ending` marks the
// last of them as the answer's last.
using PartDelivery = std::function<void(std::string id, std::size_t first_index,
                                        std::vector<std::string> parts, bool ending)>;

// The native end of the page's bridge script. It admits each request (the
// per-launch key, the page's origin, the grant table), routes it to a plugin
// or to the application's invoker, and answers it through the webview's reply
// with an envelope; it also delivers events to the page. Requests of any page
// other than the application's own are refused and events never reach one.
//
// Lives on the main thread for the life of the process; its answers and
// events arrive through one MainThreadQueue, in order.
class IpcBridge {
 public:
  // A command's answer that is a file's bytes waits in `byte_replies` for the
  // page to fetch it.
  IpcBridge(std::shared_ptr<MainThreadQueue> queue, std::string key,
            std::vector<std::unique_ptr<Plugin>> plugins,
            std::shared_ptr<ByteReplies> byte_replies);

  // Connects to `view`'s content manager under the handler name the page
  // script uses. Call once, before the page loads.
  void attach(WebKitWebView* view, WebKitUserContentManager* manager);

  // Application commands go to `invoker` from now on, beginning with those
  // that arrived before it, in the order the page sent them. Until then the
  // page's application commands wait unanswered (the page loads while the
  // application sets itself up); plugin commands are served at once.
  void set_invoker(std::shared_ptr<Invoker> invoker);

  // Until the invoker comes, application commands are first offered to
  // `early`, beginning with those waiting now, in the order the page sent
  // them; those it takes no longer wait, the rest wait as before.
  void set_early_invoker(std::shared_ptr<EarlyInvoker> early);

  // The emitter the host's notification bridge posts events through.
  std::shared_ptr<Emitter> emitter();

 private:
  static gboolean on_message(WebKitUserContentManager*, JSCValue* message,
                             WebKitScriptMessageReply* reply, gpointer self);
  bool handle(JSCValue* message, WebKitScriptMessageReply* reply);
  void deliver_event(const std::string& event, const std::string& payload);
  // The parts of a parted answer (reply_parts.h), one after another, to the
  // application's page only.
  void deliver_parts(std::string id, std::size_t first_index, std::vector<std::string> parts,
                     bool ending);
  void invoke(const std::string& name, std::string args_json, Responder respond,
              ByteResponder bytes);

  // An application command that arrived before the invoker.
  struct WaitingCall {
    std::string name;
    std::string args_json;
    Responder respond;
    ByteResponder bytes;
  };

  std::shared_ptr<MainThreadQueue> queue_;
  std::string key_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
  std::shared_ptr<ByteReplies> byte_replies_;
  std::shared_ptr<Invoker> invoker_;
  std::shared_ptr<EarlyInvoker> early_;  // consulted only while invoker_ is null
  std::vector<WaitingCall> waiting_;     // emptied by set_invoker
  WebKitWebView* view_ = nullptr;        // weak: cleared when the view goes away
};

}  // namespace pelr::shell
