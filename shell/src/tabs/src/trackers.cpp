/*
 * Decides whether an address belongs to a tracker by comparing it with a fixed list. A slash tells
 * the two kinds of pattern apart: a plain host matches itself and its subdomains, while a host
 * with a path is searched for in the whole address after the scheme. Patterns must be lower case,
 * as only the address is lowered before the comparison.
 */
#include "tabs/trackers.h"

#include <string>

namespace tabs {

// Advertising networks and exchanges, analytics and tag managers, session
// recording, social tracking pixels, mobile attribution, push services and
// error monitoring; the last ten are collection endpoints of large sites whose
// other paths stay reachable.
const std::array<std::string_view, kTrackerCount> TRACKERS = {
    "doubleclick.net", "googlesyndication.com", "googleadservices.com", "google-analytics.com",
    "googletagmanager.com", "googletagservices.com", "adservice.google.com", "scorecardresearch.com",
    "quantserve.com", "adnxs.com", "rubiconproject.com", "pubmatic.com", "openx.net", "criteo.com", "criteo.net",
    "taboola.com", "outbrain.com", "adsrvr.org", "casalemedia.com", "advertising.com", "moatads.com",
    "amazon-adsystem.com", "adform.net", "smartadserver.com", "bidswitch.net", "mathtag.com", "contextweb.com",
    "yieldmo.com", "sharethrough.com", "teads.tv", "33across.com", "indexww.com", "lijit.com", "media.net",
    "zedo.com", "revcontent.com", "mgid.com", "adroll.com", "demdex.net", "omtrdc.net", "everesttech.net",
    "krxd.net", "bluekai.com", "exelator.com", "agkn.com", "rlcdn.com", "tapad.com", "crwdcntrl.net",
    "hotjar.com", "mouseflow.com", "fullstory.com", "crazyegg.com", "luckyorange.com", "clarity.ms",
    "inspectlet.com", "smartlook.com", "mixpanel.com", "api.segment.io", "cdn.segment.com", "api.amplitude.com",
    "heapanalytics.com", "chartbeat.com", "nr-data.net", "parse.ly", "statcounter.com", "histats.com",
    "hs-analytics.net", "connect.facebook.net", "ads-twitter.com", "analytics.twitter.com", "ads.linkedin.com",
    "snap.licdn.com", "analytics.tiktok.com", "ct.pinterest.com", "sc-static.net", "tr.snapchat.com",
    "appsflyer.com", "adjust.com", "api2.branch.io", "kochava.com", "onesignal.com", "pushcrew.com",
    "pushwoosh.com", "ingest.sentry.io", "sessions.bugsnag.com", "browser-intake-datadoghq.com", "trackjs.com",
    "mc.yandex.ru", "hm.baidu.com", "cnzz.com", "addthis.com", "serving-sys.com", "2mdn.net",
    "adsafeprotected.com",
    // host and path
    "facebook.com/tr", "google.com/pagead", "google.com/ads/ga-audiences", "linkedin.com/px",
    "twitter.com/i/adsct", "youtube.com/api/stats/ads", "bat.bing.com/action", "quora.com/_/ad", "vk.com/rtrg",
    "redditstatic.com/ads",
};

bool is_tracker_url(std::string_view url) {
  std::string lower(url);
  // Lowers ASCII letters only, so the result does not depend on the locale and other bytes stay as
  // they are.
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  std::string_view rest = lower;
  // An address without a scheme is taken whole, so a bare doubleclick.net still matches.
  if (size_t scheme_end = rest.find("://"); scheme_end != std::string_view::npos) rest.remove_prefix(scheme_end + 3);
  const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
  for (std::string_view pattern : TRACKERS) {
    // For plain hosts, stats.g.doubleclick.net matches doubleclick.net because a dot stands before
    // the suffix; notdoubleclick.net has a t there and does not. The size test comes first, so
    // that the index of that character cannot wrap below zero.
    if (pattern.find('/') != std::string_view::npos) {
      if (rest.find(pattern) != std::string_view::npos) return true;
    } else if (host == pattern ||
               (host.size() > pattern.size() && host.ends_with(pattern) && host[host.size() - pattern.size() - 1] == '.')) {
      return true;
    }
  }
  return false;
}

}  // namespace tabs
