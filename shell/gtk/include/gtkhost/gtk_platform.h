#pragma once
// The desktop platform on GTK 3 and WebKitGTK 4.1. A browser window is a
// GtkWindow holding a GtkOverlay: the chrome web view underneath, tab web views
// in a pass-through GtkFixed above it at their rectangles.
#include <memory>
#include <string>

#include "base/result.h"
#include "host/platform.h"
#include "ui_assets/app_context.h"

namespace gtkhost {

// Opens the display; fails when there is none. The chrome views are served
// from `context`'s assets, which must outlive the platform. The web views that
// keep data (the chrome, ordinary tabs) keep it under `profile_dir`, or in the
// web engine's default place when it is empty.
base::Result<std::unique_ptr<host::Platform>> make_platform(const ui_assets::AppContext& context,
                                                            const std::string& profile_dir);

}  // namespace gtkhost
