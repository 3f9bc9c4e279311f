#include "shell/app_shell.h"

#include <fmt/format.h>
#include <glib-unix.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/log.h"
#include "shell/asset_server.h"
#include "shell/byte_replies.h"
#include "shell/gl_renderer.h"
#include "shell/hand_over.h"
#include "shell/ipc_bridge.h"
#include "shell/manifest.h"
#include "shell/origin.h"
#include "shell/page_scripts.h"
#include "shell/random_key.h"
#include "shell/startup_failure.h"
#include "shell/window_door.h"
#include "updates/semantic_version.h"

namespace pelr::shell {

namespace {

std::string webview_folder(const char* base) {
  std::unique_ptr<char, decltype(&g_free)> path(
      g_build_filename(base, std::string(kIdentifier).c_str(), "webview", nullptr), &g_free);
  g_mkdir_with_parents(path.get(), 0700);
  return path.get();
}

void finish_not_found(WebKitURISchemeRequest* request) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// The body is handed over, not copied: a document's bytes are tens of
// megabytes.
void finish_with(WebKitURISchemeRequest* request, AssetResponse served) {
  auto* body = new std::string(std::move(served.body));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer kept) { delete static_cast<std::string*>(kept); },
      body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(served.status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, served.content_type.c_str());
  // Setting the headers replaces all of them, the content type included.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", served.content_type.c_str());
  for (const auto& [name, value] : served.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// The application's own content: a command's bytes that wait under the token
// the path names, for the application's page only, or else the front end
// from the embedded table. Anything else under the scheme does not exist.
void on_scheme_request(WebKitURISchemeRequest* request, gpointer byte_replies) {
  if (!is_app_uri(webkit_uri_scheme_request_get_uri(request))) {
    finish_not_found(request);
    return;
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (std::optional<std::string_view> token = ByteReplies::token_of_path(path)) {
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    const char* page = view != nullptr ? webkit_web_view_get_uri(view) : nullptr;
    std::optional<std::string> bytes;
    if (page != nullptr && is_app_uri(page)) {
      bytes = static_cast<ByteReplies*>(byte_replies)->take(*token);
    }
    if (!bytes) {
      finish_not_found(request);
      return;
    }
    finish_with(request,
                AssetResponse{.content_type = "application/octet-stream",
                              .headers = {{"Cache-Control", "no-store"},
                                          {"Access-Control-Allow-Origin", std::string(kOrigin)}},
                              .body = std::move(*bytes)});
    return;
  }
  finish_with(request, serve_asset(embedded_assets(), path));
}

// The window only ever shows the application's own content: navigations to any
// other origin, in any frame, are refused, and so are new windows.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (uri != nullptr && is_app_uri(uri)) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    default:
      return FALSE;
  }
}

// window.open reaches this without a policy decision: no view is made.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  return nullptr;
}

// In automation mode WebKitWebDriver drives the one main view.
WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer view) {
  return WEBKIT_WEB_VIEW(view);
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, std::string(kPackage.package_name).c_str());
  const auto version =
      updates::parse_semantic_version(kVersion).value_or(updates::SemanticVersion{});
  webkit_application_info_set_version(info, version.major, version.minor, version.patch);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), view);
}

// The page stays open for a whole working day and its long documents pass
// through the viewer one after another. The engine only starts giving memory
// back (caches, collected garbage, freed heap) at a share of its limit, and
// its default limit is the machine's memory up to 3 GiB: the page then holds
// a gigabyte before it tries. The page rests at about 250 MiB of its own, so
// a 1 GiB limit (never more than the machine has) with the engine's default
// shares starts the mild release at about 340 MiB and the thorough one at
// about 510 MiB. The engine checks every few seconds instead of every half
// minute, so a document scrolled through is released while the lawyer
// reads. No process is ever ended for its memory: that would lose the work
// on the page.
constexpr unsigned kWebMemoryLimitMiB = 1024;
constexpr double kWebMemoryPollSeconds = 5;

WebKitMemoryPressureSettings* make_memory_pressure_settings() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGE_SIZE);
  const std::uint64_t machine_mib =
      pages > 0 && page_size > 0
          ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size) >> 20
          : kWebMemoryLimitMiB;
  WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(
      settings, static_cast<guint>(std::min<std::uint64_t>(kWebMemoryLimitMiB, machine_mib)));
  webkit_memory_pressure_settings_set_poll_interval(settings, kWebMemoryPollSeconds);
  webkit_memory_pressure_settings_set_kill_threshold(settings, 0);
  return settings;
}

WebKitWebContext* make_web_context(bool automation, ByteReplies* byte_replies) {
  const std::string data = webview_folder(g_get_user_data_dir());
  const std::string cache = webview_folder(g_get_user_cache_dir());
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitMemoryPressureSettings* memory = make_memory_pressure_settings();
  auto* context =
      WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager,
                                      "memory-pressure-settings", memory, nullptr));
  webkit_memory_pressure_settings_free(memory);
  g_object_unref(manager);
  const std::string scheme(kScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_scheme_request, byte_replies,
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  webkit_web_context_set_automation_allowed(context, automation);
  return context;
}

WebKitUserContentManager* make_content_manager(const std::string& key) {
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  const std::string pattern = fmt::format("{}/*", kOrigin);
  const char* allow[] = {pattern.c_str(), nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(page_script(key).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  return manager;
}

GtkWidget* make_window(GtkWidget* view) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), std::string(kMainWindow.title).c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), kMainWindow.width, kMainWindow.height);
  GdkGeometry limits{};
  limits.min_width = kMainWindow.min_width;
  limits.min_height = kMainWindow.min_height;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &limits, GDK_HINT_MIN_SIZE);
  const auto& icon = window_icon_rgba();
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(icon.data(), GDK_COLORSPACE_RGB, TRUE, 8, kIconSize,
                                               kIconSize, kIconSize * 4, nullptr, nullptr);
  gtk_window_set_icon(GTK_WINDOW(window), pixbuf);
  g_object_unref(pixbuf);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  return window;
}

// The path of the running program, resolved now: a restart runs what stands
// at that path then (a newer build, after an update) under its own name.
std::string own_program_path() {
  std::unique_ptr<char, decltype(&g_free)> path(g_file_read_link("/proc/self/exe", nullptr),
                                                &g_free);
  return path ? path.get() : "/proc/self/exe";
}

// A later launch on the held folder knocks; its window comes forward.
gboolean on_knock(gint, GIOCondition, gpointer door_and_window) {
  auto [door, window] = *static_cast<std::pair<WindowDoor*, GtkWidget*>*>(door_and_window);
  door->answer_knocks([window] { gtk_window_present(GTK_WINDOW(window)); });
  return G_SOURCE_CONTINUE;
}

}  // namespace

int run_app(int argc, char** argv, DataFolderClaim claim, SetupHook setup,
            std::function<void()> before_restart) {
  using Standing = DataFolderClaim::Standing;
  // Before anything is made, on the folder or on the screen.
  if (claim.standing == Standing::kHeldElsewhere) {
    // Copies: waiting for the holder to let go replaces the claim.
    const std::filesystem::path folder = claim.folder;
    const std::string sentence = claim.message;
    const std::optional<int> handed_over =
        hand_over_to_running_window(folder, sentence, [&claim](std::chrono::milliseconds patience) {
          if (!claim.await_release) return false;
          claim = claim.await_release(patience);
          return claim.standing != Standing::kHeldElsewhere;
        });
    if (handed_over) return *handed_over;
  }
  // Open from the start, so that a launch that comes while this one is still
  // making its window waits in the door's queue rather than finds no door.
  WindowDoor door =
      claim.standing == Standing::kHeld ? WindowDoor::open(claim.folder) : WindowDoor();
  const std::string program = own_program_path();
  const std::vector<std::string> arguments(argv, argv + argc);
  bool automation = false;
  for (const std::string& argument : arguments) automation |= argument == "--automation";

  if (!gtk_init_check(&argc, &argv)) {
    std::fputs("Pellarion cannot open its window: no display is available\n", stderr);
    return 101;
  }
  g_set_prgname(std::string(kIdentifier).c_str());
  g_set_application_name(std::string(kProductName).c_str());
  if (claim.standing == Standing::kRefused) {
    show_startup_failure_dialog(claim.message);
    return 1;
  }

  const std::string key = random_key();  // anew at every launch
  // Lives as long as the process: the context answers from it until the end.
  static const auto byte_replies = std::make_shared<ByteReplies>();
  // The set-up (opening the databases, rebuilding the read models) needs
  // neither the window nor the web process, and on a long event log it is the
  // longest part of a launch: it starts first, and the web context, the GL
  // probe and the window are made while it runs. Its answer waits in the
  // queue for the main loop, by which time the window and the bridge exist.
  GtkWidget* window = nullptr;
  bool restart = false;
  // The bridge that posts events exists only once the plugins do; it is in
  // place before the set-up starts and before the page loads, so before
  // anything can emit.
  auto emitter = std::make_shared<std::shared_ptr<Emitter>>();
  PluginHost host{
      .window = [&window] { return GTK_WINDOW(window); },
      .request_restart =
          [&restart] {
            restart = true;
            gtk_main_quit();
          },
      .emit =
          [emitter](std::string event, std::string payload) {
            if (*emitter) (*emitter)->emit(std::move(event), std::move(payload));
          },
      .program_path = program,
  };
  const std::shared_ptr<MainThreadQueue> queue = MainThreadQueue::create();
  IpcBridge bridge(queue, key, make_plugins(host), byte_replies);
  *emitter = bridge.emitter();

  int status = 0;
  std::optional<std::string> gl_renderer;
  bool software_gl = false;
  const auto on_set_up = [&](std::expected<std::shared_ptr<Invoker>, std::string> invoker) {
    if (!invoker) {
      show_startup_failure_dialog(invoker.error());
      status = 1;
      // Queued work runs inside the main loop; should it ever run before the
      // loop starts, the status alone ends the launch below.
      if (gtk_main_level() > 0) gtk_main_quit();
      return;
    }
    bridge.set_invoker(std::move(*invoker));
    // Logged only now: the log has no sink before the set-up installs it.
    base::log_info(base::kLogTargetAppShell,
                   software_gl
                       ? "drawing the page without GL: the GL renderer is a software rasteriser"
                       : "drawing the page with the engine's default use of GL",
                   {{"gl_renderer", gl_renderer.value_or("none")}});
  };
  // The thread is left to run: the window may be closed before the set-up
  // ends, and then the process ends with it. Its answer runs on the main
  // thread, inside the main loop below.
  std::thread([setup = std::move(setup), events = bridge.emitter(), queue, &on_set_up, &bridge] {
    AnswerEarly answer_early = [queue, &bridge](std::shared_ptr<EarlyInvoker> early) {
      queue->post([&bridge, early = std::move(early)]() mutable {
        bridge.set_early_invoker(std::move(early));
      });
    };
    auto invoker = setup(events, std::move(answer_early));
    queue->post(
        [&on_set_up, invoker = std::move(invoker)]() mutable { on_set_up(std::move(invoker)); });
  }).detach();

  WebKitWebContext* context = make_web_context(automation, byte_replies.get());
  WebKitUserContentManager* content = make_content_manager(key);
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  gl_renderer = probe_gl_renderer();
  software_gl = gl_renderer && is_software_rasteriser(*gl_renderer);
  if (software_gl) {
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  // Page console output reaches the test logs when tests drive the window.
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, automation);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, "settings", settings,
                                            "is-controlled-by-automation", automation, nullptr));
  g_object_unref(settings);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
  if (automation) {
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), view);
  }

  window = make_window(GTK_WIDGET(view));
  bridge.attach(view, content);
  gtk_widget_show_all(window);

  // The page loads while the set-up goes on: the page shows its frame
  // meanwhile; the bridge holds its application commands until the set-up
  // has returned, but for those the early invoker takes.
  if (status != 0) return status;
  std::pair<WindowDoor*, GtkWidget*> door_and_window{&door, window};
  const guint knocks = door ? g_unix_fd_add(door.fd(), G_IO_IN, on_knock, &door_and_window) : 0;
  webkit_web_view_load_uri(view, std::string(kEntryUrl).c_str());
  gtk_main();
  // The window is gone: a launch from now on finds the door shut at once
  // instead of waiting on a window that will not come.
  if (knocks != 0) g_source_remove(knocks);
  door = WindowDoor();
  if (status != 0) return status;

  if (restart) {
    // exec keeps no thread and no buffer of this process.
    if (before_restart) before_restart();
    std::fflush(nullptr);
    std::vector<char*> exec_argv;
    for (const std::string& argument : arguments) {
      exec_argv.push_back(const_cast<char*>(argument.c_str()));
    }
    exec_argv.push_back(nullptr);
    execv(program.c_str(), exec_argv.data());
    std::fprintf(stderr, "Pellarion could not restart: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace pelr::shell
