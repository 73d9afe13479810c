// fetch() and XMLHttpRequest over the network stack against loopback
// servers: relative URLs, the three header init forms, Response members,
// the CORS table across two ports, and the XMLHttpRequest event order on
// both the asynchronous and the synchronous road.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/thread.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/dom_bindings.h"
#include "js/event_objects.h"
#include "js/page_fetch.h"
#include "js/page_scripts.h"
#include "js/script_threads.h"
#include "js/vm.h"
#include "net/cookie.h"
#include "loopback.h"
#include "shot/page_scripts.h"

namespace page_fetch_test {

using Reply = loopback::ScriptedServer::Reply;

// Builds a whole response whose Content-Length is taken from the body. Content-Length follows
// `extra` directly, so each header line passed in has to end with its own \r\n, or the two would
// run together.
Reply http_reply(int status, std::string_view body, std::string_view extra = "") {
  return {"HTTP/1.1 " + std::to_string(status) + " X\r\n" + std::string(extra) +
              "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + std::string(body),
          true};
}

// A plain substring test over the raw request. Callers put a space on both sides of a path so that
// it matches the whole target of the request line: " /cookies " does not match a request for
// /cookies-star.
bool asks(const std::string& request, std::string_view line) { return request.find(line) != std::string::npos; }

// The request's Cookie line, or "none".
std::string cookie_line(const std::string& request) {
  // The leading line break ties the match to the start of a header line. The 10 added below is the
  // length of this search text, "\r\nCookie: ", so the result starts at the first cookie's name.
  const size_t at = request.find("\r\nCookie: ");
  if (at == std::string::npos) return "none";
  const size_t start = at + 10;
  return request.substr(start, request.find("\r\n", start) - start);
}

// A PNG's signature and header chunk with its CRC: 3 by 2 pixels (8 + 25 bytes).
const std::string kPngHead("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x03\0\0\0\x02\x08\x06\0\0\0"
                           "\x9d\x74\x66\x1a",
                           33);

// The answer functions take just the request and two numbers, so the servers' addresses reach them
// through globals. TwoOrigins fills these in once both ports are known, before a page runs.
std::string g_other_base;

// Answers for the server that the test pages belong to. A path that matches none of the tests
// falls through to a 404 with the body "missing".
Reply page_origin_answer(const std::string& request, int, int) {
  // Sends the page to the other origin's /missing, which answers without an
  // Access-Control-Allow-Origin header, so following this redirect has to end in a CORS failure.
  if (asks(request, " /dir/away ")) return http_reply(302, "", "Location: " + g_other_base + "/missing\r\n");
  if (asks(request, " /dir/moved ")) return http_reply(302, "", "Location: /dir/data.json\r\n");
  if (asks(request, " /dir/dot.png ")) return http_reply(200, kPngHead, "Content-Type: image/png\r\n");
  // The same PNG bytes as dot.png under a 404, so an error event can come just from the status and
  // not from an undecodable body.
  if (asks(request, " /dir/gone.png ")) return http_reply(404, kPngHead, "Content-Type: image/png\r\n");
  // The body is 13 bytes long, the number the byte counts and progress events are checked against.
  // X-One is sent twice in different case so that script has to see one header, "first, second",
  // and Set-Cookie is there to be hidden from it.
  if (asks(request, " /dir/data.json "))
    return http_reply(200, "{\"a\": [1, 2]}", "X-One: first\r\nx-one: second\r\nSet-Cookie: secret=1\r\n");
  // The text before the request's first space is its method, so the body shows which method went
  // over the wire.
  if (asks(request, " /dir/echo ")) return http_reply(200, request.substr(0, request.find(' ')));
  if (asks(request, " /dir/set-cookie ")) return http_reply(200, "set", "Set-Cookie: own=1; Path=/\r\n");
  if (asks(request, " /dir/cookies ")) return http_reply(200, cookie_line(request));
  if (asks(request, " /dir/slow ")) {
    // Long past the time-outs the tests set, well within the settle wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    return http_reply(200, "slow");
  }
  return http_reply(404, "missing");
}

// The other origin answers each path with its own Access-Control-Allow-Origin.
std::string g_page_origin;
// Answers for the second port, which is another origin to the page. Unknown paths get a 200
// without CORS headers, so when a read of /missing is refused, the absent header is the reason and
// not the status.
Reply other_origin_answer(const std::string& request, int, int) {
  if (asks(request, " /allowed ")) return http_reply(200, "allowed", "Access-Control-Allow-Origin: " + g_page_origin + "\r\n");
  if (asks(request, " /star ")) return http_reply(200, "star", "Access-Control-Allow-Origin: *\r\n");
  if (asks(request, " /exposed "))
    return http_reply(200, "exposed",
                      "Access-Control-Allow-Origin: *\r\nAccess-Control-Expose-Headers: X-Shown\r\nX-Shown: 1\r\n"
                      "X-Hidden: 2\r\nSet-Cookie: s=1\r\nContent-Type: text/plain\r\n");
  // Names an origin that is not the page's, which must be refused just like no header at all.
  if (asks(request, " /wrong ")) return http_reply(200, "wrong", "Access-Control-Allow-Origin: http://127.0.0.1:1\r\n");
  // Credentialed reads: the page origin and Allow-Credentials, or "*".
  const std::string credentialed = "Access-Control-Allow-Origin: " + g_page_origin + "\r\nAccess-Control-Allow-Credentials: true\r\n";
  if (asks(request, " /set-cookie ")) return http_reply(200, "set", credentialed + "Set-Cookie: other=2; Path=/\r\n");
  if (asks(request, " /cookies ")) return http_reply(200, cookie_line(request), credentialed);
  if (asks(request, " /cookies-star ")) return http_reply(200, cookie_line(request), "Access-Control-Allow-Origin: *\r\n");
  // Names the page's origin but leaves out Allow-Credentials: enough for a plain read, too little
  // for one that carries cookies.
  if (asks(request, " /cookies-no-allow "))
    return http_reply(200, cookie_line(request), "Access-Control-Allow-Origin: " + g_page_origin + "\r\n");
  return http_reply(200, "missing");
}

// The console lines of one page run at `url`, fetching through the network stack.
std::string page_lines(const std::string& url, const std::string& script) {
  std::string out;
  // The engine runs on a thread stack of its chosen size. The lambda fills `out` by reference, and
  // the text is returned after the run is over.
  base::run_with_stack(base::kEngineThreadStack, [&] {
    dom::SharedDocument doc = dom::make_shared_document(html::parse_document("<body>"));
    std::vector<js::PageScript> scripts(1);
    scripts[0].text = script;
    // The page's address has to be in place before its scripts run: relative URLs, the origin and
    // the same-origin test are derived from it.
    js::store_page_string(url);
    js::set_request_fetcher(shot::fetch_request_response);
    // A new jar for each run, so cookies one page stores do not show up in the next page_lines()
    // call.
    js::set_script_cookie_jar(std::make_shared<net::SharedCookieJar>());
    // Joins the console lines with "|", without one in front of the first. Tests can therefore
    // compare a whole run as one string, or search it when the order of lines is open.
    js::set_console_sink([&](uint8_t, std::string_view line) { out += (out.empty() ? "" : "|") + std::string(line); });
    std::unique_ptr<js::Vm> vm = js::run_page_scripts(doc, scripts, js::PageRunOptions{});
    // The sink refers to the local `out`, so it is removed before the page is torn down. The rest
    // of the globals set above are cleared after the Vm is gone, which leaves the next run a clean
    // start.
    js::set_console_sink(nullptr);
    js::end_page(std::move(vm));
    js::reset_page_bindings();
    js::set_request_fetcher(nullptr);
  });
  return out;
}

// Two servers on different ports of one host: different origins, but one cookie host. The servers
// are declared before the base strings because members are initialised in that order and the
// strings need the ports. The constructor overwrites the globals, so one instance should live at a
// time.
struct TwoOrigins {
  loopback::ScriptedServer page{page_origin_answer};
  loopback::ScriptedServer other{other_origin_answer};
  std::string page_base = "http://127.0.0.1:" + std::to_string(page.port());
  std::string other_base = "http://127.0.0.1:" + std::to_string(other.port());
  TwoOrigins() {
    g_page_origin = page_base;
    g_other_base = other_base;
  }
  std::string prelude() const { return "const OTHER = '" + other_base + "';"; }
  // Looks for the text anywhere in the requests the page's server has received since this object
  // was made, over several page_lines() runs if there were more than one.
  bool page_saw(std::string_view line) {
    for (const std::string& r : page.requests())
      if (asks(r, line)) return true;
    return false;
  }
};

TEST(PageFetch, ResolvesAgainstThePageAndReadsTheResponse) {
  TwoOrigins s;
  // The fetches run side by side and their lines may mix, so each result is searched for on its
  // own. The second read comes after json() has used up the body, and has to fail with a
  // TypeError.
  const std::string lines = page_lines(
      s.page_base + "/dir/page.html",
      "fetch('data.json').then(r => { console.log([r.ok, r.status, r.url.endsWith('/dir/data.json'), "
      "  r.headers.get('X-ONE'), r.bodyUsed].join()); return r.json().then(j => console.log(j.a.join('+') + ' ' + r.bodyUsed))"
      "  .then(() => r.text()).catch(e => console.log('reread ' + e.name)); });"
      "fetch('/gone').then(r => console.log('gone ' + r.ok + ' ' + r.status));"
      "fetch('data.json').then(r => r.arrayBuffer()).then(b => console.log('bytes ' + b.byteLength));"
      "fetch('echo', {method: 'post', body: 'x'}).then(r => r.text()).then(t => console.log('method ' + t));");
  // The fourth value holds a comma of its own: "first, second" is the joined X-One header, asked
  // for in other case. bodyUsed is still false here, and true once json() has settled.
  EXPECT_NE(lines.find("true,200,true,first, second,false"), std::string::npos) << lines;
  EXPECT_NE(lines.find("1+2 true"), std::string::npos) << lines;
  EXPECT_NE(lines.find("reread TypeError"), std::string::npos) << lines;
  EXPECT_NE(lines.find("gone false 404"), std::string::npos) << lines;
  EXPECT_NE(lines.find("bytes 13"), std::string::npos) << lines;
  EXPECT_NE(lines.find("method POST"), std::string::npos) << lines;
}

TEST(PageFetch, EveryHeaderInitFormSendsItsPairsAndForbiddenNamesStayHome) {
  TwoOrigins s;
  // The console output is ignored; what counts is the request text that reached the server.
  page_lines(s.page_base + "/dir/page.html",
             "const h = new Headers(); h.append('X-From-Headers', 'a');"
             "fetch('data.json', {headers: h});"
             "fetch('data.json', {headers: [['X-From-Pairs', 'b'], ['x-from-pairs', 'c']]});"
             "fetch('data.json', {headers: {'X-From-Object': 7, Cookie: 'stolen=1'}});");
  // Names arrive in lower case however script wrote them. The trailing \r\n pins the end of the
  // value, so "a" would not match a longer one.
  EXPECT_TRUE(s.page_saw("x-from-headers: a\r\n"));
  EXPECT_TRUE(s.page_saw("x-from-pairs: b\r\n"));
  EXPECT_TRUE(s.page_saw("x-from-pairs: c\r\n"));
  EXPECT_TRUE(s.page_saw("x-from-object: 7\r\n"));
  // Looks for the cookie's value rather than a header name, so it would be found wherever it had
  // been sent.
  EXPECT_FALSE(s.page_saw("stolen"));
}

TEST(PageFetch, CrossOriginReadsNeedTheAllowOriginHeader) {
  TwoOrigins s;
  // reduce() chains the fetches one after another, so the lines have a fixed order and can be
  // compared whole. Failures are turned into text by the second argument of then(), which lets the
  // chain go on to the next path.
  const std::string lines = page_lines(
      s.page_base + "/dir/page.html",
      s.prelude() + "const show = p => fetch(p.startsWith('/') ? OTHER + p : p, p === '/put' ? {method: 'PUT'} :"
      "  p === '/custom' ? {headers: {'X-Custom': '1'}} : undefined)"
      "  .then(r => r.text(), e => e.name + ': ' + e.message).then(t => console.log(p + ' ' + t));"
      "['/allowed', '/star', '/missing', '/wrong', '/put', '/custom'].reduce((q, p) => q.then(() => show(p)), Promise.resolve());");
  EXPECT_EQ(lines,
            "/allowed allowed|/star star|/missing TypeError: fetch failed: cors|"
            "/wrong TypeError: fetch failed: cors|/put TypeError: fetch failed: cors|"
            "/custom TypeError: fetch failed: cors");
  // Four requests left (the non-simple two never did), each naming the page's origin.
  const std::vector<std::string> seen = s.other.requests();
  ASSERT_EQ(seen.size(), 4u);
  for (const std::string& r : seen) EXPECT_TRUE(asks(r, "\r\nOrigin: " + s.page_base + "\r\n")) << r;
  // The page's own origin gets no Origin line for a GET.
  page_lines(s.page_base + "/dir/page.html", "fetch('data.json')");
  // The server's log still holds the requests of the first run, and that run sent the page's own
  // server nothing, so this speaks for the fetch just made.
  EXPECT_FALSE(s.page_saw("Origin:"));
}

TEST(PageFetch, APublicPageMayNotReachLoopback) {
  TwoOrigins s;
  // The page's address is just a string here; nothing is loaded from it. /star would admit any
  // origin, so the refusal must come from a public page asking for a loopback address, and the
  // empty request log shows that it comes before anything is sent.
  const std::string lines = page_lines("https://public.example/", "fetch('" + s.other_base +
                                                                      "/star').catch(e => console.log(e.message))");
  EXPECT_EQ(lines, "fetch failed: cors");
  EXPECT_TRUE(s.other.requests().empty());
}

TEST(PageXhr, EventsComeInOrderOnBothRoads) {
  TwoOrigins s;
  // Three requests share one page: x asynchronous, y synchronous, z refused by CORS. y finishes
  // inside its send(), while the lines of x and z may come in either order, so the checks search
  // for each one.
  const std::string lines = page_lines(
      s.page_base + "/dir/page.html",
      s.prelude() + "const x = new XMLHttpRequest(); const seen = [];"
      "x.onreadystatechange = () => seen.push('rs' + x.readyState);"
      "x.addEventListener('load', () => seen.push('load ' + x.status + ' ' + x.response.byteLength));"
      // Progress events carry the bytes received against the announced length.
      "for (const t of ['loadstart', 'progress', 'load', 'loadend'])"
      "  x.addEventListener(t, e => seen.push(t + ':' + e.loaded + '/' + e.total + ' ' + e.lengthComputable +"
      "    (e instanceof ProgressEvent ? '' : ' plain')));"
      "var y_events = [];"
      "x.onloadend = () => { seen.push('loadend ' + x.getResponseHeader('x-one'));"
      "  seen.push(JSON.stringify(x.getAllResponseHeaders())); console.log(seen.join()); };"
      "x.open('GET', 'data.json'); x.responseType = 'arraybuffer'; x.send();"
      "const y = new XMLHttpRequest(); y.open('GET', 'data.json', false);"
      "for (const t of ['progress', 'load']) y.addEventListener(t, e => y_events.push(t + ':' + e.loaded));"
      "y.send();"
      "console.log('sync ' + y.readyState + ' ' + y.status + ' ' + y.responseText + ' ' + y_events.join());"
      "const z = new XMLHttpRequest(); z.open('GET', OTHER + '/missing');"
      "z.onerror = () => console.log('refused ' + z.status + ' ' + z.readyState); z.send();");
  // A sync request fires no progress event (XHR §3.6.9).
  EXPECT_NE(lines.find("sync 4 200 {\"a\": [1, 2]} load:13"), std::string::npos) << lines;
  // The handlers are set before open(), so its rs1 is recorded, and loadstart reports 0/0 as no
  // length is known yet. Header names come back lower-cased and sorted, with the two X-One values
  // joined and Set-Cookie left out. JSON.stringify turns the line breaks into visible \r\n text,
  // hence the doubled backslashes.
  EXPECT_NE(lines.find("rs1,loadstart:0/0 false,rs2,rs3,progress:13/13 true,rs4,load 200 13,load:13/13 true,"
                       "loadend first, second,"
                       "\"connection: close\\r\\ncontent-length: 13\\r\\nx-one: first, second\\r\\n\""),
            std::string::npos)
      << lines;
  // A refused request shows script no status, but it still reaches readyState 4.
  EXPECT_NE(lines.find("refused 0 4"), std::string::npos) << lines;
}

TEST(PageXhr, StateRulesAbortAndTheSyncNetworkError) {
  TwoOrigins s;
  // The state handler is set after open(), so no rs1 is recorded. abort() fires its events at
  // readyState 4 and the object is back at 0 when the call returns. The 50 ms timer leaves room
  // for a stray load event, which would add "late load" to the list.
  const std::string lines = page_lines(
      s.page_base + "/dir/page.html",
      s.prelude() +
          "const x = new XMLHttpRequest(); const seen = [];"
          "try { x.send() } catch (e) { seen.push('unopened ' + e.name) }"
          "x.open('GET', 'data.json'); x.send();"
          "try { x.send() } catch (e) { seen.push('twice ' + e.name) }"
          "x.onreadystatechange = () => seen.push('rs' + x.readyState);"
          "x.onabort = () => seen.push('abort'); x.onload = () => seen.push('late load');"
          "x.onloadend = () => seen.push('loadend ' + x.readyState);"
          "x.abort(); seen.push('after ' + x.readyState + ' ' + x.status);"
          "const y = new XMLHttpRequest(); y.open('GET', OTHER + '/missing', false);"
          "try { y.send() } catch (e) { seen.push('sync ' + e.name + ' ' + y.readyState) }"
          "const d = new XMLHttpRequest(); d.open('GET', 'data:text/plain,Hello%2C%20World!');"
          "d.onload = () => console.log('data ' + d.status + ' ' + d.responseText + ' ' + d.getResponseHeader('content-type'));"
          "d.send(); setTimeout(() => console.log(seen.join()), 50);");
  // The data: request logs its line before the timer prints the collected list. Its body is
  // percent-decoded (%2C to a comma, %20 to a space), and the type comes from the URL itself.
  EXPECT_EQ(lines,
            "data 200 Hello, World! text/plain|unopened InvalidStateError,twice InvalidStateError,rs4,abort,loadend 4,"
            "after 0 0,sync NetworkError 4");
}

TEST(PageImages, A200PngGivesItsSizeAndA404AnError) {
  TwoOrigins s;
  // Each src's own line is logged right after it is set, before a load can finish, so those three
  // come first and in order. The blank src is expected to fire neither event.
  const std::string lines = page_lines(
      s.page_base + "/dir/page.html",
      "for (const src of ['dot.png', 'gone.png', '  ']) {"
      "  const img = document.createElement('img'); document.body.appendChild(img);"
      "  img.addEventListener('load', e => console.log(['load', src, img.complete, img.naturalWidth, img.naturalHeight].join()));"
      "  img.addEventListener('error', e => console.log(['error', src, img.complete, img.naturalWidth].join()));"
      "  img.src = src; console.log(src + ' ' + img.complete); }");
  // The events come in completion order, so only their set is fixed.
  EXPECT_NE(lines.find("dot.png false|gone.png false|   undefined"), std::string::npos) << lines;
  // The size can be read from the PNG's header chunk alone: the body is 33 bytes and has no pixel
  // data.
  EXPECT_NE(lines.find("load,dot.png,true,3,2"), std::string::npos) << lines;
  EXPECT_NE(lines.find("error,gone.png,true,"), std::string::npos) << lines;
  // The 404 carried a readable 3 by 2 PNG, so a width of 3 here would mean that the failed
  // response had been used.
  EXPECT_EQ(lines.find("error,gone.png,true,3"), std::string::npos) << lines;
}

TEST(PageFetch, ScriptSeesNoSetCookieAndOfOtherOriginsOnlyExposedHeaders) {
  TwoOrigins s;
  const std::string lines = page_lines(
      s.page_base + "/dir/page.html",
      s.prelude() +
          "fetch('data.json').then(r => console.log('own ' + [...r.headers.keys()].join()));"
          "fetch(OTHER + '/exposed').then(r => console.log('other ' + [...r.headers.keys()].join()));");
  // Both replies sent a Set-Cookie, and neither list shows it. Of the other origin's headers
  // script sees content-length and content-type, which CORS lets through, and x-shown, which the
  // reply exposes; x-hidden and connection stay out.
  EXPECT_NE(lines.find("own connection,content-length,x-one"), std::string::npos) << lines;
  EXPECT_NE(lines.find("other content-length,content-type,x-shown"), std::string::npos) << lines;
}

TEST(PageFetch, RedirectsAndRequestModes) {
  TwoOrigins s;
  // The steps are chained so that their lines come in order. Where a failure is expected, a then()
  // with two functions logs it and lets the chain continue; "read" in the output would mean a
  // forbidden response got through.
  const std::string lines = page_lines(
      s.page_base + "/dir/page.html",
      s.prelude() + "fetch('moved').then(r => console.log('moved ' + r.redirected + ' ' + r.url.endsWith('/dir/data.json')))"
      "  .then(() => fetch('away')).then(r => console.log('read'), e => console.log('away ' + e.message))"
      // The request's redirect mode: "error" fails, "manual" answers the opaque redirect.
      "  .then(() => fetch('moved', {redirect: 'error'})).then(r => console.log('read'), e => console.log('error ' + e.message))"
      "  .then(() => fetch('moved', {redirect: 'manual'}))"
      "  .then(r => console.log('manual ' + [r.type, r.status, r.body, r.redirected].join()))"
      "  .then(() => fetch(OTHER + '/missing', {mode: 'same-origin'})).catch(e => console.log('same-origin ' + e.message))"
      "  .then(() => fetch(OTHER + '/missing', {mode: 'no-cors'}))"
      "  .then(r => console.log('no-cors ' + [r.type, r.status, r.body, [...r.headers].length].join()));");
  // join() writes a null body as nothing, which is why two commas meet in "0,,false" and "0,,0".
  // Both opaque kinds report status 0, and the no-cors one shows no headers either.
  EXPECT_EQ(lines,
            "moved true true|away fetch failed: cors|error fetch failed: redirect|manual opaqueredirect,0,,false|"
            "same-origin fetch failed: cors|no-cors opaque,0,,0");
}

TEST(PageXhr, TimeoutEndsTheRequestWithTimeoutThenLoadend) {
  TwoOrigins s;
  // Each case: how the time-out is set around send(), and what the request saw.
  struct Case {
    // `setup` is script appended after the listeners are in place. `expected` is the comma-joined
    // event list, then a space and the value of x.timeout at the end.
    std::string setup, expected;
  };
  // What follows rs1 when the slow answer does arrive; the brackets hold the response text.
  const std::string loaded = "rs2,rs3,rs4,load,loadend 4 [slow] ";
  // The slow path takes 700 ms, so a 40 ms time-out ends it first and a 60000 ms one does not. In
  // the last case the first loadend sees readyState 1 and an empty text, because the timeout
  // listener has already opened the next request.
  const std::vector<Case> cases = {
      {"x.timeout = 40; x.open('GET', 'slow'); x.send();", "rs1,rs4,ontimeout 4 0,timeout 4,loadend 4 [] 40"},
      {"x.open('GET', 'slow'); x.timeout = 40; x.send();", "rs1,rs4,ontimeout 4 0,timeout 4,loadend 4 [] 40"},
      // Set after send(), it still counts from send(): 1 ms has passed by then.
      {"x.open('GET', 'slow'); x.send(); setTimeout(() => { x.timeout = 1 }, 0);",
       "rs1,rs4,ontimeout 4 0,timeout 4,loadend 4 [] 1"},
      // Taken away again, or longer than the answer takes, the request loads.
      {"x.timeout = 40; x.open('GET', 'slow'); x.send(); x.timeout = 0;", "rs1," + loaded + "0"},
      {"x.timeout = 60000; x.open('GET', 'slow'); x.send();", "rs1," + loaded + "60000"},
      // Opened again from its timeout listener, the object loads the next
      // request with no stale time-out; the first one's loadend still comes.
      {"x.timeout = 40; x.open('GET', 'slow'); x.send();"
       "x.addEventListener('timeout', () => { x.timeout = 0; x.open('GET', 'data.json'); x.send(); });",
       "rs1,rs4,ontimeout 4 0,timeout 4,rs1,loadend 1 [],rs2,rs3,rs4,load,loadend 4 [{\"a\": [1, 2]}] 0"},
  };
  for (const Case& c : cases) {
    // A page of its own for each case, so no object or timer carries over. The reopened request
    // logs at both of its loadends, which is why the check below takes just the text after the
    // last "|".
    const std::string lines = page_lines(
        s.page_base + "/dir/page.html",
        "const x = new XMLHttpRequest(); const seen = [];"
        "x.ontimeout = e => seen.push('on' + e.type + ' ' + x.readyState + ' ' + x.status);"
        "for (const t of ['readystatechange', 'load', 'error', 'timeout'])"
        "  x.addEventListener(t, e => seen.push(t == 'readystatechange' ? 'rs' + x.readyState : t + (t == 'timeout' ? ' ' + x.readyState : '')));"
        "x.addEventListener('loadend', () => {"
        "  seen.push('loadend ' + x.readyState + ' [' + x.responseText + ']'); console.log(seen.join() + ' ' + x.timeout); });" +
            c.setup);
    // What the object had seen at its last loadend.
    EXPECT_EQ(lines.substr(lines.rfind('|') == std::string::npos ? 0 : lines.rfind('|') + 1), c.expected) << c.setup;
  }
}

TEST(PageXhr, TimeoutAndCredentialsAttributeRules) {
  TwoOrigins s;
  // The value is converted as an unsigned 32-bit integer: -1 wraps to 4294967295, 1.9 is cut to 1,
  // NaN gives 0, 4294967297 (2^32 + 1) wraps to 1, and '7' is read as 7.
  const std::string lines = page_lines(
      s.page_base + "/dir/page.html",
      "const out = []; const attempt = (what, f) => { try { f(); out.push(what + ' ok') } catch (e) { out.push(what + ' ' + e.name) } };"
      "const x = new XMLHttpRequest();"
      "for (const v of [-1, 1.9, NaN, 4294967297, '7']) { x.timeout = v; out.push(x.timeout); }"
      // A Window's synchronous request refuses a time-out either way round.
      "x.timeout = 5; attempt('sync open', () => x.open('GET', 'data.json', false));"
      "x.timeout = 0; x.open('GET', 'data.json', false); attempt('sync set', () => { x.timeout = 5 });"
      "out.push('kept ' + x.timeout);"
      "x.withCredentials = true; out.push('cred ' + x.withCredentials);"
      "const y = new XMLHttpRequest(); y.open('GET', 'slow'); y.send();"
      "attempt('cred after send', () => { y.withCredentials = true }); y.abort();"
      "console.log(out.join());");
  // The rejected assignment leaves the time-out at 0, hence "kept 0". withCredentials can be
  // changed before send() but not while the request is under way.
  EXPECT_EQ(lines,
            "4294967295,1,0,1,7,sync open InvalidAccessError,sync set InvalidAccessError,kept 0,cred true,"
            "cred after send InvalidStateError");
}

TEST(PageXhr, AWorkersSyncRequestThrowsTimeoutError) {
  TwoOrigins s;
  std::vector<std::string> posted;
  // page_lines() runs a window page, so the worker's global is set up by hand here, with the same
  // stack and fetcher. Unlike a Window, a worker may put a time-out on a synchronous request.
  base::run_with_stack(base::kEngineThreadStack, [&] {
    js::store_page_string(s.page_base + "/dir/worker.js");
    js::set_request_fetcher(shot::fetch_request_response);
    // The second request uses a limit far above the answer's time, and shows that the worker still
    // loads after a time-out.
    auto vm = js::init_worker_global(
        "const x = new XMLHttpRequest(); x.open('GET', 'slow', false); x.timeout = 40;"
        "try { x.send(); postMessage('sent ' + x.status) } catch (e) { postMessage(e.name + ' ' + x.readyState) }"
        "const y = new XMLHttpRequest(); y.open('GET', 'data.json', false); y.timeout = 5000; y.send();"
        "postMessage('then ' + y.status);");
    // A failed ASSERT leaves just this lambda, not the test. The size check after it then stops
    // the test before `posted` is indexed.
    ASSERT_TRUE(vm) << vm.error();
    // The messages are taken out before the realm that posted them is ended.
    posted = js::take_worker_outbox();
    js::end_worker_realm(std::move(*vm));
    js::set_request_fetcher(nullptr);
  });
  ASSERT_EQ(posted.size(), 2u);
  // Messages are held in serialised form, so a posted string has quotes around it.
  EXPECT_EQ(posted[0], "\"TimeoutError 4\"");
  EXPECT_EQ(posted[1], "\"then 200\"");
}

// HTML §10.2.5: a worker's uncaught error reaches the window's onerror once
// the Worker object's handlers have heard it, unless one cancels it; a
// script that never loaded stays the Worker object's alone.
TEST(PageWorkers, AnUncaughtWorkerErrorReachesTheWindowUnlessCancelled) {
  // The workers come from data: URLs, so no server is needed and the page's address just gives it
  // an origin. Worker b is created in a's error handler and c in b's, which fixes the order of the
  // lines. c's URL has no comma and therefore no script to load.
  const std::string lines = page_lines(
      "http://127.0.0.1:1/dir/page.html",
      "window.onerror = function (m, f, l, c, e) { console.log(['window', m, f.slice(0, 5), l, c, e].join(' ')); };"
      "const throwing = 'data:,onmessage = function (e) { throw new Error(e.data); }';"
      "const a = new Worker(throwing);"
      "a.onerror = function (e) {"
      "  console.log('a ' + e.message);"
      "  const b = new Worker(throwing);"
      "  b.onerror = function (e) {"
      "    console.log('b ' + e.message); e.preventDefault();"
      "    const c = new Worker('data:text/javascript');"
      "    c.onerror = function (e) { console.log('c ' + e.message); };"
      "  };"
      "  b.postMessage('cancelled');"
      "};"
      "a.postMessage('heard');");
  // a's error is heard twice, first by its own handler and then by the window, whose last argument
  // is null and joins as nothing after the final space. b cancels its event and c never loaded, so
  // neither adds a window line.
  EXPECT_EQ(lines,
            "a Uncaught Error: heard|window Uncaught Error: heard data: 0 0 |b Uncaught Error: cancelled|"
            "c Uncaught Error: Worker failed to load data:text/javascript: malformed data url");
}

TEST(PageFetch, TheCredentialsModeDecidesWhichCookiesGoAndStay) {
  TwoOrigins s;
  // The steps share one cookie jar, so each result depends on those before it and their order
  // matters. "after omit none" shows that the first Set-Cookie was not kept. "include own=1" shows
  // the same for the other origin's first cookie, and other=2 appears once it has been set with
  // include.
  const std::string lines = page_lines(
      s.page_base + "/dir/page.html",
      s.prelude() +
          "const text = r => r.text(); const log = what => t => console.log(what + ' ' + t);"
          "const fail = what => e => console.log(what + ' ' + e.message);"
          "fetch('set-cookie', {credentials: 'omit'}).then(() => fetch('cookies')).then(text).then(log('after omit'))"
          "  .then(() => fetch('set-cookie')).then(() => fetch('cookies')).then(text).then(log('same-origin'))"
          "  .then(() => fetch('cookies', {credentials: 'omit'})).then(text).then(log('omit'))"
          // Another origin: same-origin neither sends nor keeps, include does both.
          "  .then(() => fetch(OTHER + '/set-cookie')).then(() => fetch(OTHER + '/cookies', {credentials: 'include'}))"
          "  .then(text).then(log('include'))"
          "  .then(() => fetch(OTHER + '/set-cookie', {credentials: 'include'}))"
          "  .then(() => fetch(OTHER + '/cookies', {credentials: 'include'})).then(text).then(log('include kept'))"
          "  .then(() => fetch(OTHER + '/cookies')).then(text).then(log('cross same-origin'))"
          // A credentialed read needs the origin itself and Allow-Credentials.
          "  .then(() => fetch(OTHER + '/cookies-star', {credentials: 'include'})).then(text, fail('star'))"
          "  .then(() => fetch(OTHER + '/cookies-no-allow', {credentials: 'include'})).then(text, fail('no allow'))"
          "  .then(() => fetch(OTHER + '/cookies-star')).then(text).then(log('star plain'))"
          "  .then(() => new Promise(done => {"
          "    const x = new XMLHttpRequest(); x.open('GET', OTHER + '/cookies'); x.withCredentials = true;"
          "    x.onload = () => { console.log('xhr with ' + x.responseText); done(); }; x.send(); }))"
          "  .then(() => new Promise(done => {"
          "    const x = new XMLHttpRequest(); x.open('GET', OTHER + '/cookies-star'); x.withCredentials = true;"
          "    x.onerror = () => { console.log('xhr star ' + x.status); done(); }; x.send(); }))"
          "  .then(() => { const x = new XMLHttpRequest(); x.open('GET', OTHER + '/cookies', false); x.send();"
          "    console.log('xhr sync without ' + x.responseText);"
          "    const y = new XMLHttpRequest(); y.open('GET', 'cookies', false); y.send(); console.log('xhr sync own ' + y.responseText); });");
  // Cookies are not kept apart by port: 127.0.0.1's cookies go to both servers.
  EXPECT_EQ(lines,
            "after omit none|same-origin own=1|omit none|include own=1|include kept own=1; other=2|"
            "cross same-origin none|star fetch failed: cors|no allow fetch failed: cors|star plain none|"
            "xhr with own=1; other=2|xhr star 0|xhr sync without none|xhr sync own own=1; other=2");
}

}  // namespace page_fetch_test
