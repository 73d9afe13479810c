#pragma once
// The platform the shell runs on, as its narrow interfaces.
#include "host/bridge.h"
#include "host/desktop.h"
#include "host/ui_thread.h"
#include "host/webview_host.h"
#include "host/window_host.h"

namespace host {

class Platform : public UiThread, public WindowHost, public WebViewHost, public Bridge, public EventSink {
 public:
  // The tray, menu, shortcut, dialog, opener and autostart services.
  virtual DesktopServices desktop() = 0;
};

}  // namespace host
