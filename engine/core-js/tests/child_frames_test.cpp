// Child frames: an iframe's own document and realm, its windows' members,
// its load in a later task, storage events between the windows, and the
// event handlers each document keeps for itself.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/thread.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/builtins.h"
#include "js/child_frames.h"
#include "js/dom_bindings.h"
#include "js/event_objects.h"
#include "js/page_scripts.h"
#include "js/vm.h"

namespace child_frames_test {

// The page's console lines, the page at an http URL (so that it has a
// storage origin), its tasks and timers settled.
std::vector<std::string> run_page(std::string_view html, const std::string& script,
                                  js::ScriptFetcher fetcher = nullptr) {
  std::vector<std::string> lines;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    js::store_page_string("http://127.0.0.1/page.html");
    js::set_script_fetcher(fetcher);
    dom::SharedDocument doc = dom::make_shared_document(html::parse_document(html));
    js::set_console_sink([&](uint8_t, std::string_view line) { lines.emplace_back(line); });
    const std::vector<js::PageScript> scripts = {{std::nullopt, script}};
    std::unique_ptr<js::Vm> vm = js::run_page_scripts(doc, scripts);
    js::set_console_sink(nullptr);
    js::end_page(std::move(vm));
    js::set_script_fetcher(nullptr);
  });
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += (out.empty() ? "" : "|") + l;
  return out;
}

TEST(ChildFrames, AnIframeHasItsOwnDocumentAndWindowWhileConnected) {
  const std::string script = R"(
    var parsed = document.getElementById('p');
    console.log(parsed.contentDocument !== null, parsed.contentDocument !== document,
                parsed.contentWindow.document === parsed.contentDocument);
    var f = document.createElement('iframe');
    console.log(f.contentDocument, f.contentWindow);
    document.body.appendChild(f);
    var w = f.contentWindow;
    console.log(w.document.body.tagName, w.parent === window, w.top === window, w.frameElement === f,
                window.frameElement, window.parent === window, frames.length, window[1] === w);
    w.document.body.textContent = 'inside';
    console.log(document.body.textContent.indexOf('inside'), f.contentDocument.body.textContent);
    f.remove();
    console.log(f.contentDocument, frames.length);
  )";
  EXPECT_EQ(joined(run_page("<body><iframe id=p></iframe></body>", script)),
            "true true true|null null|BODY true true true null true 2 true|-1 inside|null 1");
}

TEST(ChildFrames, ASrcdocLoadsLaterAndRunsInARealmOfItsOwn) {
  const std::string script = R"(
    var page_only = 'page';
    var f = document.createElement('iframe');
    f.srcdoc = "<body id=kid><script>var mine = 1; console.log('frame', document.body.id, typeof page_only, " +
               "typeof JSON, window === parent); addEventListener('load', function() { console.log('frame load') });" +
               "<\/script></body>";
    f.onload = function() {
      console.log('iframe load', typeof mine, f.contentWindow.mine, f.contentDocument.URL);
    };
    document.body.appendChild(f);
    console.log('appended');
  )";
  // The frame sees the page's built-ins, never the names the page's script
  // made (chromium: typeof page_only is "undefined" inside the frame).
  EXPECT_EQ(joined(run_page("<body></body>", script)),
            "appended|frame kid undefined object false|frame load|iframe load undefined 1 about:srcdoc");
}

TEST(ChildFrames, StorageChangesReachTheOtherWindowsOnly) {
  const std::string script = R"(
    var f = document.createElement('iframe');
    document.body.appendChild(f);
    var w = f.contentWindow;
    var heard = [];
    w.onstorage = function(e) {
      heard.push([e.key, e.oldValue, e.newValue, e.storageArea === localStorage, e.isTrusted].join(','));
    };
    onstorage = function(e) { console.log('page heard', e.key, e.url); };
    localStorage.setItem('a', '1');
    localStorage.setItem('a', '1');
    localStorage.setItem('a', '2');
    localStorage.removeItem('missing');
    localStorage.removeItem('a');
    localStorage.clear();
    localStorage.b = 'x';
    localStorage.clear();
    setTimeout(function() {
      heard.forEach(function(line) { console.log(line); });
      console.log(w.onstorage !== null, onstorage !== null, typeof document.body.onstorage);
    }, 0);
  )";
  EXPECT_EQ(joined(run_page("<body></body>", script)),
            "a,,1,true,true|a,1,2,true,true|a,2,,true,true|b,,x,true,true|,,,true,true|true true function");
}

TEST(ChildFrames, ScriptsPutIntoAFramesDocumentDoNotRun) {
  // Their nodes are the frame's, not the page's: none runs in the page's
  // place, and the page's own inserted script still runs once.
  const std::string script = R"js(
    var f = document.createElement('iframe');
    document.body.appendChild(f);
    var doc = f.contentDocument;
    var inline = doc.createElement('script');
    inline.textContent = "console.log('frame inline')";
    doc.body.appendChild(inline);
    var mine = document.createElement('script');
    mine.textContent = "console.log('page inline')";
    doc.body.insertBefore(doc.createElement('script'), null);
    document.body.appendChild(mine);
  )js";
  EXPECT_EQ(joined(run_page("<body></body>", script)), "page inline");
}

TEST(ChildFrames, AChangeInsideAFrameReachesThePageWithTheFrameURL) {
  const std::string script = R"(
    addEventListener('storage', function(e) { console.log('page', e.key, e.newValue, e.url); });
    var f = document.createElement('iframe');
    f.srcdoc = "<script>sessionStorage.setItem('k', 'v')<\/script>";
    document.body.appendChild(f);
  )";
  EXPECT_EQ(joined(run_page("<body></body>", script)), "page k v about:srcdoc");
}

TEST(ChildFrames, EachDocumentKeepsItsOwnHandlers) {
  // The frame's body onload and the page's each run once, the frame's
  // first (a frame's load delays the page's); a handler set on the frame's
  // window is not the page's.
  const std::string script = R"(
    var f = document.createElement('iframe');
    f.srcdoc = "<body onload=\"parent.console.log('frame onload')\"></body>";
    document.body.appendChild(f);
    setTimeout(function() {
      f.contentWindow.onclick = function() {};
      console.log(onclick, typeof f.contentWindow.onclick);
    }, 10);
  )";
  EXPECT_EQ(joined(run_page("<body onload=\"console.log('page onload')\"></body>", script)),
            "frame onload|page onload|null function");
}

TEST(ChildFrames, APageMakesABoundedNumberOfFrames) {
  const std::string script = R"(
    for (var i = 0; i < 300; i++) document.body.appendChild(document.createElement('iframe'));
    var last = document.body.lastChild;
    console.log(frames.length, last.contentDocument, document.body.firstChild.contentDocument !== null);
  )";
  EXPECT_EQ(joined(run_page("<body></body>", script)),
            std::to_string(js::kMaxChildFrames) + " null true");
}

TEST(ChildFrames, AFrameThatReloadsItselfWithoutEndStops) {
  const std::string script = R"(
    var f = document.createElement('iframe');
    var loads = 0;
    f.onload = function() { loads++; };
    f.srcdoc = "<script>frameElement.srcdoc += ' ';<\/script>";
    document.body.appendChild(f);
    setTimeout(function() { console.log(loads); }, 100);
  )";
  EXPECT_EQ(joined(run_page("<body></body>", script)), "engine: stopped after 1000 frame loads|1000");
}

TEST(ChildFrames, AFrameWhoseScriptRemovesItsIframeIsGoneAfterwards) {
  const std::string script = R"js(
    var f = document.createElement('iframe');
    f.srcdoc = "<script>console.log('inside', document.body !== null); frameElement.remove();" +
               "console.log('still running', typeof parent.f);<\/script>";
    document.body.appendChild(f);
    setTimeout(function() { console.log(f.contentDocument, frames.length, f.isConnected); }, 0);
  )js";
  EXPECT_EQ(joined(run_page("<body></body>", script)), "inside true|still running object|null 0 false");
}

TEST(ChildFrames, AnInlineHandlerRunByATaskCallsThePagesFunctions) {
  // The handler's own code is not the page's: a page function it calls
  // still runs where it was compiled.
  const std::string script = R"(
    function answer(e) { console.log('answered', e.type); return 1; }
    setTimeout(function() { document.getElementById('b').dispatchEvent(new Event('click')); }, 0);
  )";
  EXPECT_EQ(joined(run_page("<button id=b onclick=\"answer(event); console.log('after')\"></button>", script)),
            "answered click|after");
}

TEST(ChildFrames, AFunctionRunsInTheRealmItWasMadeIn) {
  // Each side's function, called from the other, reads its own realm's
  // globals and document; the page's own names are not the frame's.
  const std::string script = R"(
    var where = 'page';
    function page_side() { return where + ' ' + document.body.id; }
    document.body.id = 'top';
    var f = document.createElement('iframe');
    f.srcdoc = "<body id=kid><script>var where = 'frame'; function frame_side() { " +
               "return where + ' ' + document.body.id + ' ' + parent.page_side(); }<\/script></body>";
    f.onload = function() {
      var w = f.contentWindow;
      console.log(w.frame_side());
      console.log(w.where, typeof w.page_side, w.frame_side.call(null).split(' ')[0], where);
    };
    document.body.appendChild(f);
  )";
  EXPECT_EQ(joined(run_page("<body></body>", script)), "frame kid page top|frame undefined frame page");
}

TEST(ChildFrames, AnIframeGivenItsSourceAfterInsertionLoadsOnce) {
  // The blank document's load comes during the insertion in a browser,
  // before a handler set afterwards could hear it.
  const std::string script = R"(
    var f = document.createElement('iframe');
    document.body.appendChild(f);
    f.onload = function() { console.log('load', f.contentDocument.body.id); };
    f.srcdoc = '<body id=kid></body>';
  )";
  EXPECT_EQ(joined(run_page("<body></body>", script)), "load kid");
}

// Documents a frame may navigate to, each with the type it is served with.
base::Result<js::ScriptResponse> typed_fetcher(std::string_view url) {
  if (url.ends_with("/style.css")) return js::ScriptResponse{200, "p < q", "text/css", ""};
  if (url.ends_with("/t.png")) return js::ScriptResponse{200, "\x89PNG", "image/png", ""};
  if (url.ends_with("/doc.xml")) return js::ScriptResponse{200, "<r><k/></r>", "application/xml", ""};
  if (url.ends_with("/meta.html")) return js::ScriptResponse{200, "<meta charset=' latin2 '>", "text/html", ""};
  if (url.ends_with("/header.html"))
    return js::ScriptResponse{200, "<meta charset=koi8-r>", "text/html; charset=Shift_JIS", ""};
  if (url.ends_with("/wide.html")) return js::ScriptResponse{200, "<meta charset=utf-16le>", "", ""};
  if (url.ends_with("/moved.html"))
    return js::ScriptResponse{200, "<p>here</p>", "text/html", "http://127.0.0.1/final.html"};
  return js::ScriptResponse{404, "missing", "text/plain", ""};
}

TEST(ChildFrames, AFramesDocumentFollowsWhatItLoaded) {
  // HTML's document types by MIME type (an XML document, a text or an
  // image document keeping the type), the encoding from the Content-Type
  // else the first meta, the URL after redirects, and a javascript: URL's
  // string result as the new document.
  const std::string script = R"(
    var urls = ['style.css', 't.png', 'doc.xml', 'meta.html', 'header.html', 'wide.html', 'moved.html',
                'javascript:"<b>" + document.contentType + "</b>"'];
    urls.forEach(function(u) {
      var f = document.createElement('iframe');
      f.onload = function() {
        var d = f.contentDocument;
        console.log(u.slice(0, 10), d.contentType, d.characterSet, d.documentElement.localName,
                    d.body && d.body.firstChild ? d.body.firstChild.localName : '-', d.documentElement.textContent,
                    d.URL.replace('http://127.0.0.1/', ''));
      };
      f.src = u;
      document.body.appendChild(f);
    });
  )";
  EXPECT_EQ(joined(run_page("<body></body>", script, typed_fetcher)),
            "style.css text/css UTF-8 html pre p < q style.css|"
            "t.png image/png UTF-8 html img  t.png|"
            "doc.xml application/xml UTF-8 r -  doc.xml|"
            "meta.html text/html ISO-8859-2 html -  meta.html|"
            "header.htm text/html Shift_JIS html -  header.html|"
            "wide.html text/html UTF-8 html -  wide.html|"
            "moved.html text/html UTF-8 html p here final.html|"
            "javascript text/html UTF-8 html b text/html about:blank");
}

TEST(StorageInterfaces, StorageEventAndStorageFollowTheirIdl) {
  const std::string script = R"(
    var e = new StorageEvent('storage', {key: 'k', oldValue: null, newValue: 'n', url: 'u', storageArea: localStorage});
    console.log(StorageEvent.length, e.type, e.key, e.oldValue, e.newValue, e.url, e.storageArea === localStorage);
    var bare = new StorageEvent('x');
    console.log(bare.key, bare.url === '', bare.storageArea, e instanceof Event);
    try { new StorageEvent(); } catch (x) { console.log(x.name); }
    try { localStorage.setItem('only'); } catch (x) { console.log(x.name); }
    console.log(Object.prototype.toString.call(localStorage), String(sessionStorage),
                self.hasOwnProperty('Storage'), Object.getOwnPropertyDescriptor(self, 'Storage').enumerable,
                Object.getOwnPropertyDescriptor(Storage, 'prototype').writable,
                document.implementation.createHTMLDocument('').hasOwnProperty('Storage'));
  )";
  EXPECT_EQ(joined(run_page("<body></body>", script)),
            "1 storage k null n u true|null true null true|TypeError|TypeError|"
            "[object Storage] [object Storage] true false false false");
}

}  // namespace child_frames_test
