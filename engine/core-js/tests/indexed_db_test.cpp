// IndexedDB over the thread's database map: open with its upgrade-then-
// success delivery, the store natives, generated keys that never replace a
// record, first-queued-first-delivered requests, and the saved "idb" text
// read back at the next page start (and skipped where it is malformed).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "js/event_loop.h"
#include "js/indexed_db.h"
#include "js/document_state.h"
#include "js/page_location.h"
#include "js/web_storage.h"
#include "logging_realm.h"
#include "script_outcome.h"

namespace indexed_db_test {

using js_test::Realm;

struct MemoryHost final : js::StorageHost {
  std::map<std::pair<std::string, std::string>, std::string> stored;
  std::optional<std::string> get(std::string_view origin, std::string_view kind) override {
    auto it = stored.find({std::string(origin), std::string(kind)});
    if (it == stored.end()) return std::nullopt;
    return it->second;
  }
  void put(std::string_view origin, std::string_view kind, std::string_view text) override {
    stored[{std::string(origin), std::string(kind)}] = std::string(text);
  }
};

// One page start over the host: the storage origin fixed from the URL, the
// request queue emptied and the databases read back.
void start_page(const std::string& url) {
  js::set_document_url(url);
  js::reset_host_queues();
  js::start_page_storage();
  js::idb_restore_databases();
}

struct HostedPages {
  MemoryHost host;
  std::string saved = js::document_url();
  HostedPages() { js::set_storage_host(&host); }
  ~HostedPages() {
    js::set_storage_host(nullptr);
    start_page(saved);
  }
  std::string idb_text() { return host.stored[{"https://a.example", "idb"}]; }
};

// Runs the script, then the host-event pass, and gives what was logged.
std::string run(Realm& r, const std::string& source) {
  r.log.clear();
  std::string result = r.eval(source);
  r.with_log([&] { js::run_host_events_and_jobs(r.vm); });
  std::string joined;
  for (const std::string& line : r.log) joined += (joined.empty() ? "" : "|") + line;
  return result.starts_with("threw") ? result : joined;
}

TEST(IndexedDb, OpenDeliversUpgradeThenSuccessAndKeepsTheFirstVersion) {
  js_test::on_engine_stack([] {
    HostedPages pages;
    start_page("https://a.example/p");
    Realm r;
    EXPECT_EQ(run(r, "const q = indexedDB.open('db', 3);"
                     "q.onupgradeneeded = function (e) { log('upgrade', this === q, e.type, e.oldVersion, e.newVersion);"
                     "  q.result.createObjectStore('s'); };"
                     "q.onsuccess = function (e) { log('success', this === q, e.target === q); };"
                     "const q2 = indexedDB.open('db', 5); q2.onsuccess = () => log('second', q2.result.version);"
                     "const q3 = indexedDB.open(); q3.onsuccess = () => log('none', q3.result.name, q3.result.version);"),
              "upgrade true upgradeneeded 0 3|success true true|second 5|none undefined 1");
    // The stored version stays the first one asked for.
    EXPECT_NE(pages.idb_text().find("\"db\":{\"version\":3,\"stores\":{\"s\":[]}}"), std::string::npos)
        << pages.idb_text();
    EXPECT_EQ(r.eval("Object.keys(indexedDB.open('db').result).join()"),
              "name,version,createObjectStore,transaction,objectStoreNames,close,deleteObjectStore");
  });
}

TEST(IndexedDb, StoreNativesAndFirstQueuedFirstDelivered) {
  js_test::on_engine_stack([] {
    HostedPages pages;
    start_page("https://a.example/p");
    Realm r;
    r.eval("globalThis.s = indexedDB.open('db').result.transaction(['s'], 'readwrite').objectStore('s');"
           "globalThis.obj = { id: 7, v: 'seven' };");
    const std::vector<js_test::ScriptCase> cases = {
        {"[s.name, Object.keys(s).join()]", "s,name,put,add,get,delete,getAll,clear,createIndex"},
        {"s.put(obj).result + ' ' + s.put('x', 1).result + ' ' + s.add('y', 1).result", "7 1 1"},
        {"s.get(7).result === obj && s.get('1').result", "y"},
        {"obj.v = 'changed'; s.get('7').result.v", "changed"},
        {"s.getAll().result.length + ' ' + s.get('none').result", "2 undefined"},
        {"s.delete(7); s.getAll().result.join()", "y"},
        {"s.clear(); s.getAll().result.length + ' ' + s.put('z', 'k').result + ' ' + s.getAll().result", "0 k z"},
        {"const other = indexedDB.open('never').result.transaction('t').objectStore('t');"
         "other.get('a').result + ' ' + other.getAll().result.length + ' ' + s.createIndex('i')",
         "undefined 0 undefined"},
    };
    for (const auto& c : cases) EXPECT_EQ(r.eval(c.source), c.want) << c.source;
    // Requests run in the order they were made, each after the one before.
    EXPECT_EQ(run(r, "s.put('a', 'k1').onsuccess = e => log('put ' + e.target.result);"
                     "s.put('b', 'k2').onsuccess = () => log('put 2');"
                     "s.get('k1').onsuccess = function () { log('get ' + this.result); };"
                     "indexedDB.deleteDatabase('missing').onsuccess = () => log('deleted');"),
              "put k1|put 2|get a|deleted");
  });
}

TEST(IndexedDb, KeylessPutsNeverReplaceAStoredRecord) {
  js_test::on_engine_stack([] {
    HostedPages pages;
    start_page("https://a.example/p");
    Realm r;
    r.eval("globalThis.s = indexedDB.open('db').result.createObjectStore('s')");
    EXPECT_EQ(r.eval("[s.put({a: 1}).result, s.put({a: 2}).result].join()"), "1,2");
    EXPECT_EQ(r.eval("s.delete('1'); s.put({a: 3}).result + ' ' + s.getAll().result.map(v => v.a).join()"), "3 2,3");
    // A key a script chose is skipped by the counter.
    EXPECT_EQ(r.eval("s.put('mine', '4'); s.put({a: 5}).result"), "5");
    // After a page start the counter begins again but passes the keys in use.
    start_page("https://a.example/q");
    Realm later;
    EXPECT_EQ(later.eval("const t = indexedDB.open('db').result.transaction('s').objectStore('s');"
                         "t.put({a: 6}).result + ' ' + t.getAll().result.map(v => v.a === undefined ? v : v.a).join()"),
              "1 2,3,mine,5,6");
  });
}

TEST(IndexedDb, TheSavedTextComesBackAtTheNextPageStart) {
  js_test::on_engine_stack([] {
    HostedPages pages;
    start_page("https://a.example/p");
    Realm r;
    r.eval("const db = indexedDB.open('db', 2).result; const s = db.createObjectStore('s');"
           "s.put({n: [1, 'two'], f() {}}, 'k'); s.put(undefined, 'gone'); s.put('t', '__proto__');"
           "indexedDB.open('other').result.createObjectStore('x'); indexedDB.deleteDatabase('other');");
    EXPECT_EQ(pages.idb_text(),
              R"({"db":{"version":2,"stores":{"s":[["k","{\"n\":[1,\"two\"]}"],["__proto__","\"t\""]]}}})");
    // A later URL change does not move where the databases are saved.
    js::set_document_url("https://b.example/");
    r.eval("indexedDB.open('db').result.transaction('s').objectStore('s').put(1, 'late')");
    EXPECT_FALSE(pages.host.stored.contains({"https://b.example", "idb"}));
    start_page("https://a.example/p");
    Realm later;
    EXPECT_EQ(later.eval("const t = indexedDB.open('db').result.transaction('s').objectStore('s');"
                         "JSON.stringify(t.getAll().result) + ' ' + typeof t.get('k').result.f + ' ' + t.get('__proto__').result"),
              "[{\"n\":[1,\"two\"]},\"t\",1] undefined t");
    // Pending requests of the last page are dropped undelivered.
    later.eval("t.get('k').onsuccess = () => log('stale')");
    start_page("https://a.example/p");
    EXPECT_EQ(run(later, ""), "");
  });
}

// Requests are event targets: listeners of "upgradeneeded" and "success"
// hear them beside the handlers, readyState turns "done", and a listener
// removed before the delivery stays silent.
TEST(IndexedDb, RequestsAreEventTargets) {
  js_test::on_engine_stack([] {
    HostedPages pages;
    start_page("https://a.example/p");
    Realm r;
    EXPECT_EQ(run(r, "const q = indexedDB.open('events', 2); log(q.readyState + ' ' + q.error);"
                     "q.addEventListener('upgradeneeded', e => log('listener ' + e.type + ' ' + e.oldVersion + ' '"
                     "  + e.newVersion + ' ' + (e.target === q) + ' ' + q.readyState));"
                     "q.addEventListener('success', e => log('listener ' + e.type));"
                     "const quiet = () => log('removed'); q.addEventListener('success', quiet);"
                     "q.removeEventListener('success', quiet);"
                     "const g = q.result.createObjectStore('s').get('none');"
                     "g.addEventListener('success', function (e) { log('get ' + (this === g) + ' ' + e.target.result); });"),
              "pending null|listener upgradeneeded 0 2 true done|listener success|get true undefined");
    // A second open of the same database reports the version it found.
    EXPECT_EQ(run(r, "const again = indexedDB.open('events', 3);"
                     "again.onupgradeneeded = e => log('again ' + e.oldVersion + ' ' + e.newVersion);"),
              "again 2 3");
  });
}

// Keys and names that begin with "__" are the page's own and are saved.
TEST(IndexedDb, DoubleUnderscoreNamesAndFieldsSurviveAReload) {
  js_test::on_engine_stack([] {
    HostedPages pages;
    start_page("https://a.example/p");
    Realm r;
    r.eval("indexedDB.open('__db').result.createObjectStore('__s').put({__v: 3, w: {__x: 'y'}}, '__k');");
    start_page("https://a.example/p");
    Realm later;
    EXPECT_EQ(later.eval("JSON.stringify(indexedDB.open('__db').result.transaction('__s').objectStore('__s')"
                         ".get('__k').result)"),
              R"({"__v":3,"w":{"__x":"y"}})");
  });
}

TEST(IndexedDb, MalformedSavedTextsAreSkipped) {
  js_test::on_engine_stack([] {
    struct Case {
      const char* saved;
      const char* want;  // the text saved again after the restore
    };
    const std::vector<Case> cases = {
        {"not json", "{}"},
        {"[1,2]", "{}"},
        {R"({"d":5})", R"({"d":{"version":1,"stores":{}}})"},
        {R"({"d":{"version":"2","stores":[]}})", R"({"d":{"version":1,"stores":{}}})"},
        {R"({"d":{"version":4,"stores":{"s":{"k":"v"},"t":[1,["k"],[2,"1"],["a","{bad"],["b","7"],["b","8"]]}}})",
         R"({"d":{"version":4,"stores":{"s":[],"t":[["b","8"]]}}})"},
    };
    for (const Case& c : cases) {
      js::idb_restore_from_text(c.saved);
      EXPECT_EQ(js::idb_saved_text(), c.want) << c.saved;
    }
  });
}

}  // namespace indexed_db_test
