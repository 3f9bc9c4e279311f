/*
 * Serves the page's file choosers and message box with native GTK dialogs. Each command reads its
 * options, builds a dialog, moves the responder to the heap and returns as soon as the dialog is
 * shown; the answer goes out later, from the dialog's "response" handler, which also frees the
 * responder and lets go of the dialog. Opening and saving share run_chooser and differ in action
 * and selection mode. As with other GTK code, this has to run on the main thread.
 */
#include <memory>
#include <string>

#include "base/debug_quote.h"
#include "base/json/arguments.h"
#include "base/json/writer.h"
#include "base/unicode.h"
#include "shell/manifest.h"
#include "shell/plugins/plugin.h"

namespace pelr::shell {

namespace {

// The operation's options: under "options" as the front end sends them, or the
// argument object itself.
const json::Value& options_of(const json::Value& args) {
  // An "options" member that is not an object is ignored in favour of the arguments. The result
  // refers into `args` and must not outlive it.
  const json::Value* options = args.find("options");
  return options != nullptr && options->is_object() ? *options : args;
}

// A value that is not a string reads as empty text, which the callers treat as not given.
std::string text_option(const json::Value& options, std::string_view key) {
  const std::string* text = options.get(key).as_string();
  return text != nullptr ? *text : std::string();
}

// Extensions arrive bare and become patterns: "pdf" turns into "*.pdf", while "*" stays as it is.
// An entry without an extension array adds no filter.
void add_filters(GtkFileChooser* chooser, const json::Value& options) {
  const json::Array* filters = options.get("filters").as_array();
  if (filters == nullptr) return;
  for (const json::Value& entry : *filters) {
    const json::Array* extensions = entry.get("extensions").as_array();
    if (extensions == nullptr) continue;
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, text_option(entry, "name").c_str());
    for (const json::Value& extension : *extensions) {
      if (const std::string* text = extension.as_string()) {
        // The joined temporary string lives until the end of the full expression, so its pointer
        // is valid during the call.
        gtk_file_filter_add_pattern(filter, *text == "*" ? "*" : ("*." + *text).c_str());
      }
    }
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
}

// "defaultPath": an existing folder opens there; otherwise its folder part
// opens and its last part becomes the proposed name.
void apply_default_path(GtkFileChooser* chooser, const std::string& path, bool saving) {
  if (path.empty()) return;
  if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
    gtk_file_chooser_set_current_folder(chooser, path.c_str());
    return;
  }
  // For "/srv/case/brief.docx", not a folder, the chooser opens in "/srv/case" and a save proposes
  // "brief.docx".
  std::unique_ptr<char, decltype(&g_free)> folder(g_path_get_dirname(path.c_str()), &g_free);
  std::unique_ptr<char, decltype(&g_free)> name(g_path_get_basename(path.c_str()), &g_free);
  // A bare "brief.docx" has the folder part ".", which is not absolute: the starting folder is
  // left alone, yet the name is still proposed when saving.
  if (g_path_is_absolute(folder.get())) gtk_file_chooser_set_current_folder(chooser, folder.get());
  if (saving) gtk_file_chooser_set_current_name(chooser, name.get());
}

// The chosen path(s) as JSON: a string, an array when several may be chosen,
// null when the user cancelled or chose nothing local. A name that is not
// UTF-8 cannot travel as JSON text unchanged, and a changed path would name
// another file, so such a choice is refused.
CommandOutcome chosen_paths(GtkFileChooser* chooser, bool accepted, bool multiple) {
  if (!accepted) return "null";
  json::Writer out;
  GSList* files = gtk_file_chooser_get_filenames(chooser);
  // Frees the names along with the list, on the early return for a refused name as well.
  std::unique_ptr<GSList, void (*)(GSList*)> owned(
      files, [](GSList* list) { g_slist_free_full(list, g_free); });
  if (multiple) out.begin_array();
  bool any = false;
  for (GSList* it = files; it != nullptr; it = it->next) {
    if (!multiple && any) break;
    const std::string path(static_cast<const char*>(it->data));
    if (!base::is_valid_utf8(path)) {
      return std::unexpected("The chosen path " + base::debug_quote(path) +
                             " is not valid UTF-8 text; rename it to use it here");
    }
    out.string(path);
    any = true;
  }
  if (multiple) out.end_array();
  // With `multiple`, an accepted choice without names gives an empty array. Without it nothing has
  // been written to `out` by then, so null is given instead.
  return multiple || any ? out.take() : "null";
}

// What the response handler needs after run_chooser has returned; allocated there and freed by the
// handler.
struct ChooserCall {
  Responder respond;
  bool multiple = false;
};

// One native file chooser; answers with the chosen path(s) or null.
void run_chooser(GtkWindow* parent, const json::Value& options, GtkFileChooserAction action,
                 bool multiple, Responder respond) {
  const bool saving = action == GTK_FILE_CHOOSER_ACTION_SAVE;
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(text_option(options, "title").c_str(),
                                                             parent, action, nullptr, nullptr);
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, multiple);
  // Restricts the choice to local files, since the answer is built from file names and not from
  // URIs.
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, saving);
  add_filters(chooser, options);
  apply_default_path(chooser, text_option(options, "defaultPath"), saving);
  auto* pending = new ChooserCall{std::move(respond), multiple};
  g_signal_connect(dialog, "response",
                   G_CALLBACK(+[](GtkNativeDialog* self, int response, gpointer data) {
                     // Takes ownership, so the call is freed when the handler ends.
                     std::unique_ptr<ChooserCall> call(static_cast<ChooserCall*>(data));
                     call->respond(chosen_paths(GTK_FILE_CHOOSER(self),
                                                response == GTK_RESPONSE_ACCEPT, call->multiple));
                     // Drops the reference gtk_file_chooser_native_new gave. It has to come after
                     // chosen_paths, which still reads the selection from the dialog.
                     g_object_unref(self);
                   }),
                   pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

// Folder choice, save path and a message box; the page's confirm box is not
// granted and never reaches this plugin.
class DialogPlugin final : public Plugin {
 public:
  explicit DialogPlugin(PluginHost host) : host_(std::move(host)) {}

  std::string_view group() const override { return "dialog"; }

  // False means the command is unknown here and `respond` was not called. True means the request
  // was taken on, though the answer may wait until the user closes the dialog.
  bool call(std::string_view command, const json::Value& args, Responder respond) override {
    if (command == "open") {
      open(options_of(args), std::move(respond));
    } else if (command == "save") {
      save(options_of(args), std::move(respond));
    } else if (command == "message") {
      message(args, std::move(respond));
    } else {
      return false;
    }
    return true;
  }

 private:
  void open(const json::Value& options, Responder respond) {
    // A "directory" or "multiple" that is not a boolean counts as false.
    const bool directory = options.get("directory").as_bool().value_or(false);
    run_chooser(host_.window(), options,
                directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN,
                options.get("multiple").as_bool().value_or(false), std::move(respond));
  }

  void save(const json::Value& options, Responder respond) {
    run_chooser(host_.window(), options, GTK_FILE_CHOOSER_ACTION_SAVE, false, std::move(respond));
  }

  void message(const json::Value& args, Responder respond) {
    // Unlike open and save, this reads the arguments themselves, not a nested "options". Without a
    // usable text it answers with the error and shows no dialog.
    auto text = json::Arguments("message", &args).required<std::string>("message");
    if (!text) {
      respond(std::unexpected(text.error().message()));
      return;
    }
    const std::string kind = text_option(args, "kind");
    const GtkMessageType type = kind == "error"     ? GTK_MESSAGE_ERROR
                                : kind == "warning" ? GTK_MESSAGE_WARNING
                                                    : GTK_MESSAGE_INFO;
    // The "%s" format keeps percent signs in the page's text from being read as conversions.
    GtkWidget* dialog = gtk_message_dialog_new(host_.window(), GTK_DIALOG_MODAL, type,
                                               GTK_BUTTONS_OK, "%s", text->c_str());
    std::string title = text_option(args, "title");
    // kProductName is a string_view, so it is copied into a string to get the NUL-terminated text
    // GTK expects.
    gtk_window_set_title(GTK_WINDOW(dialog),
                         title.empty() ? std::string(kProductName).c_str() : title.c_str());
    auto* pending = new Responder(std::move(respond));
    // The response code is ignored: pressing OK and closing the window both answer null.
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* self, int, gpointer data) {
                       std::unique_ptr<Responder> respond(static_cast<Responder*>(data));
                       gtk_widget_destroy(GTK_WIDGET(self));
                       (*respond)("null");
                     }),
                     pending);
    // Showing the dialog returns at once, where gtk_dialog_run would block here in a nested main
    // loop.
    gtk_widget_show(dialog);
  }

  PluginHost host_;
};

}  // namespace

std::unique_ptr<Plugin> make_dialog_plugin(PluginHost host) {
  return std::make_unique<DialogPlugin>(std::move(host));
}

}  // namespace pelr::shell
