#include "cdp_ws/cdp_dispatch.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

using cdp_ws::CdpCallbacks;
using cdp_ws::CdpConnState;
using cdp_ws::CdpOutbox;

constexpr std::string_view kAttached =
    R"({"method":"Target.attachedToTarget","params":{"sessionId":"ombrix-session-1","targetInfo":{"targetId":"ombrix","type":"page","title":"Ombrix engine","url":"ombrix://engine","attached":true,"canAccessOpener":false,"browserContextId":"default"},"waitingForDebugger":false}})";
constexpr std::string_view kCreated =
    R"({"method":"Target.targetCreated","params":{"targetInfo":{"targetId":"ombrix","type":"page","title":"Ombrix engine","url":"ombrix://engine","attached":true,"canAccessOpener":false,"browserContextId":"default"}}})";
constexpr std::string_view kSuffix = R"(,"sessionId":"ombrix-session-1")";

std::string default_context(int id, std::string_view suffix = "") {
  return R"({"method":"Runtime.executionContextCreated","params":{"context":{"id":)" + std::to_string(id) +
         R"(,"origin":"ombrix://engine","name":"","auxData":{"frameId":"ombrix-frame","isDefault":true}}})" +
         std::string(suffix) + "}";
}
std::string isolated_context(int id, std::string_view name_json, std::string_view suffix = "") {
  return R"({"method":"Runtime.executionContextCreated","params":{"context":{"id":)" + std::to_string(id) +
         R"(,"origin":"ombrix://engine","name":)" + std::string(name_json) +
         R"(,"auxData":{"frameId":"ombrix-frame","isDefault":false,"type":"isolated"}}})" + std::string(suffix) + "}";
}
// The ten navigation events, each with the session suffix.
std::vector<std::string> navigation_events(std::string_view url_json, std::string_view loader, int context) {
  const std::string L(loader), U(url_json), S(kSuffix);
  return {
      R"({"method":"Page.frameStartedLoading","params":{"frameId":"ombrix-frame"})" + S + "}",
      R"({"method":"Page.lifecycleEvent","params":{"frameId":"ombrix-frame","loaderId":")" + L +
          R"(","name":"init","timestamp":1.0})" + S + "}",
      R"({"method":"Runtime.executionContextsCleared","params":{})" + S + "}",
      R"({"method":"Runtime.executionContextCreated","params":{"context":{"id":)" + std::to_string(context) +
          R"(,"origin":)" + U + R"(,"name":"","auxData":{"frameId":"ombrix-frame","isDefault":true}}})" + S + "}",
      R"({"method":"Page.frameNavigated","params":{"frame":{"id":"ombrix-frame","loaderId":")" + L + R"(","url":)" + U +
          R"(,"domainAndRegistry":"","securityOrigin":)" + U +
          R"(,"mimeType":"text/html","secureContextType":"Secure","crossOriginIsolatedContextType":"NotIsolated","gatedAPIFeatures":[]},"type":"Navigation"})" +
          S + "}",
      R"({"method":"Page.domContentEventFired","params":{"timestamp":1.0})" + S + "}",
      R"({"method":"Page.loadEventFired","params":{"timestamp":1.0})" + S + "}",
      R"({"method":"Page.lifecycleEvent","params":{"frameId":"ombrix-frame","loaderId":")" + L +
          R"(","name":"DOMContentLoaded","timestamp":1.0})" + S + "}",
      R"({"method":"Page.lifecycleEvent","params":{"frameId":"ombrix-frame","loaderId":")" + L +
          R"(","name":"load","timestamp":1.0})" + S + "}",
      R"({"method":"Page.frameStoppedLoading","params":{"frameId":"ombrix-frame"})" + S + "}",
  };
}

// A session over in-memory callbacks that records what reaches them.
struct Session {
  std::vector<std::pair<std::string, std::string>> forwarded;
  std::vector<std::string> navigated;
  std::string engine_answer = R"({"result":{"value":1}})";
  std::string network_log = R"({"requests":[]})";
  std::optional<std::string> navigation_error;
  bool throw_in_callbacks = false;
  CdpConnState state;
  CdpOutbox outbox;
  CdpCallbacks callbacks;

  Session() {
    callbacks.forward = [this](std::string_view method, std::string_view params) {
      if (throw_in_callbacks) throw std::runtime_error("task failed");
      if (method == "Ombrix.networkLog") return network_log;
      forwarded.emplace_back(method, params);
      return engine_answer;
    };
    callbacks.navigate = [this](std::string_view url) -> base::Result<std::monostate> {
      if (throw_in_callbacks) throw std::runtime_error("task failed");
      navigated.emplace_back(url);
      if (navigation_error) return base::fail(*navigation_error);
      return std::monostate{};
    };
  }

  // Everything one message sends, in order: the queued texts, then its reply.
  std::vector<std::string> send(std::string_view text) {
    std::string reply = cdp_ws::cdp_dispatch(text, callbacks, state, outbox);
    std::vector<std::string> out;
    while (std::optional<std::string> queued = outbox.pop()) out.push_back(std::move(*queued));
    if (!reply.empty()) out.push_back(std::move(reply));
    return out;
  }
};

using Texts = std::vector<std::string>;

TEST(CdpDispatch, RepliesOfOneMessage) {
  struct Case {
    const char* request;
    Texts outgoing;
  };
  const Case cases[] = {
      {"hello", {R"({"id":0,"error":{"code":-32700,"message":"parse error"}})"}},
      {R"({"id":5})", {R"({"id":5,"error":{"code":-32600,"message":"missing method"}})"}},
      {R"({"id":5,"method":"","sessionId":"S"})", {R"({"id":5,"error":{"code":-32600,"message":"missing method"}})"}},
      {R"({"id":5,"method":7,"sessionId":"S"})", {R"({"id":5,"error":{"code":-32600,"message":"missing method"}})"}},
      {R"([1,2])", {R"({"id":0,"error":{"code":-32600,"message":"missing method"}})"}},
      {R"(42)", {R"({"id":0,"error":{"code":-32600,"message":"missing method"}})"}},
      {R"({"id":-3,"method":"Page.enable"})", {R"({"id":-3,"result":{}})"}},
      {R"({"id":1.5,"method":"Page.enable"})", {R"({"id":0,"result":{}})"}},
      {R"({"id":"7","method":"Page.enable"})", {R"({"id":0,"result":{}})"}},
      {R"({"id":9223372036854775807,"method":"Page.enable"})", {R"({"id":9223372036854775807,"result":{}})"}},
      {R"({"id":9223372036854775808,"method":"Page.enable"})", {R"({"id":0,"result":{}})"}},
      {R"({"id":2,"method":"Page.enable","sessionId":"ombrix-session-1"})",
       {R"({"id":2,"result":{},"sessionId":"ombrix-session-1"})"}},
      {R"({"id":2,"method":"Log.enable","sessionId":"a\"b\n"})", {R"({"id":2,"result":{},"sessionId":"a\"b\n"})"}},
      {R"({"id":1,"method":"Page.setBypassCSP","params":{"enabled":true}})", {R"({"id":1,"result":{}})"}},
      {R"({"id":1,"method":"Network.setCacheDisabled"})", {R"({"id":1,"result":{}})"}},
      {R"({"id":1,"method":"Audits.enable"})", {R"({"id":1,"result":{}})"}},
      {R"({"id":1,"method":"Fetch.enable"})", {R"({"id":1,"result":{}})"}},
      {R"({"id":1,"method":"Page.bringToFront"})", {R"({"id":1,"result":{}})"}},
      {R"({"id":1,"method":"Target.activateTarget"})", {R"({"id":1,"result":{}})"}},
      {R"({"id":1,"method":"Page.addScriptToEvaluateOnNewDocument","params":{"source":"x"}})",
       {R"({"id":1,"result":{"identifier":"ombrix-1"}})"}},
      {R"({"id":1,"method":"Page.getFrameTree"})",
       {R"({"id":1,"result":{"frameTree":{"frame":{"id":"ombrix-frame","loaderId":"ombrix-loader","url":"about:blank","domainAndRegistry":"","securityOrigin":"","mimeType":"text/html","secureContextType":"Secure","crossOriginIsolatedContextType":"NotIsolated","gatedAPIFeatures":[]},"childFrames":[]}}})"}},
      {R"({"id":1,"method":"Browser.getVersion"})",
       {R"({"id":1,"result":{"protocolVersion":"1.3","product":"Ombrix/0.1","revision":"ombrix","userAgent":"Ombrix/0.1","jsVersion":"ombrix-vm"}})"}},
      {R"({"id":1,"method":"Target.getTargets"})",
       {R"({"id":1,"result":{"targetInfos":[{"targetId":"ombrix","type":"page","title":"Ombrix engine","url":"ombrix://engine","attached":false,"canAccessOpener":false,"browserContextId":"default"}]}})"}},
      {R"({"id":1,"method":"Target.getTargetInfo"})",
       {R"({"id":1,"result":{"targetInfo":{"targetId":"ombrix","type":"page","title":"Ombrix engine","url":"ombrix://engine","attached":true,"canAccessOpener":false,"browserContextId":"default"}}})"}},
      {R"({"id":1,"method":"Target.getBrowserContexts"})", {R"({"id":1,"result":{"browserContextIds":[]}})"}},
      {R"({"id":1,"method":"Target.setDiscoverTargets","params":{"discover":true}})",
       {std::string(kCreated), R"({"id":1,"result":{}})"}},
      {R"({"id":1,"method":"Debugger.getTimeline"})", {R"({"id":1,"result":{"timeline":[]}})"}},
      {R"({"id":1,"method":"Debugger.stepTo","params":{"index":0}})", {R"({"id":1,"result":{"landed":false}})"}},
      {R"({"id":1,"method":"Debugger.stepTo"})", {R"({"id":1,"result":{"landed":false}})"}},
      {R"({"id":1,"method":"Debugger.stepTo","params":{"index":-4}})", {R"({"id":1,"result":{"landed":false}})"}},
      {R"({"id":1,"method":"Debugger.stepBack"})", {R"({"id":1,"result":{"landed":false}})"}},
      {R"({"id":3,"method":"Runtime.evaluate","params":{"expression":"1"}})", {R"({"id":3,"result":{"result":{"value":1}}})"}},
  };
  for (const Case& c : cases) {
    Session s;
    EXPECT_EQ(s.send(c.request), c.outgoing) << c.request;
  }
}

TEST(CdpDispatch, BookkeepingNeverReachesTheEngine) {
  Session s;
  for (const char* m : {"Page.setBypassCSP", "Network.setCacheDisabled", "Audits.enable", "Fetch.enable", "Page.enable",
                        "Runtime.addBinding", "Target.getTargets", "Browser.getVersion", "Emulation.setFocusEmulationEnabled"})
    s.send(std::string(R"({"id":1,"method":")") + m + "\"}");
  EXPECT_TRUE(s.forwarded.empty());
  // The engine-answered emulation is forwarded, whatever the prefix table says.
  s.send(R"({"id":2,"method":"Emulation.setDeviceMetricsOverride","params":{"width":800,"height":600}})");
  ASSERT_EQ(s.forwarded.size(), 1u);
  EXPECT_EQ(s.forwarded[0], std::make_pair(std::string("Emulation.setDeviceMetricsOverride"),
                                           std::string(R"({"width":800,"height":600})")));
}

TEST(CdpDispatch, ForwardedAnswersAndTheirErrors) {
  Session s;
  s.engine_answer = R"({"error":{"code":-32601,"message":"x"}})";
  EXPECT_EQ(s.send(R"({"id":4,"method":"DOM.getDocument","sessionId":"ombrix-session-1"})"),
            Texts{R"({"id":4,"error":{"code":-32601,"message":"x"},"sessionId":"ombrix-session-1"})"});
  // Params are passed on as compact JSON, the session id is not.
  EXPECT_EQ(s.forwarded.back().second, "{}");
  s.send(R"({"id":4,"method":"DOM.querySelector","params":{ "nodeId" : 1, "selector" : "h1" }})");
  EXPECT_EQ(s.forwarded.back().second, R"({"nodeId":1,"selector":"h1"})");
  // Engine answers pass through byte for byte, also when they are not JSON.
  s.engine_answer = R"({"result": {"value" : 1}})";
  EXPECT_EQ(s.send(R"({"id":6,"method":"X.y"})"), Texts{R"({"id":6,"result":{"result": {"value" : 1}}})"});
  s.engine_answer = "not json";
  EXPECT_EQ(s.send(R"({"id":6,"method":"X.y"})"), Texts{R"({"id":6,"result":not json})"});
  s.engine_answer = R"({"error":{"code":-32000,"message":"engine gone"}})";
  EXPECT_EQ(s.send(R"({"id":7,"method":"X.y"})"), Texts{R"({"id":7,"error":{"code":-32000,"message":"engine gone"}})"});
  s.throw_in_callbacks = true;
  EXPECT_EQ(s.send(R"({"id":8,"method":"X.y"})"),
            Texts{R"({"id":8,"error":{"code":-32603,"message":"dispatch task failed"}})"});
  EXPECT_EQ(s.send(R"({"id":9,"method":"Page.navigate","params":{"url":"https://a.test/"},"sessionId":"ombrix-session-1"})"),
            Texts{R"({"id":9,"error":{"code":-32603,"message":"nav task failed"},"sessionId":"ombrix-session-1"})"});
}

TEST(CdpDispatch, ContextsAndIsolatedWorlds) {
  Session s;
  EXPECT_EQ(s.send(R"({"id":1,"method":"Runtime.enable"})"), (Texts{default_context(1), R"({"id":1,"result":{}})"}));
  EXPECT_EQ(s.send(R"({"id":2,"method":"Runtime.enable","sessionId":"ombrix-session-1"})"),
            (Texts{default_context(1, kSuffix), R"({"id":2,"result":{},"sessionId":"ombrix-session-1"})"}));
  EXPECT_EQ(s.send(R"({"id":3,"method":"Page.createIsolatedWorld","params":{"frameId":"ombrix-frame","worldName":"W"}})"),
            (Texts{isolated_context(2, "\"W\""), R"({"id":3,"result":{"executionContextId":2}})"}));
  cdp_ws::navigation_counter().store(0);
  Texts nav = s.send(R"({"id":4,"method":"Page.navigate","params":{"url":"https://a.test/"}})");
  Texts want{R"({"id":4,"result":{"frameId":"ombrix-frame","loaderId":"ombrix-loader-1"}})"};
  for (std::string& e : navigation_events("\"https://a.test/\"", "ombrix-loader-1", 3)) want.push_back(std::move(e));
  want.push_back(isolated_context(4, "\"W\"", kSuffix));
  EXPECT_EQ(nav, want);
  EXPECT_EQ(s.navigated, Texts{"https://a.test/"});
  // The default context follows the navigation.
  EXPECT_EQ(s.send(R"({"id":5,"method":"Runtime.enable"})"), (Texts{default_context(3), R"({"id":5,"result":{}})"}));
}

TEST(CdpDispatch, AttachingOnce) {
  Session s;
  EXPECT_EQ(s.send(R"({"id":1,"method":"Target.attachToTarget","params":{"targetId":"ombrix","flatten":true}})"),
            (Texts{std::string(kAttached), R"({"id":1,"result":{"sessionId":"ombrix-session-1"}})"}));
  EXPECT_EQ(s.send(R"({"id":2,"method":"Target.attachToTarget"})"),
            Texts{R"({"id":2,"result":{"sessionId":"ombrix-session-1"}})"});

  Session t;
  EXPECT_EQ(t.send(R"({"id":1,"method":"Target.setAutoAttach","sessionId":"ombrix-session-1"})"),
            Texts{R"({"id":1,"result":{},"sessionId":"ombrix-session-1"})"});
  EXPECT_EQ(t.send(R"({"id":2,"method":"Target.attachToTarget"})"),
            (Texts{std::string(kAttached), R"({"id":2,"result":{"sessionId":"ombrix-session-1"}})"}));
  Session u;
  EXPECT_EQ(u.send(R"({"id":1,"method":"Target.setAutoAttach","params":{"autoAttach":true,"flatten":true}})"),
            (Texts{std::string(kAttached), R"({"id":1,"result":{}})"}));
}

TEST(CdpDispatch, NavigationsAndTheirCounter) {
  cdp_ws::navigation_counter().store(0);
  Session a, b;
  Texts first = a.send(R"({"id":1,"method":"Page.navigate","params":{"url":"data:text/html,x"}})");
  ASSERT_EQ(first.size(), 11u);
  EXPECT_EQ(first[0], R"({"id":1,"result":{"frameId":"ombrix-frame","loaderId":"ombrix-loader-1"}})");
  Texts second = b.send(R"({"id":1,"method":"Page.navigate"})");
  Texts want{R"({"id":1,"result":{"frameId":"ombrix-frame","loaderId":"ombrix-loader-2"}})"};
  for (std::string& e : navigation_events("\"\"", "ombrix-loader-2", 1)) want.push_back(std::move(e));
  EXPECT_EQ(second, want);
  EXPECT_EQ(b.navigated, Texts{""});

  // Refused: the engine's text, nothing queued, the counter unchanged.
  b.navigation_error = "connection refused";
  EXPECT_EQ(b.send(R"({"id":2,"method":"Page.navigate","params":{"url":"http://127.0.0.1:1/"}})"),
            Texts{R"({"id":2,"error":{"code":-32000,"message":"connection refused"}})"});
  EXPECT_EQ(cdp_ws::navigation_counter().load(), 2u);

  // Target.createTarget without a URL announces about:blank.
  Session c;
  Texts created = c.send(R"({"id":3,"method":"Target.createTarget"})");
  Texts expect{std::string(kAttached), R"({"id":3,"result":{"targetId":"ombrix"}})"};
  for (std::string& e : navigation_events("\"about:blank\"", "ombrix-loader-3", 1)) expect.push_back(std::move(e));
  EXPECT_EQ(created, expect);
}

TEST(CdpDispatch, NetworkEventsOfANavigation) {
  cdp_ws::navigation_counter().store(0);
  Session s;
  s.network_log =
      R"({"requests":[{"method":"GET","url":"http://a.test/p.html","status":200,"bytes":10,"mimeType":"text/html; charset=utf-8","cached":false},)"
      R"({"method":"GET","url":"http://a.test/s.css","status":200,"bytes":5,"mimeType":"text/css","cached":true},)"
      R"({"method":"GET","url":"http://a.test/i.png","status":0,"bytes":0,"mimeType":"","cached":false,"error":"refused"}]})";
  // Without Network.enable, no network events.
  EXPECT_EQ(s.send(R"({"id":1,"method":"Page.navigate","params":{"url":"http://a.test/p.html"}})").size(), 11u);
  s.send(R"({"id":2,"method":"Network.enable"})");
  Texts out = s.send(R"({"id":3,"method":"Page.navigate","params":{"url":"http://a.test/p.html"}})");
  std::vector<std::string> methods;
  for (const std::string& t : out) {
    const size_t at = t.find("\"method\":\"");
    methods.push_back(at == std::string::npos ? "reply" : t.substr(at + 10, t.find('"', at + 10) - at - 10));
  }
  EXPECT_EQ(methods, (Texts{"reply", "Page.frameStartedLoading", "Network.requestWillBeSent", "Network.responseReceived",
                            "Network.loadingFinished", "Page.lifecycleEvent", "Runtime.executionContextsCleared",
                            "Runtime.executionContextCreated", "Page.frameNavigated", "Network.requestWillBeSent",
                            "Network.responseReceived", "Network.loadingFinished", "Network.requestWillBeSent",
                            "Network.loadingFailed", "Page.domContentEventFired", "Page.loadEventFired",
                            "Page.lifecycleEvent", "Page.lifecycleEvent", "Page.frameStoppedLoading"}));
  EXPECT_EQ(out[2],
            R"({"method":"Network.requestWillBeSent","params":{"requestId":"ombrix-loader-2","loaderId":"ombrix-loader-2","documentURL":"http://a.test/p.html","request":{"url":"http://a.test/p.html","method":"GET","headers":{},"initialPriority":"High","referrerPolicy":"strict-origin-when-cross-origin"},"timestamp":1.0,"wallTime":1.0,"initiator":{"type":"other"},"redirectHasExtraInfo":false,"type":"Document","frameId":"ombrix-frame","hasUserGesture":false},"sessionId":"ombrix-session-1"})");
  EXPECT_NE(out[3].find(R"("status":200,"statusText":"","headers":{},"mimeType":"text/html")"), std::string::npos);
  EXPECT_NE(out[9].find(R"("type":"Stylesheet")"), std::string::npos);
  EXPECT_NE(out[10].find(R"("fromDiskCache":true)"), std::string::npos);
  EXPECT_NE(out[12].find(R"("type":"Other")"), std::string::npos);  // nothing came back to tell its type
  EXPECT_NE(out[13].find(R"("errorText":"refused")"), std::string::npos);
}

TEST(CdpDispatch, NestingAndSizeBounds) {
  Session s;
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  EXPECT_EQ(s.send(R"({"id":1,"method":"X.y","params":)" + deep + "}"),
            Texts{R"({"id":0,"error":{"code":-32700,"message":"parse error"}})"});
  const std::string ok = std::string(100, '[') + std::string(100, ']');
  EXPECT_EQ(s.send(R"({"id":1,"method":"X.y","params":)" + ok + "}").size(), 1u);
  EXPECT_EQ(s.forwarded.back().second, ok);
}

}  // namespace
