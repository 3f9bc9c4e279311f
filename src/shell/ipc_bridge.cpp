#include "shell/ipc_bridge.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <utility>

#include "base/json/writer.h"
#include "shell/ipc_message.h"
#include "shell/large_replies.h"
#include "shell/origin.h"
#include "shell/page_scripts.h"
#include "shell/permissions.h"
#include "shell/reply_parts.h"
#include "shell/reply_text.h"

namespace pelr::shell {

namespace {

// The webview's reply and the script context to build its value in. Both are
// main-thread objects: only the queued completion touches them.
struct ReplyHandles {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
};

// The page receives the envelope as JSON text and parses it itself. A value
// built here would be a second object graph in this process, copied across
// to the page (a large list strained the web engine's collector), and would
// not keep the order of members the native side wrote. The text comes checked
// and narrowed from the answering thread (reply_text.h); here it is only
// handed over, with its length: made from a C string, a listing of megabytes
// took longer to become a script string than its command took to run.
void finish_reply(ReplyHandles handles, const std::string& text) {
  GBytes* bytes = g_bytes_new_static(text.data(), text.size());
  JSCValue* value = jsc_value_new_string_from_bytes(handles.context, bytes);
  g_bytes_unref(bytes);
  webkit_script_message_reply_return_value(handles.reply, value);
  g_object_unref(value);
  webkit_script_message_reply_unref(handles.reply);
  g_object_unref(handles.context);
}

// One call's answer, shared by every copy of its Responder. The first answer
// wins; a call whose last Responder goes away unanswered is rejected, so the
// page's promise never hangs.
class PendingCall {
 public:
  PendingCall(std::shared_ptr<MainThreadQueue> queue, ReplyHandles handles, std::string name,
              PartDelivery deliver_part)
      : queue_(std::move(queue)),
        handles_(handles),
        name_(std::move(name)),
        deliver_part_(std::move(deliver_part)) {}
  PendingCall(const PendingCall&) = delete;
  PendingCall& operator=(const PendingCall&) = delete;

  ~PendingCall() {
    if (!answered_.load()) {
      post(reply_text(error_envelope(fmt::format("Command {} ended without an answer", name_))));
    }
  }

  // Large answers come from commands, on their tasks' threads, which then
  // also give back the memory building them took (plugins answer small ones
  // on the main thread).
  void answer(CommandOutcome outcome) {
    if (answered_.exchange(true)) return;
    const std::size_t bytes = outcome ? outcome->size() : 0;
    std::optional<ListingCutter> cutter;
    if (bytes >= kPartedReplyBytes) cutter = ok_reply_cutter(*outcome, kReplyPartSizes);
    if (cutter) {
      answer_in_parts(*cutter);
    } else {
      post(outcome ? ok_reply_text(*outcome) : reply_text(error_envelope(outcome.error())));
    }
    outcome = CommandOutcome();
    release_after_reply(bytes);
  }

  // A file's bytes wait in `replies`; the reply names them.
  void answer_bytes(ByteReplies& replies, std::string bytes) {
    if (answered_.exchange(true)) return;
    post(reply_text(bytes_envelope(replies.put(std::move(bytes)))));
  }

 private:
  void post(std::string text) {
    queue_->post([handles = handles_, text = std::move(text)] { finish_reply(handles, text); });
  }

  // The reply names the parts. The small first one goes at once, while the
  // rest is cut; they then follow in order (deliver_parts). A listing that
  // turns out malformed ends with an empty part, which the page refuses as
  // it would the whole text.
  void answer_in_parts(ListingCutter& cutter) {
    static std::atomic<std::uint64_t> next_id{1};
    const std::string id = std::to_string(next_id.fetch_add(1));
    post(reply_text(parts_envelope(id)));
    std::optional<std::string> first = cutter.next();
    const bool alone = !first || cutter.done();
    post_parts(id, 0, {first ? std::move(*first) : std::string()}, alone);
    if (alone) return;
    std::vector<std::string> rest;
    while (std::optional<std::string> part = cutter.next()) rest.push_back(std::move(*part));
    if (cutter.failed()) rest.emplace_back();
    post_parts(id, 1, std::move(rest), true);
  }

  void post_parts(const std::string& id, std::size_t first_index, std::vector<std::string> parts,
                  bool ending) {
    queue_->post([deliver = deliver_part_, id, first_index, parts = std::move(parts),
                  ending]() mutable { deliver(id, first_index, std::move(parts), ending); });
  }

  std::shared_ptr<MainThreadQueue> queue_;
  ReplyHandles handles_;
  std::string name_;
  PartDelivery deliver_part_;
  std::atomic<bool> answered_{false};
};

class QueuedEmitter final : public Emitter {
 public:
  QueuedEmitter(std::shared_ptr<MainThreadQueue> queue,
                std::function<void(const std::string&, const std::string&)> deliver)
      : queue_(std::move(queue)), deliver_(std::move(deliver)) {}

  // Events are lossy on the way to the main thread, as they are on the bus:
  // a stalled window must not gather an unbounded backlog of payloads.
  void emit(std::string event, std::string payload_json) override {
    queue_->post_lossy([deliver = deliver_, event = std::move(event),
                        payload = std::move(payload_json)] { deliver(event, payload); });
  }

 private:
  std::shared_ptr<MainThreadQueue> queue_;
  std::function<void(const std::string&, const std::string&)> deliver_;
};

}  // namespace

IpcBridge::IpcBridge(std::shared_ptr<MainThreadQueue> queue, std::string key,
                     std::vector<std::unique_ptr<Plugin>> plugins,
                     std::shared_ptr<ByteReplies> byte_replies)
    : queue_(std::move(queue)),
      key_(std::move(key)),
      plugins_(std::move(plugins)),
      byte_replies_(std::move(byte_replies)) {}

void IpcBridge::attach(WebKitWebView* view, WebKitUserContentManager* manager) {
  view_ = view;
  g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&view_));
  const std::string signal =
      fmt::format("script-message-with-reply-received::{}", kMessageHandlerName);
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(&IpcBridge::on_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(
      manager, std::string(kMessageHandlerName).c_str(), nullptr);
}

std::shared_ptr<Emitter> IpcBridge::emitter() {
  return std::make_shared<QueuedEmitter>(
      queue_, [this](const std::string& event, const std::string& payload) {
        deliver_event(event, payload);
      });
}

gboolean IpcBridge::on_message(WebKitUserContentManager*, JSCValue* message,
                               WebKitScriptMessageReply* reply, gpointer self) {
  return static_cast<IpcBridge*>(self)->handle(message, reply);
}

bool IpcBridge::handle(JSCValue* message, WebKitScriptMessageReply* reply) {
  // Anything that did not come through the bridge script with this launch's
  // key is left unanswered.
  if (!jsc_value_is_string(message)) return false;
  std::unique_ptr<char, decltype(&g_free)> text(jsc_value_to_string(message), &g_free);
  auto reading = read_ipc_request(text.get(), key_);
  if (!reading) return false;

  webkit_script_message_reply_ref(reply);
  auto call = std::make_shared<PendingCall>(
      queue_, ReplyHandles{reply, JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)))},
      reading->has_value() ? (*reading)->cmd : std::string(),
      [this](std::string id, std::size_t first_index, std::vector<std::string> parts, bool ending) {
        deliver_parts(std::move(id), first_index, std::move(parts), ending);
      });
  Responder respond = [call](CommandOutcome outcome) { call->answer(std::move(outcome)); };
  ByteResponder bytes = [call, replies = byte_replies_](std::string file) {
    call->answer_bytes(*replies, std::move(file));
  };
  if (!reading->has_value()) {
    respond(std::unexpected(std::move(reading->error())));
    return true;
  }
  const IpcRequest* request = &**reading;

  const char* page = view_ != nullptr ? webkit_web_view_get_uri(view_) : nullptr;
  auto admission = admit_request(request->cmd, page != nullptr && is_app_uri(page));
  if (!admission) {
    respond(std::unexpected(std::move(admission.error())));
  } else if (admission->plugin) {
    auto plugin = std::ranges::find_if(
        plugins_, [&](const auto& p) { return p->group() == admission->group; });
    if (plugin == plugins_.end()) {
      respond(std::unexpected(plugin_not_found_text(admission->group)));
    } else if (!(*plugin)->call(admission->command, request->args, respond)) {
      respond(std::unexpected(command_not_found_text(request->cmd)));
    }
  } else if (!invoker_) {
    std::string args_json = json::write(request->args);
    if (!early_ || !early_->try_invoke(request->cmd, args_json, respond)) {
      waiting_.push_back(
          {request->cmd, std::move(args_json), std::move(respond), std::move(bytes)});
    }
  } else {
    invoke(request->cmd, json::write(request->args), std::move(respond), std::move(bytes));
  }
  return true;
}

void IpcBridge::set_invoker(std::shared_ptr<Invoker> invoker) {
  invoker_ = std::move(invoker);
  early_.reset();
  std::vector<WaitingCall> waiting = std::exchange(waiting_, {});
  for (WaitingCall& call : waiting) {
    invoke(call.name, std::move(call.args_json), std::move(call.respond), std::move(call.bytes));
  }
}

void IpcBridge::set_early_invoker(std::shared_ptr<EarlyInvoker> early) {
  if (invoker_) return;
  early_ = std::move(early);
  std::vector<WaitingCall> still;
  for (WaitingCall& call : waiting_) {
    if (!early_->try_invoke(call.name, call.args_json, call.respond)) {
      still.push_back(std::move(call));
    }
  }
  waiting_ = std::move(still);
}

void IpcBridge::invoke(const std::string& name, std::string args_json, Responder respond,
                       ByteResponder bytes) {
  if (!invoker_->invoke(name, std::move(args_json), respond, std::move(bytes))) {
    respond(std::unexpected(command_not_found_text(name)));
  }
}

namespace {

// The parts of one answer still to go to the page.
struct PartFeed {
  PartFeed(WebKitWebView* view, std::string id, std::size_t first_index,
           std::vector<std::string> parts, bool ending)
      : view(WEBKIT_WEB_VIEW(g_object_ref(view))),
        id(std::move(id)),
        first_index(first_index),
        parts(std::move(parts)),
        ending(ending) {}
  PartFeed(const PartFeed&) = delete;
  PartFeed& operator=(const PartFeed&) = delete;
  ~PartFeed() { g_object_unref(view); }

  WebKitWebView* view;
  std::string id;
  std::size_t first_index;  // the answer's number of parts[0]
  std::vector<std::string> parts;
  bool ending;  // whether the last of `parts` is the answer's last
  std::size_t next = 0;
  bool stopped = false;
};

// At most this many parts are on their way at once: one being run by the page
// while the next crosses.
constexpr int kPartsInFlight = 2;

// Hands the next part to the page, and another each time the page has run
// one: the window's thread, which must also acknowledge every frame the page
// draws, never queues more than a couple of parts' copying at a time.
void feed_next_part(const std::shared_ptr<PartFeed>& feed) {
  if (feed->stopped || feed->next == feed->parts.size()) return;
  const char* page = webkit_web_view_get_uri(feed->view);
  if (page == nullptr || !is_app_uri(page)) {
    feed->stopped = true;
    return;
  }
  // The part travels as data, like an event's payload. It is checked UTF-8
  // already (reply_text.h), cut only between elements, so the variant takes
  // it as it is instead of copying and checking megabytes again on this
  // thread; it owns the text from here on.
  auto* part = new std::string(std::exchange(feed->parts[feed->next], std::string()));
  GVariant* text = g_variant_new_from_data(
      G_VARIANT_TYPE_STRING, part->c_str(), part->size() + 1, TRUE,
      [](gpointer data) { delete static_cast<std::string*>(data); }, part);
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&arguments, "{sv}", "id", g_variant_new_string(feed->id.c_str()));
  g_variant_builder_add(
      &arguments, "{sv}", "index",
      g_variant_new_int32(static_cast<std::int32_t>(feed->first_index + feed->next)));
  g_variant_builder_add(&arguments, "{sv}", "part", text);
  ++feed->next;
  // A number: the engine takes no booleans among a call's arguments.
  g_variant_builder_add(
      &arguments, "{sv}", "last",
      g_variant_new_int32(feed->ending && feed->next == feed->parts.size() ? 1 : 0));
  constexpr std::string_view kBody =
      "window.__PELLARION__ && window.__PELLARION__.part(id, index, part, last);";
  // The engine reads the arguments during the call and never takes their
  // floating reference: held and let go here, else every part stayed in
  // memory for good.
  GVariant* values = g_variant_ref_sink(g_variant_builder_end(&arguments));
  webkit_web_view_call_async_javascript_function(
      feed->view, kBody.data(), kBody.size(), values, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::shared_ptr<PartFeed>> feed(
            static_cast<std::shared_ptr<PartFeed>*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), result, &error);
        if (value != nullptr) g_object_unref(value);
        if (error != nullptr) {
          // The page went away or refused the call: the rest has no taker.
          g_error_free(error);
          (*feed)->stopped = true;
          return;
        }
        feed_next_part(*feed);
      },
      new std::shared_ptr<PartFeed>(feed));
  g_variant_unref(values);
}

}  // namespace

void IpcBridge::deliver_parts(std::string id, std::size_t first_index,
                              std::vector<std::string> parts, bool ending) {
  if (view_ == nullptr) return;
  const auto feed =
      std::make_shared<PartFeed>(view_, std::move(id), first_index, std::move(parts), ending);
  for (int i = 0; i < kPartsInFlight; ++i) feed_next_part(feed);
}

void IpcBridge::deliver_event(const std::string& event, const std::string& payload) {
  if (view_ == nullptr) return;
  const char* page = webkit_web_view_get_uri(view_);
  if (page == nullptr || !is_app_uri(page)) return;
  if (!g_utf8_validate(event.data(), static_cast<gssize>(event.size()), nullptr) ||
      !g_utf8_validate(payload.data(), static_cast<gssize>(payload.size()), nullptr)) {
    return;
  }
  // Event and payload travel as data, never spliced into the script's text.
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&arguments, "{sv}", "event", g_variant_new_string(event.c_str()));
  g_variant_builder_add(&arguments, "{sv}", "payload", g_variant_new_string(payload.c_str()));
  constexpr std::string_view kBody =
      "window.__PELLARION__ && window.__PELLARION__.emit(event, JSON.parse(payload));";
  // Held and let go here: the engine never takes the floating reference
  // (see feed_next_part).
  GVariant* values = g_variant_ref_sink(g_variant_builder_end(&arguments));
  webkit_web_view_call_async_javascript_function(view_, kBody.data(), kBody.size(), values, nullptr,
                                                 nullptr, nullptr, nullptr, nullptr);
  g_variant_unref(values);
}

}  // namespace pelr::shell
