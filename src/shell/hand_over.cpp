#include "shell/hand_over.h"

#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "shell/manifest.h"
#include "shell/window_door.h"

namespace pelr::shell {

namespace {

// Long enough for a holder that is still making its window (the knock waits
// in the door's queue meanwhile), short enough not to look like a hang.
constexpr std::chrono::seconds kPatience{3};

}  // namespace

std::optional<int> hand_over_to_running_window(
    const std::filesystem::path& folder, std::string_view sentence,
    const std::function<bool(std::chrono::milliseconds)>& take_over) {
  if (ask_to_bring_forward(folder, kPatience)) return 0;
  if (take_over(kReleasePatience)) return std::nullopt;
  const std::string text(sentence);
  std::fprintf(stderr, "%s\n", text.c_str());
  g_set_prgname(std::string(kIdentifier).c_str());  // the desktop shows it as Pellarion's
  if (gtk_init_check(nullptr, nullptr)) {
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO,
                                               GTK_BUTTONS_OK, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), std::string(kProductName).c_str());
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
  }
  return 1;
}

}  // namespace pelr::shell
