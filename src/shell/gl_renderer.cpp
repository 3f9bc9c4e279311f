/*
 * Finds out which renderer OpenGL uses by making a context on a window that is never shown, and
 * tells from such a name whether drawing is done in software. The probe needs GTK initialised and
 * gives nothing when a step fails.
 */
#include "shell/gl_renderer.h"

#include <epoxy/gl.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

namespace pelr::shell {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  // Taken as unsigned char, since tolower is undefined for negative values other than EOF.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

struct WidgetDestroyer {
  void operator()(GtkWidget* widget) const { gtk_widget_destroy(widget); }
};

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

}  // namespace

std::optional<std::string> probe_gl_renderer() {
  std::unique_ptr<GtkWidget, WidgetDestroyer> window(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  // Realizing creates the underlying GdkWindow without showing anything.
  gtk_widget_realize(window.get());
  GdkWindow* surface = gtk_widget_get_window(window.get());
  if (surface == nullptr) return std::nullopt;
  GError* error = nullptr;
  std::unique_ptr<GdkGLContext, ObjectUnref> context(gdk_window_create_gl_context(surface, &error));
  if (!context || !gdk_gl_context_realize(context.get(), &error)) {
    g_clear_error(&error);
    return std::nullopt;
  }
  // glGetString answers for the current context, so this must come first.
  gdk_gl_context_make_current(context.get());
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  std::optional<std::string> renderer;
  // Copied while the context still exists, as the text belongs to GL.
  if (name != nullptr) renderer = name;
  gdk_gl_context_clear_current();
  return renderer;
}

bool is_software_rasteriser(std::string_view renderer) {
  static constexpr std::array<std::string_view, 6> kSoftware = {
      "llvmpipe",   "softpipe", "swrast", "software rasterizer", "basic render driver",
      "swiftshader"};
  const std::string name = lower(renderer);
  // The list is in lower case to match the lowered name: "SwiftShader Device" contains
  // "swiftshader".
  return std::any_of(kSoftware.begin(), kSoftware.end(), [&name](std::string_view software) {
    return name.find(software) != std::string::npos;
  });
}

}  // namespace pelr::shell
