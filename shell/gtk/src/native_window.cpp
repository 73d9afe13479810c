// The X11 id of a window, for surfaces drawn on it outside GTK.
#include "gtk_platform_impl.h"

#include <gdk/gdkx.h>

namespace gtkhost {

base::Result<unsigned long> GtkPlatform::native_window_id(std::string_view label) const {
  auto it = windows_.find(label);
  if (it == windows_.end()) return base::fail("no window " + std::string(label));
  gtk_widget_realize(it->second.window);
  GdkWindow* window = gtk_widget_get_window(it->second.window);
  if (window == nullptr || !GDK_IS_X11_WINDOW(window)) return base::fail("not an X11 window");
  return static_cast<unsigned long>(gdk_x11_window_get_xid(window));
}

}  // namespace gtkhost
