/*
 * Builds the JavaScript that wraps a page's request, device-permission and fingerprinting calls
 * according to one tab's PrivacyConfig. Three constant pieces surround two generated JSON
 * literals, the tracker list and the settings, and only the joined text is a complete program. In
 * the page, the request and permission wrappers hold on to the native functions and decide on each
 * call through isTracker or blocked. The fingerprint part is decided once and skipped as a whole
 * when off. CONFIG is fixed for a document, so changed settings need a newly built script and a
 * document that runs it.
 */
#include <string_view>

#include "tabs/privacy.h"
#include "tabs/trackers.h"

namespace tabs {

namespace {

// The page's view of the tab's privacy settings. The settings stay in the
// closure: a page can neither read the noise seed nor switch a measure off.
// Runs before the page's own scripts; a second run in one document does
// nothing.
constexpr std::string_view kBeforeTrackers = R"JS((function () {
  'use strict';
  if (window.__ombrixPrivacyInstalled === true) return;
  try {
    Object.defineProperty(window, '__ombrixPrivacyInstalled', { value: true, enumerable: false });
  } catch (e) {
    return;
  }
  const TRACKERS = )JS";

// Begins with the semicolon that ends the TRACKERS statement and stops inside the call to
// Object.freeze; the parenthesis that closes the call is the first character of kRest. An edit to
// either end of a piece has to keep its neighbour in step, since the compiler sees only strings.
constexpr std::string_view kBeforeConfig = R"JS(;
  const CONFIG = Object.freeze()JS";

// In isTracker the pattern site.test matches the host ads.site.test through its dotted suffix, but
// not badsite.test. A blocked fetch resolves with status 204 and a blocked beacon returns true, so
// callers see no network error. The early return on fingerprintResistance comes after the request
// and permission wrappers: code added below it runs only with that setting on. A seed of 0.5, or 0
// through the fallback, starts state at 1073741823; one step gives 1073733420, whose low byte 44
// makes draw() about -0.33. The products stay under 2^53, so the arithmetic is exact.
constexpr std::string_view kRest = R"JS();
  const cfg = () => CONFIG;

  function hostPart(rest) {
    const end = rest.search(/[\/?#]/);
    return end < 0 ? rest : rest.slice(0, end);
  }
  function isTracker(value) {
    try {
      if (cfg().blockTrackers !== true || !value) return false;
      const text = String(value).toLowerCase();
      const pieces = text.split('://');
      const rest = pieces.length > 1 && pieces[1] ? pieces[1] : text;
      const host = hostPart(rest);
      for (const p of TRACKERS) {
        if (p.indexOf('/') >= 0) {
          if (rest.indexOf(p) >= 0) return true;
        } else if (host === p || host.endsWith('.' + p)) {
          return true;
        }
      }
      return false;
    } catch (e) {
      return false;
    }
  }
  function decision(key) {
    try {
      const perms = cfg().permissions;
      if (!perms || typeof perms !== 'object') return 'ask';
      const own = Object.prototype.hasOwnProperty;
      const origin = location.origin;
      const site = own.call(perms, origin) ? perms[origin] : null;
      if (!site || typeof site !== 'object' || !own.call(site, key)) return 'ask';
      return site[key];
    } catch (e) {
      return 'ask';
    }
  }
  const blocked = (key) => decision(key) === 'block';

  if (cfg().testHooks === true) window.__ombrixIsTracker = isTracker;

  // Requests: fetch, XMLHttpRequest, beacons.
  const nativeFetch = window.fetch;
  if (typeof nativeFetch === 'function') {
    window.fetch = function (input, init) {
      const url = input && input.url ? input.url : input;
      if (isTracker(url)) {
        return Promise.resolve(new Response(null, { status: 204, statusText: 'Blocked by Ombrix' }));
      }
      return nativeFetch.apply(this, arguments);
    };
  }
  const XHR = window.XMLHttpRequest;
  if (XHR && XHR.prototype) {
    const open = XHR.prototype.open;
    const send = XHR.prototype.send;
    XHR.prototype.open = function (method, url) {
      this.__ombrixBlocked = isTracker(url);
      return open.apply(this, arguments);
    };
    XHR.prototype.send = function () {
      if (this.__ombrixBlocked === true) {
        try { this.abort(); } catch (e) {}
        return;
      }
      return send.apply(this, arguments);
    };
  }
  if (navigator.sendBeacon) {
    const beacon = navigator.sendBeacon.bind(navigator);
    navigator.sendBeacon = function (url, data) {
      if (isTracker(url)) return true;
      return beacon(url, data);
    };
  }

  // Inserted script, image and frame elements with a tracker source; only the
  // added nodes themselves, not their descendants.
  try {
    const guarded = { SCRIPT: 1, IMG: 1, IFRAME: 1 };
    const observer = new MutationObserver((records) => {
      for (const record of records) {
        for (const node of record.addedNodes) {
          try {
            if (node.nodeType !== 1 || !guarded[node.tagName]) continue;
            const src = node.src || node.getAttribute('src');
            if (!isTracker(src)) continue;
            node.type = 'javascript/blocked';
            node.removeAttribute('src');
          } catch (e) {}
        }
      }
    });
    observer.observe(document.documentElement || document, { childList: true, subtree: true });
  } catch (e) {}
  // A tracker source written through an element's src property is never set:
  // an image starts its request when src is written, before it is inserted
  // and before the observer above hears of it.
  try {
    for (const ctor of [window.HTMLImageElement, window.HTMLScriptElement, window.HTMLIFrameElement]) {
      const d = ctor && Object.getOwnPropertyDescriptor(ctor.prototype, 'src');
      if (!d || !d.set || !d.configurable) continue;
      Object.defineProperty(ctor.prototype, 'src', {
        configurable: true,
        enumerable: d.enumerable,
        get: d.get,
        set(value) {
          if (!isTracker(value)) d.set.call(this, value);
        },
      });
    }
  } catch (e) {}

  // Camera, microphone, geolocation, notifications.
  const media = navigator.mediaDevices;
  if (media && typeof media.getUserMedia === 'function') {
    const getUserMedia = media.getUserMedia.bind(media);
    media.getUserMedia = function (constraints) {
      if ((constraints && constraints.video && blocked('camera')) || (constraints && constraints.audio && blocked('mic'))) {
        return Promise.reject(new DOMException('Blocked by Ombrix', 'NotAllowedError'));
      }
      return getUserMedia.apply(null, arguments);
    };
  }
  const geo = navigator.geolocation;
  if (geo) {
    for (const name of ['getCurrentPosition', 'watchPosition']) {
      const original = geo[name];
      if (typeof original !== 'function') continue;
      geo[name] = function (success, error) {
        if (blocked('geo')) {
          if (typeof error === 'function') error({ code: 1, message: 'Blocked by Ombrix' });
          return undefined;
        }
        return original.apply(geo, arguments);
      };
    }
  }
  if (window.Notification && typeof Notification.requestPermission === 'function') {
    const requestPermission = Notification.requestPermission.bind(Notification);
    Notification.requestPermission = function (callback) {
      if (blocked('notif')) {
        if (typeof callback === 'function') callback('denied');
        return Promise.resolve('denied');
      }
      return requestPermission.apply(null, arguments);
    };
  }

  // Fingerprint resistance: decided once, for the life of the document.
  if (cfg().fingerprintResistance !== true) return;
  // Park-Miller minimal standard generator (Park & Miller, CACM 31(10), 1988).
  let state = Math.trunc((cfg().seed || 0.5) * 2147483647) | 0;
  const draw = () => {
    state = (state * 16807) % 2147483647;
    return (state & 255) / 255 - 0.5;
  };
  const offsetPixels = (data) => {
    for (let i = 0; i < data.length; i += 4) data[i] = (data[i] + Math.trunc(draw() * 2)) & 255;
  };
  const C2D = window.CanvasRenderingContext2D;
  if (C2D && C2D.prototype.getImageData) {
    const getImageData = C2D.prototype.getImageData;
    C2D.prototype.getImageData = function () {
      const image = getImageData.apply(this, arguments);
      offsetPixels(image.data);
      return image;
    };
  }
  const Canvas = window.HTMLCanvasElement;
  if (Canvas && Canvas.prototype.toDataURL) {
    const toDataURL = Canvas.prototype.toDataURL;
    Canvas.prototype.toDataURL = function () {
      try {
        const ctx = this.getContext('2d');
        if (ctx && this.width && this.height) {
          const image = ctx.getImageData(0, 0, Math.min(16, this.width), Math.min(16, this.height));
          offsetPixels(image.data);
          ctx.putImageData(image, 0, 0);
        }
      } catch (e) {}
      return toDataURL.apply(this, arguments);
    };
  }
  if (window.AudioBuffer && AudioBuffer.prototype.getChannelData) {
    const getChannelData = AudioBuffer.prototype.getChannelData;
    AudioBuffer.prototype.getChannelData = function () {
      const samples = getChannelData.apply(this, arguments);
      for (let i = 0; i < samples.length; i++) samples[i] += draw() * 0.0000001;
      return samples;
    };
  }
  for (const GL of [window.WebGLRenderingContext, window.WebGL2RenderingContext]) {
    if (!GL || !GL.prototype.getParameter) continue;
    const getParameter = GL.prototype.getParameter;
    GL.prototype.getParameter = function (name) {
      if (name === 37445) return 'Ombrix';
      if (name === 37446) return 'Ombrix Renderer';
      return getParameter.apply(this, arguments);
    };
  }
})();
)JS";

// Writes the shared TRACKERS list as a JSON array, which is also a valid JavaScript array literal
// and can stand directly after "const TRACKERS =". The page and the native filter thus work from
// one list, and a pattern added there reaches the script with no change here.
std::string trackers_json() {
  std::string out = "[";
  for (std::string_view p : TRACKERS) {
    // The opening bracket alone has size 1, so the first pattern gets no comma and each later one
    // does: two patterns a and b give ["a","b"].
    if (out.size() > 1) out += ',';
    base::append_json_string(out, p);
  }
  return out + "]";
}

}  // namespace

// The result depends on nothing but the config and the constant list. create_tab installs it with
// the new view and update_tab_privacy replaces it, each passing the same config's block_trackers
// to the native filter as well. The order of the appends below is the program's syntax: the list
// has to follow kBeforeTrackers, and the settings have to stand between kBeforeConfig and kRest.
std::string privacy_script(const PrivacyConfig& config) {
  std::string script;
  // The extra bytes are room for the two generated parts, whose sizes are not known yet. This is a
  // capacity hint: longer parts cost another allocation, not a cut script.
  script.reserve(kBeforeTrackers.size() + kBeforeConfig.size() + kRest.size() + 4096);
  script += kBeforeTrackers;
  script += trackers_json();
  script += kBeforeConfig;
  // Goes in as source text, not as a quoted string, so the page reads it as an object literal
  // without JSON.parse. The key names are a contract with kRest: a renamed blockTrackers would
  // read as undefined there, and because the test is "=== true" the measure would go off without
  // an error.
  script += config.serialize();
  script += kRest;
  return script;
}

}  // namespace tabs
