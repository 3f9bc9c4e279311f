/*
 * Builds the startup error text and shows it in a modal GTK dialog, initialising GTK itself first.
 */
#include "shell/startup_failure.h"

#include <gtk/gtk.h>

namespace pelr::shell {

std::string startup_failure_text(std::string_view message) {
  std::string text = "Pellarion could not start:\n\n";
  text += message;
  text +=
      "\n\nCheck available disk space and file permissions, then restart the app. If the "
      "problem persists, contact support.";
  return text;
}

void show_startup_failure_dialog(std::string_view message) {
  // gtk_init_check reports failure where gtk_init would end the process.
  if (!gtk_init_check(nullptr, nullptr)) return;
  const std::string text = startup_failure_text(message);
  // The text goes through "%s" so that a percent sign in the message is not read as a format.
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), std::string(kStartupFailureTitle).c_str());
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

}  // namespace pelr::shell
