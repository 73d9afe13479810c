// The page side of the DevTools protocol: one handler per supported method,
// working on the page's own DOM through ordinary script and on the engine's
// debugger through the natives it captures here. Its completion value is the
// record the engine keeps ({send, domains, paused}); the page sees only
// globalThis.__cdp, whose replacement changes nothing for the engine.
(function () {
  if (globalThis.__cdp) return globalThis.__cdp;
  // The debugger natives exist only in a realm made for a debugger session;
  // the engine removes their globals once this has run.
  function native(f) { return typeof f === "function" ? f : null; }
  var dbg = {
    enable: native(typeof __debug_enable === "undefined" ? null : __debug_enable),
    disable: native(typeof __debug_disable === "undefined" ? null : __debug_disable),
    paused: native(typeof __debug_paused === "undefined" ? null : __debug_paused),
    hits: native(typeof __debug_hits === "undefined" ? null : __debug_hits),
    resume: native(typeof __debug_resume === "undefined" ? null : __debug_resume),
    pauseExceptions: native(typeof __debug_pause_exceptions === "undefined" ? null : __debug_pause_exceptions),
    evalFrame: native(typeof __debug_eval_frame === "undefined" ? null : __debug_eval_frame),
    setBreakpoint: native(typeof __debug_set_breakpoint === "undefined" ? null : __debug_set_breakpoint),
    clearBreakpoint: native(typeof __debug_clear_breakpoint === "undefined" ? null : __debug_clear_breakpoint),
    setInteractive: native(typeof __debug_set_interactive === "undefined" ? null : __debug_set_interactive),
    step: native(typeof __debug_step === "undefined" ? null : __debug_step),
    scriptSource: native(typeof __debug_script_source === "undefined" ? null : __debug_script_source),
    possibleLines: native(typeof __debug_possible_lines === "undefined" ? null : __debug_possible_lines),
    promiseState: native(typeof __debug_promise_state === "undefined" ? null : __debug_promise_state)
  };
  var doc = typeof document === "undefined" ? null : document;
  var evalText = eval;

  // A failure the reply reports as a protocol error.
  function ProtocolError(code, message) { this.code = code; this.message = message; }
  function need(f, what) {
    if (!f) throw new ProtocolError(-32000, what + " is not available in this realm");
    return f;
  }
  function debuggerCall(name, arg) {
    var f = need(dbg[name], "the debugger");
    return f(arg);
  }

  // ---- nodes ----
  var nodes = [null];
  function nodeId(el) {
    if (!el) return 0;
    for (var i = 1; i < nodes.length; i++) if (nodes[i] === el) return i;
    nodes.push(el);
    return nodes.length - 1;
  }
  function nodeOf(id) {
    var n = id | 0;
    return n > 0 && n < nodes.length ? nodes[n] : null;
  }

  // ---- remote objects ----
  var remotes = {};
  var nextRemote = 1;
  function isNode(v) { return v === doc || v.tagName !== undefined || v.nodeType !== undefined; }
  function remote(v, byValue) {
    if (v === null) return { type: "object", subtype: "null", value: null, description: "null" };
    var t = typeof v;
    if (t === "undefined") return { type: "undefined" };
    if (t !== "object" && t !== "function") return { type: t, value: v, description: String(v) };
    if (byValue && t === "object") {
      return { type: t, value: v, description: String(v) };
    }
    var id = "ro" + nextRemote++;
    remotes[id] = v;
    var r = { type: t, objectId: id, description: t === "function" ? "function" : String(v) };
    if (t === "object" && isNode(v)) {
      r.subtype = "node";
      r.className = v.tagName !== undefined ? "HTMLElement" : "HTMLDocument";
    } else if (Array.isArray(v)) {
      r.subtype = "array";
    }
    return r;
  }
  function remoteOf(id) {
    if (id === undefined || id === null) return undefined;
    var key = String(id);
    return key in remotes ? remotes[key] : undefined;
  }

  // The protocol's exception details: the text, at no particular place, and
  // the thrown value when there is one (clients read its description).
  var nextException = 1;
  function details(text, thrown, hasThrown) {
    var d = { exceptionId: nextException++, text: hasThrown ? "Uncaught" : text, lineNumber: 0, columnNumber: 0 };
    if (hasThrown) d.exception = remoteError(thrown);
    return d;
  }
  // A thrown value as a remote object: an error is described by its stack
  // (its name and message when it has none), as clients show it.
  function remoteError(e) {
    var r = remote(e, false);
    if (e !== null && typeof e === "object" && (e instanceof Error || typeof e.message === "string")) {
      r.subtype = "error";
      r.className = e.name !== undefined ? String(e.name) : "Error";
      r.description = typeof e.stack === "string" && e.stack ? e.stack : String(e);
    }
    return r;
  }

  // ---- awaits ----
  var awaits = {};
  var nextAwait = 1;
  // [state, result] of an engine promise (0 pending, 1 fulfilled, 2
  // rejected), null for any other value.
  function promiseState(v) { return dbg.promiseState ? dbg.promiseState(v) : null; }
  function isThenable(v) {
    return v !== null && (typeof v === "object" || typeof v === "function") && typeof v.then === "function";
  }
  function settle(v, byValue) {
    var state = promiseState(v);
    if (!state) {
      // Without the debugger's view of promises a thenable is waited for
      // through its own then.
      if (!isThenable(v)) return { result: remote(v, byValue) };
      state = [0];
    }
    if (state[0] === 1) return { result: remote(state[1], byValue) };
    if (state[0] === 2) return { result: remoteError(state[1]), exceptionDetails: details(String(state[1]), state[1], true) };
    var id = nextAwait++;
    var record = { done: false, byValue: byValue, ok: false, value: undefined };
    awaits[id] = record;
    Promise.resolve(v).then(function (x) { record.done = true; record.ok = true; record.value = x; },
                            function (e) { record.done = true; record.ok = false; record.value = e; });
    return { cdpAwaitId: id };
  }

  // ---- elements ----
  function elementChildren(el) {
    var out = [];
    var list = el.children;
    if (!list) return out;
    for (var i = 0; i < list.length; i++) out.push(list[i]);
    return out;
  }
  function attributeList(el) {
    var out = [];
    var names = el.getAttributeNames();
    for (var i = 0; i < names.length; i++) out.push(names[i], el.getAttribute(names[i]));
    return out;
  }
  // The children a client sees: every child but text that is only white
  // space, as the browsers' inspectors show them.
  function nodeChildren(n) {
    var out = [];
    var list = n.childNodes;
    if (!list) return out;
    for (var i = 0; i < list.length; i++) {
      var c = list[i];
      if (c.nodeType === 3 && !/\S/.test(c.data)) continue;
      out.push(c);
    }
    return out;
  }
  // DOM.Node of any node (the backend id is the session's own node id too),
  // its children `depth` levels down (-1: all, within a bound on nesting).
  var kMaxNodeDepth = 256;
  function serialize(n, depth, level) {
    level = level || 0;
    var id = nodeId(n);
    var type = n.nodeType;
    var r = { nodeId: id, backendNodeId: id, nodeType: type, nodeName: String(n.nodeName), localName: "", nodeValue: "" };
    if (type === 1) {
      r.localName = String(n.localName);
      r.attributes = attributeList(n);
    } else if (type === 3 || type === 8) {
      r.nodeValue = String(n.data);
    } else if (type === 9) {
      r.documentURL = String(n.URL);
      r.baseURL = String(n.baseURI);
      r.xmlVersion = "";
      r.compatibilityMode = n.compatMode === "BackCompat" ? "QuirksMode" : "NoQuirksMode";
    } else if (type === 10) {
      r.publicId = String(n.publicId);
      r.systemId = String(n.systemId);
    }
    if (type === 1 || type === 9 || type === 11) {
      var kids = nodeChildren(n);
      r.childNodeCount = kids.length;
      if (depth !== 0 && level < kMaxNodeDepth) {
        r.children = [];
        for (var i = 0; i < kids.length; i++) r.children.push(serialize(kids[i], depth - 1, level + 1));
      }
    }
    return r;
  }
  function baseNode(params) {
    var n = params.nodeId !== undefined ? nodeOf(params.nodeId) : null;
    return n || doc;
  }
  function targetNode(params) {
    var n = params.nodeId !== undefined ? nodeOf(params.nodeId) : null;
    if (!n && params.objectId !== undefined) n = remoteOf(params.objectId) || null;
    return n;
  }
  function quadOf(el) {
    var r = el.getBoundingClientRect();
    return { q: [r.left, r.top, r.right, r.top, r.right, r.bottom, r.left, r.bottom], rect: r };
  }
  var cssProperties = ["display", "position", "color", "background-color", "font-size", "font-weight", "width",
                       "height", "margin", "padding", "border"];
  var roles = {
    h1: "heading", h2: "heading", h3: "heading", h4: "heading", h5: "heading", h6: "heading", nav: "navigation",
    main: "main", header: "banner", footer: "contentinfo", aside: "complementary", button: "button", ul: "list",
    ol: "list", li: "listitem", p: "paragraph", article: "article", section: "region", form: "form",
    table: "table", tr: "row", td: "cell", th: "columnheader", select: "combobox", textarea: "textbox",
    img: "img", a: "link", dialog: "dialog"
  };
  function roleOf(el) {
    if (el.hasAttribute("role")) return el.getAttribute("role");
    var tag = String(el.tagName).toLowerCase();
    if (tag === "input") {
      var type = el.hasAttribute("type") ? String(el.getAttribute("type")).toLowerCase() : "text";
      if (type === "checkbox" || type === "radio") return type;
      if (type === "button" || type === "submit" || type === "reset") return "button";
      if (type === "range") return "slider";
      return "textbox";
    }
    if (tag === "a" && !el.hasAttribute("href")) return "generic";
    return tag in roles ? roles[tag] : "generic";
  }
  function isSpace(c) { return c === " " || c === "\n" || c === "\t" || c === "\r" || c === "\f"; }
  function collapsed(text) {
    var out = "";
    var pending = false;
    for (var i = 0; i < text.length; i++) {
      var c = text.charAt(i);
      if (isSpace(c)) { pending = out.length > 0; continue; }
      if (pending) out += " ";
      pending = false;
      out += c;
    }
    return out.length > 200 ? out.substring(0, 200) : out;
  }
  function nameOf(el) {
    var attrs = ["aria-label", "alt", "title"];
    for (var i = 0; i < attrs.length; i++) if (el.hasAttribute(attrs[i])) return el.getAttribute(attrs[i]);
    return collapsed(String(el.textContent));
  }
  function axProperties(el) {
    var out = [];
    if (el.hasAttribute("aria-disabled"))
      out.push({ name: "disabled", value: { type: "boolean", value: el.getAttribute("aria-disabled") === "true" } });
    if (el.hasAttribute("aria-checked"))
      out.push({ name: "checked", value: { type: "tristate", value: el.getAttribute("aria-checked") } });
    if (el.hasAttribute("aria-expanded"))
      out.push({ name: "expanded", value: { type: "booleanOrUndefined", value: el.getAttribute("aria-expanded") === "true" } });
    return out;
  }
  function countElements(el) {
    var n = 1;
    var stack = elementChildren(el);
    while (stack.length) {
      var e = stack.pop();
      n++;
      var kids = elementChildren(e);
      for (var i = 0; i < kids.length; i++) stack.push(kids[i]);
    }
    return n;
  }
  function snapshotOf(el) {
    var r = el.getBoundingClientRect();
    var x = r.x !== undefined ? r.x : r.left !== undefined ? r.left : 0;
    var y = r.y !== undefined ? r.y : r.top !== undefined ? r.top : 0;
    var out = { nodeId: nodeId(el), nodeName: String(el.tagName).toUpperCase(), role: roleOf(el),
                bounds: [x, y, r.width || 0, r.height || 0], children: [] };
    var kids = elementChildren(el);
    for (var i = 0; i < kids.length; i++) out.children.push(snapshotOf(kids[i]));
    return out;
  }
  function documentElement() { return need(doc, "the document").documentElement; }
  function evaluationReply(run, byValue, awaitPromise) {
    var v;
    try {
      v = run();
    } catch (e) {
      if (e instanceof ProtocolError) throw e;
      return { result: remoteError(e), exceptionDetails: details(String(e), e, true) };
    }
    if (awaitPromise) return settle(v, byValue);
    return { result: remote(v, byValue) };
  }
  function empty() { return {}; }

  var handlers = {};
  var order = [];
  function on(name, f) { handlers[name] = f; order.push(name); }

  on("Runtime.enable", empty);
  on("Page.enable", empty);
  on("DOM.enable", empty);
  on("CSS.enable", empty);
  on("Log.enable", empty);
  // The session's debugger stops the thread until it is told to go on.
  on("Debugger.enable", function () {
    debuggerCall("enable");
    debuggerCall("setInteractive", true);
    return { debuggerId: "ombrix:debugger:1" };
  });
  on("Debugger.disable", function () {
    debuggerCall("disable");
    debuggerCall("setInteractive", false);
    return {};
  });
  on("Debugger.resume", function () { debuggerCall("step", "resume"); debuggerCall("resume"); return {}; });
  on("Debugger.stepOver", function () { debuggerCall("step", "over"); return {}; });
  on("Debugger.stepInto", function () { debuggerCall("step", "into"); return {}; });
  on("Debugger.stepOut", function () { debuggerCall("step", "out"); return {}; });
  on("Debugger.setBreakpointsActive", empty);
  on("Debugger.setSkipAllPauses", empty);
  on("Debugger.setPauseOnExceptions", function (p) {
    debuggerCall("pauseExceptions", p.state !== undefined ? p.state : "none");
    return {};
  });
  on("Debugger.getPossibleBreakpoints", function () {
    var lines = debuggerCall("possibleLines");
    var out = [];
    for (var i = 0; i < lines.length; i++)
      out.push({ scriptId: "ombrix:script:1", lineNumber: lines[i] - 1, columnNumber: 0 });
    return { locations: out };
  });
  on("Debugger.getScriptSource", function () { return { scriptSource: debuggerCall("scriptSource") }; });
  on("Debugger.setBreakpointByUrl", function (p) {
    var line = (p.lineNumber | 0) + 1;
    debuggerCall("setBreakpoint", line);
    return { breakpointId: "ombrix:" + line, locations: [{ scriptId: "ombrix:script:1", lineNumber: line - 1, columnNumber: 0 }] };
  });
  on("Debugger.setBreakpoint", function (p) {
    var line = ((p.location ? p.location.lineNumber : 0) | 0) + 1;
    debuggerCall("setBreakpoint", line);
    return { breakpointId: "ombrix:" + line,
             actualLocation: { scriptId: "ombrix:script:1", lineNumber: line - 1, columnNumber: 0 } };
  });
  on("Debugger.removeBreakpoint", function (p) {
    var id = String(p.breakpointId);
    var at = id.indexOf(":");
    var line = at < 0 ? 0 : parseInt(id.substring(at + 1), 10) | 0;
    if (line > 0) debuggerCall("clearBreakpoint", line);
    return {};
  });
  on("Debugger.getPausedState", function () {
    return { paused: debuggerCall("paused"), hitCount: debuggerCall("hits") };
  });
  on("Debugger.evaluateOnCallFrame", function (p) {
    var r = debuggerCall("evalFrame", String(p.expression));
    return { result: { type: "string", value: r, description: r } };
  });
  on("Runtime.evaluate", function (p) {
    var text = String(p.expression);
    return evaluationReply(function () { return evalText(text); }, !!p.returnByValue, !!p.awaitPromise);
  });
  // The Document node, its children (the doctype and the html element) one
  // level down unless the client asks for another depth.
  on("DOM.getDocument", function (p) {
    var depth = p.depth !== undefined ? p.depth | 0 : 1;
    return { root: serialize(need(doc, "the document"), depth) };
  });
  on("DOM.querySelector", function (p) {
    return { nodeId: nodeId(baseNode(p).querySelector(String(p.selector))) };
  });
  on("DOM.querySelectorAll", function (p) {
    var list = baseNode(p).querySelectorAll(String(p.selector));
    var ids = [];
    for (var i = 0; i < list.length; i++) ids.push(nodeId(list[i]));
    return { nodeIds: ids };
  });
  on("DOM.getBoxModel", function (p) {
    var n = targetNode(p);
    if (!n) return {};
    var b = quadOf(n);
    return { model: { content: b.q, padding: b.q, border: b.q, margin: b.q, width: Math.round(b.rect.width),
                      height: Math.round(b.rect.height) } };
  });
  on("DOM.getContentQuads", function (p) {
    var n = targetNode(p);
    return { quads: n ? [quadOf(n).q] : [] };
  });
  on("DOM.focus", function (p) {
    var n = targetNode(p);
    try { if (n) n.focus(); } catch (e) {}
    return {};
  });
  on("DOM.scrollIntoViewIfNeeded", function (p) {
    var n = targetNode(p);
    try { if (n) n.scrollIntoView(); } catch (e) {}
    return {};
  });
  on("CSS.getMatchedStylesForNode", function (p) {
    var n = targetNode(p);
    var props = [];
    var text = n && n.hasAttribute("style") ? String(n.getAttribute("style")) : "";
    var parts = text.split(";");
    for (var i = 0; i < parts.length; i++) {
      var at = parts[i].indexOf(":");
      var name = (at < 0 ? parts[i] : parts[i].substring(0, at)).trim();
      if (!name) continue;
      props.push({ name: name, value: at < 0 ? "" : parts[i].substring(at + 1).trim() });
    }
    return { inlineStyle: { cssProperties: props, shorthandEntries: [] }, matchedCSSRules: [], inherited: [] };
  });
  on("DOM.getOuterHTML", function (p) {
    var n = targetNode(p);
    return { outerHTML: n ? String(n.outerHTML) : "" };
  });
  on("CSS.getComputedStyleForNode", function (p) {
    var n = targetNode(p);
    var out = [];
    if (!n) return { computedStyle: out };
    var style = getComputedStyle(n);
    for (var i = 0; i < cssProperties.length; i++)
      out.push({ name: cssProperties[i], value: String(style.getPropertyValue(cssProperties[i])) });
    return { computedStyle: out };
  });
  on("DOM.getAttributes", function (p) {
    var n = targetNode(p);
    return { attributes: n ? attributeList(n) : [] };
  });
  on("Page.getFrameTree", function () {
    var url = typeof location !== "undefined" && location ? String(location.href) : "about:blank";
    return { frameTree: { frame: { id: "1", loaderId: "1", url: url, domainAndRegistry: "", securityOrigin: "",
                                   mimeType: "text/html", secureContextType: "InsecureScheme",
                                   crossOriginIsolatedContextType: "NotIsolated", gatedAPIFeatures: [] } } };
  });
  on("Accessibility.enable", empty);
  on("Accessibility.getFullAXTree", function () {
    var out = [];
    var stack = [documentElement()];
    while (stack.length) {
      var el = stack.pop();
      if (el.getAttribute("aria-hidden") === "true") continue;
      out.push({ nodeId: String(nodeId(el)), ignored: false, role: { type: "role", value: roleOf(el) },
                 name: { type: "computedString", value: nameOf(el) }, properties: axProperties(el) });
      var kids = elementChildren(el);
      for (var i = kids.length - 1; i >= 0; i--) stack.push(kids[i]);
    }
    return { nodes: out };
  });
  on("DOM.setAttributeValue", function (p) {
    var n = targetNode(p);
    if (n) n.setAttribute(String(p.name), String(p.value));
    return {};
  });
  on("DOM.removeAttribute", function (p) {
    var n = targetNode(p);
    if (n) n.removeAttribute(String(p.name));
    return {};
  });
  on("DOM.removeNode", function (p) {
    var n = targetNode(p);
    if (!n) return {};
    if (typeof n.remove === "function") n.remove();
    else if (n.parentNode) n.parentNode.removeChild(n);
    return {};
  });
  on("Runtime.callFunctionOn", function (p) {
    var args = [];
    var given = p.arguments || [];
    for (var i = 0; i < given.length; i++) {
      var a = given[i];
      args.push(a && a.objectId !== undefined ? remoteOf(a.objectId) : a ? a.value : undefined);
    }
    var self = p.objectId !== undefined ? remoteOf(p.objectId) : null;
    var source = "(" + String(p.functionDeclaration) + ")";
    return evaluationReply(function () { return evalText(source).apply(self, args); }, !!p.returnByValue,
                           !!p.awaitPromise);
  });
  on("Ombrix.takeAwait", function (p) {
    var id = p.id | 0;
    if (!(id in awaits)) return { exceptionDetails: details("awaitPromise: unknown pending id") };
    var record = awaits[id];
    if (!record.done) return { cdpAwaitId: id };
    delete awaits[id];
    if (record.ok) return { result: remote(record.value, record.byValue) };
    return { result: remoteError(record.value), exceptionDetails: details(String(record.value), record.value, true) };
  });
  on("Runtime.getProperties", function (p) {
    var o = remoteOf(p.objectId);
    var out = [];
    if (o === undefined || o === null) return { result: out };
    for (var k in o) {
      var v;
      try { v = o[k]; } catch (e) { continue; }
      out.push({ name: k, value: remote(v, false), configurable: true, enumerable: true });
    }
    return { result: out };
  });
  on("Runtime.releaseObject", function (p) { delete remotes[String(p.objectId)]; return {}; });
  on("Runtime.releaseObjectGroup", empty);
  on("Performance.enable", empty);
  on("Network.enable", empty);
  on("DOM.describeNode", function (p) {
    var o = p.objectId !== undefined ? remoteOf(p.objectId) : nodeOf(p.nodeId !== undefined ? p.nodeId : p.backendNodeId);
    if (!o || typeof o.nodeType !== "number") throw new ProtocolError(-32000, "Could not find node with given id");
    return { node: serialize(o, p.depth !== undefined ? p.depth | 0 : 0) };
  });
  // The node id of a remote object that is a node.
  on("DOM.requestNode", function (p) {
    var o = remoteOf(p.objectId);
    if (!o || typeof o.nodeType !== "number") throw new ProtocolError(-32000, "Object id doesn't reference a Node");
    return { nodeId: nodeId(o) };
  });
  on("DOM.resolveNode", function (p) {
    var n = nodeOf(p.nodeId !== undefined ? p.nodeId : p.backendNodeId);
    return { object: remote(n, false) };
  });
  // The metrics clients read (puppeteer's page.metrics() among them): what
  // this page can count, the others as zero.
  on("Performance.getMetrics", function () {
    var now = typeof performance !== "undefined" && performance && typeof performance.now === "function"
        ? performance.now() : 0;
    var nodes = doc ? doc.getElementsByTagName("*").length + 1 : 0;
    var metrics = [["Timestamp", now / 1000], ["Documents", doc ? 1 : 0], ["Frames", 1], ["JSEventListeners", 0],
                   ["Nodes", nodes], ["LayoutCount", 0], ["RecalcStyleCount", 0], ["LayoutDuration", 0],
                   ["RecalcStyleDuration", 0], ["ScriptDuration", 0], ["TaskDuration", 0],
                   ["JSHeapUsedSize", 0], ["JSHeapTotalSize", 0]];
    var out = [];
    for (var i = 0; i < metrics.length; i++) out.push({ name: metrics[i][0], value: metrics[i][1] });
    return { metrics: out };
  });

  // ---- cookies: the page's own, as document.cookie shows them ----
  function pageCookies() {
    var text = doc && typeof doc.cookie === "string" ? doc.cookie : "";
    var host = typeof location !== "undefined" && location ? String(location.hostname) : "";
    var secure = typeof location !== "undefined" && location && location.protocol === "https:";
    var out = [];
    var parts = text ? text.split("; ") : [];
    for (var i = 0; i < parts.length; i++) {
      var eq = parts[i].indexOf("=");
      var name = eq < 0 ? "" : parts[i].substring(0, eq);
      var value = eq < 0 ? parts[i] : parts[i].substring(eq + 1);
      out.push({ name: name, value: value, domain: host, path: "/", expires: -1, size: name.length + value.length,
                 httpOnly: false, secure: secure, session: true, sameSite: "Lax", priority: "Medium",
                 sameParty: false, sourceScheme: secure ? "Secure" : "NonSecure" });
    }
    return out;
  }
  function writeCookie(c, expired) {
    var text = String(c.name) + "=" + (expired ? "" : String(c.value === undefined ? "" : c.value));
    text += "; path=" + (c.path !== undefined ? String(c.path) : "/");
    if (expired) text += "; expires=Thu, 01 Jan 1970 00:00:00 GMT";
    else if (typeof c.expires === "number" && c.expires > 0) text += "; expires=" + new Date(c.expires * 1000).toUTCString();
    if (c.sameSite) text += "; samesite=" + String(c.sameSite);
    if (c.secure) text += "; secure";
    need(doc, "the document").cookie = text;
  }
  on("Network.getCookies", function () { return { cookies: pageCookies() }; });
  on("Network.getAllCookies", function () { return { cookies: pageCookies() }; });
  on("Network.setCookie", function (p) { writeCookie(p, false); return { success: true }; });
  on("Network.setCookies", function (p) {
    var list = p.cookies || [];
    for (var i = 0; i < list.length; i++) writeCookie(list[i], false);
    return {};
  });
  on("Network.deleteCookies", function (p) { writeCookie(p, true); return {}; });
  on("DOMSnapshot.captureSnapshot", function () { return { documents: [snapshotOf(documentElement())] }; });

  function send(method, params) {
    var name = String(method);
    if (!(name in handlers)) return { error: { code: -32601, message: "method not found", data: name } };
    var p = params !== null && typeof params === "object" ? params : {};
    try {
      return handlers[name](p);
    } catch (e) {
      if (e instanceof ProtocolError) return { error: { code: e.code, message: e.message } };
      return { error: { code: -32000, message: String(e) } };
    }
  }
  function domains() { return order.slice(0); }

  // The Debugger.paused event of the latest stop at a zero-based line.
  function paused(line) {
    var p = dbg.paused ? dbg.paused() : null;
    if (!p) return null;
    var frame = p.callFrames[0];
    var scopes = [];
    var self = undefined;
    for (var i = 0; i < frame.scopeChain.length; i++) {
      var s = frame.scopeChain[i];
      if (s.type === "local" && "this" in s.object) self = s.object["this"];
      scopes.push({ type: s.type, object: remote(s.object, false) });
    }
    var reason = p.reason === "breakpoint" || p.reason === "debuggerStatement" ? "other"
               : p.reason === "step" ? "step" : p.reason === "exception" || p.reason === "uncaught exception"
               ? "exception" : "other";
    var out = {
      callFrames: [{ callFrameId: "ombrix:frame:0", functionName: frame.functionName,
                     location: { scriptId: "ombrix:script:1", lineNumber: line, columnNumber: 0 }, url: "",
                     scopeChain: scopes, "this": remote(self, false) }],
      reason: reason, hitBreakpoints: []
    };
    if (p.reason === "breakpoint") out.hitBreakpoints.push("ombrix:" + (line + 1));
    if (p.description !== undefined) out.data = { description: p.description };
    return out;
  }

  var api = { send: send, domains: domains };
  globalThis.__cdp = api;
  return { send: send, domains: domains, paused: paused };
})()
