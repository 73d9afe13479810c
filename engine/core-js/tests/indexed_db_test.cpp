// IndexedDB: connections with their versions and upgrades, transactions
// that commit when their requests are done and roll back on abort, the
// errors the methods throw, typed keys and ranges, key generators,
// indexes and cursors, request events through the transaction and the
// database, and the saved "idb" text read back at the next page start (and
// skipped where it is malformed).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "js/document_state.h"
#include "js/event_loop.h"
#include "js/indexed_db.h"
#include "js/page_location.h"
#include "js/web_storage.h"
#include "logging_realm.h"
#include "script_outcome.h"

namespace indexed_db_test {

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

// A page's realm: the globals, then the IndexedDB object model.
struct Page : js_test::Realm {
  Page() { EXPECT_EQ((js::run_indexed_db_prelude(vm).thrown), false); }
  // Runs the script, then the event loop until nothing is queued, and
  // gives what was logged, joined by "|".
  std::string run(const std::string& source) {
    log.clear();
    std::string result = eval(source);
    settle();
    std::string joined;
    for (const std::string& line : log) joined += (joined.empty() ? "" : "|") + line;
    return result.starts_with("threw") ? result : joined;
  }
};

// Opens `name` at version 1 with the stores the upgrade script makes (it
// sees `db`), keeping the connection as the global `db`.
std::string open_with(const std::string& name, const std::string& upgrade) {
  return "var q = indexedDB.open('" + name + "', 1); q.onupgradeneeded = () => { const db = q.result; " + upgrade +
         " }; q.onsuccess = () => { globalThis.db = q.result; };";
}

TEST(IndexedDb, OpenUpgradesOnlyToAHigherVersion) {
  js_test::on_engine_stack([] {
    HostedPages pages;
    start_page("https://a.example/p");
    Page r;
    EXPECT_EQ(r.run("const q = indexedDB.open('db', 3); log(q.readyState);"
                    "q.onupgradeneeded = function (e) {"
                    "  log('upgrade', this === q, e.type, e.oldVersion, e.newVersion, q.transaction.mode, q.readyState);"
                    "  q.result.createObjectStore('s'); };"
                    "q.onsuccess = function (e) { log('success', this === q, e.target === q, q.result.version,"
                    "  String(q.result), q.transaction, q.result.objectStoreNames.contains('s')); globalThis.first = q.result; };"),
              "pending|upgrade true upgradeneeded 0 3 versionchange done|success true true 3 [object IDBDatabase] null true");
    // A lower version is a VersionError; no version opens the current one.
    EXPECT_EQ(r.run("const low = indexedDB.open('db', 2); low.onupgradeneeded = () => log('no');"
                    "low.onerror = e => log(e.type, low.error.name, low.result);"
                    "const same = indexedDB.open('db'); same.onupgradeneeded = () => log('no');"
                    "same.onsuccess = () => { log('same', same.result.version); same.result.close(); };"),
              "error VersionError undefined|same 3");
    // A higher version asks the open connections to close first.
    EXPECT_EQ(r.run("first.onversionchange = e => { log('versionchange', e.oldVersion, e.newVersion); first.close(); };"
                    "const up = indexedDB.open('db', 5); up.onupgradeneeded = e => log('upgrade', e.oldVersion, e.newVersion);"
                    "up.onsuccess = () => { log('done', up.result.version); up.result.close(); };"),
              "versionchange 3 5|upgrade 3 5|done 5");
    // A connection left open blocks the upgrade until it closes, even when
    // it closes inside the "blocked" listener.
    EXPECT_EQ(r.run("const keep = indexedDB.open('db'); keep.onsuccess = () => {"
                    "  const up = indexedDB.open('db', 6); up.onblocked = e => { log('blocked', e.oldVersion, e.newVersion);"
                    "    keep.result.close(); };"
                    "  up.onsuccess = () => { log('done', up.result.version); up.result.close(); }; };"),
              "blocked 5 6|done 6");
    for (const char* bad : {"indexedDB.open('x', 0)", "indexedDB.open('x', -1)", "indexedDB.open('x', NaN)"})
      EXPECT_EQ(r.eval(std::string("try { ") + bad + "; 'no' } catch (e) { e.name }"), "TypeError") << bad;
    EXPECT_NE(pages.idb_text().find("\"db\":{\"version\":6,"), std::string::npos) << pages.idb_text();
  });
}

TEST(IndexedDb, TransactionsCommitWhenDoneAndRollBackOnAbort) {
  js_test::on_engine_stack([] {
    HostedPages pages;
    start_page("https://a.example/p");
    Page r;
    r.run(open_with("db", "db.createObjectStore('s');"));
    EXPECT_EQ(r.run("const t = db.transaction('s', 'readwrite'); log(t.mode, t.objectStoreNames.join());"
                    "const s = t.objectStore('s'); s.put('one', 1).onsuccess = e => log('put', e.target.result);"
                    "s.put('two', 2); t.oncomplete = () => log('complete');"),
              "readwrite s|put 1|complete");
    // An aborted transaction's changes are undone; its pending requests fail.
    EXPECT_EQ(r.run("const t = db.transaction('s', 'readwrite'); const s = t.objectStore('s');"
                    "s.put('changed', 1).onsuccess = () => { t.abort(); };"
                    "s.put('three', 3).onerror = e => log('pending', e.target.error.name);"
                    "t.onabort = () => log('abort', t.error);"
                    "t.oncomplete = () => log('no complete');"),
              "pending AbortError|abort null");
    EXPECT_EQ(r.run("db.transaction('s').objectStore('s').getAll().onsuccess = e => log(e.target.result.join());"),
              "one,two");
    // A failed request's error travels request, transaction, database; left
    // alone it aborts the transaction, prevented it does not.
    EXPECT_EQ(r.run("db.onerror = e => log('db heard', e.target.error.name);"
                    "const t = db.transaction('s', 'readwrite'); const s = t.objectStore('s');"
                    "t.onerror = e => log('tx heard', e.eventPhase);"
                    "s.add('again', 1).onerror = e => log('request', e.target.error.name);"
                    "t.onabort = () => log('aborted', t.error.name);"),
              "request ConstraintError|tx heard 3|db heard ConstraintError|aborted ConstraintError");
    EXPECT_EQ(r.run("db.onerror = null; const t = db.transaction('s', 'readwrite'); const s = t.objectStore('s');"
                    "s.add('again', 1).onerror = e => e.preventDefault(); s.put('four', 4);"
                    "t.oncomplete = () => log('complete');"),
              "complete");
    // Requests of one transaction and of several run in the order made.
    EXPECT_EQ(r.run("const a = db.transaction('s').objectStore('s'), b = db.transaction('s').objectStore('s');"
                    "a.get(1).onsuccess = e => log('a1', e.target.result); b.get(2).onsuccess = e => log('b2', e.target.result);"
                    "a.count().onsuccess = e => log('a count', e.target.result);"),
              "a1 one|b2 two|a count 3");
  });
}

// An aborted upgrade puts the schema back: the version, the stores it
// deleted and renamed, while what it made is marked deleted.
TEST(IndexedDb, AnAbortedUpgradeRevertsTheSchema) {
  js_test::on_engine_stack([] {
    HostedPages pages;
    start_page("https://a.example/p");
    Page r;
    r.run(open_with("db", "db.createObjectStore('a').createIndex('i', 'x'); db.createObjectStore('r');"));
    EXPECT_EQ(r.run("db.close(); const q = indexedDB.open('db', 2); q.onupgradeneeded = () => {"
                    "  const up = q.result, t = q.transaction; globalThis.made = up.createObjectStore('b');"
                    "  globalThis.kept = t.objectStore('a'); globalThis.idx = made.createIndex('j', 'y');"
                    "  up.deleteObjectStore('a'); t.objectStore('r').name = 'renamed';"
                    "  log(up.objectStoreNames.join(), kept.indexNames.length); t.abort(); log(t.objectStoreNames.join()); };"
                    "q.onerror = () => { log(q.error.name, q.result, q.result === undefined);"
                    "  const name = f => { try { f(); return 'none'; } catch (e) { return e.name; } };"
                    "  log(name(() => made.get(1)), name(() => idx.get(1)), kept.indexNames.join(), kept.name); };"),
              "b,renamed 0|a,r|AbortError undefined true|InvalidStateError InvalidStateError i a");
    EXPECT_EQ(r.run("const q = indexedDB.open('db'); q.onsuccess = () => log(q.result.version, q.result.objectStoreNames.join());"),
              "1 a,r");
  });
}

TEST(IndexedDb, MethodsThrowTheStandardErrors) {
  js_test::on_engine_stack([] {
    HostedPages pages;
    start_page("https://a.example/p");
    Page r;
    r.run(open_with("db", "db.createObjectStore('plain'); db.createObjectStore('inline', {keyPath: 'id'});"
                          "globalThis.upgradeDb = db;"));
    r.eval("globalThis.name = s => { try { s(); return 'none'; } catch (e) { return e.name; } };"
           "globalThis.rw = n => db.transaction(n, 'readwrite').objectStore(n);");
    const std::vector<js_test::ScriptCase> cases = {
        {"name(() => rw('plain').put({a: 1}))", "DataError"},
        {"name(() => rw('inline').put({id: 1}, 1))", "DataError"},
        {"name(() => rw('inline').put({other: 1}))", "DataError"},
        {"name(() => rw('plain').put(1, {}))", "DataError"},
        {"name(() => rw('plain').put(() => 1, 1))", "DataCloneError"},
        {"name(() => db.transaction('plain').objectStore('plain').put(1, 1))", "ReadOnlyError"},
        {"name(() => db.transaction('missing'))", "NotFoundError"},
        {"name(() => db.transaction([]))", "InvalidAccessError"},
        {"name(() => db.transaction('plain', 'versionchange'))", "TypeError"},
        {"name(() => db.createObjectStore('later'))", "InvalidStateError"},
        {"name(() => rw('plain').get())", "TypeError"},
        {"name(() => IDBKeyRange.bound(2, 1))", "DataError"},
        {"name(() => indexedDB.cmp(1, null))", "DataError"},
    };
    for (const auto& c : cases) EXPECT_EQ(r.eval(c.source), c.want) << c.source;
    // A transaction takes requests only in the task that made it.
    EXPECT_EQ(r.run("const late = db.transaction('plain').objectStore('plain'); late.get(1);"
                    "Promise.resolve().then(() => log('job', name(() => late.get(2))));"
                    "setTimeout(() => log('timer', name(() => late.get(3))), 0);"),
              "job none|timer TransactionInactiveError");
    // A second upgrade's store names clash, and a closed connection makes no transaction.
    EXPECT_EQ(r.run("const q = indexedDB.open('db', 2); db.close();"
                    "q.onupgradeneeded = () => log(name(() => q.result.createObjectStore('plain')),"
                    "  name(() => q.result.createObjectStore('k', {keyPath: 'a b'})),"
                    "  name(() => q.result.createObjectStore('k', {keyPath: '', autoIncrement: true})));"
                    "q.onsuccess = () => log(name(() => db.transaction('plain')));"),
              "ConstraintError SyntaxError InvalidAccessError|InvalidStateError");
  });
}

TEST(IndexedDb, KeysAreTypedOrderedAndRanged) {
  js_test::on_engine_stack([] {
    HostedPages pages;
    start_page("https://a.example/p");
    Page r;
    r.run(open_with("db", "const s = db.createObjectStore('s');"
                          "for (const k of [[1], new Uint8Array([2]), 'b', 'a', new Date(5), 10, -Infinity, 2, '10'])"
                          "  s.put(String(k), k);"));
    EXPECT_EQ(r.run("const s = db.transaction('s').objectStore('s');"
                    "s.getAllKeys().onsuccess = e => log(e.target.result.map(k => k instanceof Date ? 'date' :"
                    "  k instanceof ArrayBuffer ? 'binary' : Array.isArray(k) ? 'array' : typeof k + ':' + k).join());"
                    "s.get('10').onsuccess = e => log('text key', e.target.result);"
                    "s.getAll(IDBKeyRange.bound(2, 10, false, true)).onsuccess = e => log('range', e.target.result.join());"
                    "s.count(IDBKeyRange.lowerBound('a')).onsuccess = e => log('count', e.target.result);"
                    "s.getAll(null, 2).onsuccess = e => log('first two', e.target.result.join());"),
              "number:-Infinity,number:2,number:10,date,string:10,string:a,string:b,binary,array|text key 10|"
              "range 2|count 4|first two -Infinity,2");
    const std::vector<js_test::ScriptCase> cases = {
        {"[indexedDB.cmp(1, '1'), indexedDB.cmp([1, 2], [1]), indexedDB.cmp('a', 'a'), indexedDB.cmp(new Date(0), 9)].join()",
         "-1,1,0,1"},
        {"const k = IDBKeyRange.bound(1, 5, true); [k.lower, k.upper, k.lowerOpen, k.upperOpen, k.includes(1), k.includes(5)].join()",
         "1,5,true,false,false,true"},
        {"IDBKeyRange.only([1, 'x']).lower.join()", "1,x"},
    };
    for (const auto& c : cases) EXPECT_EQ(r.eval(c.source), c.want) << c.source;
    EXPECT_EQ(r.run("const t = db.transaction('s', 'readwrite'); const s = t.objectStore('s');"
                    "s.delete(IDBKeyRange.upperBound('a')); s.count().onsuccess = e => log('left', e.target.result);"),
              "left 3");
  });
}

// The key generator starts at 1, passes explicit numeric keys and never
// goes back, not after a delete and not after a page start: a keyless put
// never replaces a stored record.
TEST(IndexedDb, KeyGeneratorsNeverReplaceARecord) {
  js_test::on_engine_stack([] {
    HostedPages pages;
    start_page("https://a.example/p");
    Page r;
    r.run(open_with("db", "db.createObjectStore('s', {autoIncrement: true}); db.createObjectStore('in', {keyPath: 'p.id', autoIncrement: true});"));
    EXPECT_EQ(r.run("const t = db.transaction(['s', 'in'], 'readwrite'); const s = t.objectStore('s'), i = t.objectStore('in');"
                    "const keys = []; for (const p of [s.put('a'), s.put('b'), s.put('c', 10), s.put('d'), s.delete(11), s.put('e'),"
                    "  i.put({v: 1}), i.put({p: {id: 7}}), i.put({p: {}})]) p.onsuccess = e => keys.push(e.target.result);"
                    "i.getAll().onsuccess = e => log(keys.join(), JSON.stringify(e.target.result));"),
              "1,2,10,11,,12,1,7,8 [{\"v\":1,\"p\":{\"id\":1}},{\"p\":{\"id\":7}},{\"p\":{\"id\":8}}]");
    start_page("https://a.example/q");
    Page later;
    later.run(open_with("db", ""));
    EXPECT_EQ(later.run("const s = db.transaction('s', 'readwrite').objectStore('s');"
                        "s.put('f').onsuccess = e => log(e.target.result);"
                        "s.getAll().onsuccess = e => log(e.target.result.join());"),
              "13|a,b,c,e,f");
    // Past 2^53 the generator is used up, through a reload too: a keyless
    // put fails, explicit keys go on.
    EXPECT_EQ(later.run("const s = db.transaction('s', 'readwrite').objectStore('s'); s.put('big', 2 ** 53);"
                        "s.put('none').onerror = e => { e.preventDefault(); log(e.target.error.name); };"
                        "s.delete(2 ** 53).onsuccess = () => log('deleted');"),
              "ConstraintError|deleted");
    start_page("https://a.example/q");
    Page third;
    third.run(open_with("db", ""));
    EXPECT_EQ(third.run("const s = db.transaction('s', 'readwrite').objectStore('s'); s.put('explicit', 3);"
                        "s.put('none').onerror = e => { e.preventDefault(); log('after a reload', e.target.error.name); };"),
              "after a reload ConstraintError");
  });
}

// A saved text whose generator lags behind its store's keys (written by
// hand, by an older engine or by a hostile page) still gives a keyless put
// a number past every numeric key, so it never replaces a record.
TEST(IndexedDb, ARestoredKeyGeneratorStartsPastTheLargestNumericKey) {
  js_test::on_engine_stack([] {
    struct Case {
      const char* records;  // the saved store's records
      const char* next;     // the saved generator, or "" for none
      const char* want;     // the keyless put's key, then the store's keys
    };
    const std::vector<Case> cases = {
        {R"([[1,"\"a\""],[2,"\"b\""],[3,"\"c\""]])", R"(,"next":1)", "4|1,2,3,4"},
        {R"([[2.5,"\"a\""]])", "", "3|2.5,3"},
        // Negative numbers and texts that read as numbers do not move it.
        {R"([[-5,"\"a\""],["9","\"b\""]])", R"(,"next":1)", "1|-5,1,9"},
        // A generator already past the keys keeps its place.
        {R"([[7,"\"a\""]])", R"(,"next":20)", "20|7,20"},
        {R"([[9007199254740992,"\"a\""]])", R"(,"next":1)", "ConstraintError|9007199254740992"},
        {R"([[{"inf":1},"\"a\""]])", "", "ConstraintError|Infinity"},
    };
    for (const Case& c : cases) {
      HostedPages pages;
      pages.host.stored[{"https://a.example", "idb"}] = std::string(R"({"db":{"version":1,"stores":{"s":)") +
                                                        c.records + R"(},"schema":{"s":{"keyPath":null,"autoIncrement":true)" +
                                                        c.next + "}}}}";
      start_page("https://a.example/p");
      Page r;
      r.run(open_with("db", ""));
      EXPECT_EQ(r.run("const s = db.transaction('s', 'readwrite').objectStore('s'); const p = s.put('new');"
                      "p.onsuccess = e => log(e.target.result);"
                      "p.onerror = e => { e.preventDefault(); log(e.target.error.name); };"
                      "s.getAllKeys().onsuccess = e => log(e.target.result.join());"),
                c.want)
          << c.records << c.next;
    }
  });
}

TEST(IndexedDb, IndexesAndCursors) {
  js_test::on_engine_stack([] {
    HostedPages pages;
    start_page("https://a.example/p");
    Page r;
    r.run(open_with("db", "const s = db.createObjectStore('people', {keyPath: 'id'});"
                          "s.createIndex('by_age', 'age'); s.createIndex('by_mail', 'mail', {unique: true});"
                          "s.createIndex('by_tag', 'tags', {multiEntry: true});"
                          "s.put({id: 1, age: 30, mail: 'a', tags: ['x', 'y', 'x']}); s.put({id: 2, age: 20, mail: 'b', tags: ['y']});"
                          "s.put({id: 3, age: 30, mail: 'c', tags: []});"));
    EXPECT_EQ(r.run("const s = db.transaction('people').objectStore('people');"
                    "log(s.indexNames.join(), s.index('by_mail').unique, s.index('by_tag').multiEntry);"
                    "s.index('by_age').getAllKeys(30).onsuccess = e => log('age 30', e.target.result.join());"
                    "s.index('by_age').get(20).onsuccess = e => log('age 20', e.target.result.id);"
                    "s.index('by_tag').count('y').onsuccess = e => log('tag y', e.target.result);"
                    "s.index('by_tag').count('x').onsuccess = e => log('tag x', e.target.result);"),
              "by_age,by_mail,by_tag true true|age 30 1,3|age 20 2|tag y 2|tag x 1");
    // A unique index refuses a second record of its key.
    EXPECT_EQ(r.run("const t = db.transaction('people', 'readwrite');"
                    "t.objectStore('people').put({id: 4, mail: 'a'}).onerror = e => log(e.target.error.name);"
                    "t.onabort = () => log('aborted');"),
              "ConstraintError|aborted");
    // Cursors walk in each direction, over a store and over an index.
    EXPECT_EQ(r.run("const s = db.transaction('people', 'readwrite').objectStore('people');"
                    "const walk = (req, label, f) => { const seen = []; req.onsuccess = () => { const c = req.result;"
                    "  if (!c) return log(label, seen.join()); seen.push(f(c)); c.continue(); }; };"
                    "walk(s.openCursor(), 'next', c => c.key + ':' + c.value.mail);"
                    "walk(s.openCursor(null, 'prev'), 'prev', c => c.key);"
                    "walk(s.index('by_age').openCursor(null, 'nextunique'), 'unique', c => c.key + '/' + c.primaryKey);"
                    "walk(s.index('by_age').openKeyCursor(IDBKeyRange.only(30), 'prev'), 'keys', c => c.primaryKey + ' ' + ('value' in c));"),
              "unique 20/2,30/1|keys 3 false,1 false|next 1:a,2:b,3:c|prev 3,2,1");
    // A cursor's update and delete, in request order with the walk after them.
    EXPECT_EQ(r.run("const s = db.transaction('people', 'readwrite').objectStore('people');"
                    "const walk = (req, label, f) => { const seen = []; req.onsuccess = () => { const c = req.result;"
                    "  if (!c) return log(label, seen.join()); seen.push(f(c)); c.continue(); }; };"
                    "const u = s.openCursor(2); u.onsuccess = () => { if (!u.result) return;"
                    "  u.result.update({id: 2, age: 21, mail: 'b2', tags: []}); };"
                    "const d = s.openCursor(3); d.onsuccess = () => { if (d.result) d.result.delete(); };"
                    "walk(s.openCursor(), 'after', c => c.key + ':' + c.value.mail);"),
              "after 1:a,2:b2");
  });
}

TEST(IndexedDb, TheSavedTextComesBackAtTheNextPageStart) {
  js_test::on_engine_stack([] {
    HostedPages pages;
    start_page("https://a.example/p");
    Page r;
    r.run(open_with("db", "const s = db.createObjectStore('s'); s.put({n: [1, 'two'], f: undefined}, 'k');"
                          "s.put('t', '__proto__'); s.put({__v: 3, w: {__x: 'y'}}, '__x'); s.put('d', new Date(7));"
                          "db.createObjectStore('i', {keyPath: 'a'}).createIndex('b', 'b', {unique: true});"));
    EXPECT_EQ(pages.idb_text(),
              R"({"db":{"version":1,"stores":{"i":[],"s":[[{"date":7},"\"d\""],["__proto__","\"t\""],)"
              R"(["__x","{\"__v\":3,\"w\":{\"__x\":\"y\"}}"],["k","{\"n\":[1,\"two\"]}"]]},)"
              R"("schema":{"i":{"keyPath":"a","autoIncrement":false,"next":1,"indexes":{"b":{"keyPath":"b","unique":true,"multiEntry":false}}},)"
              R"("s":{"keyPath":null,"autoIncrement":false,"next":1,"indexes":{}}}}})");
    // A later URL change does not move where the databases are saved.
    js::set_document_url("https://b.example/");
    r.run("db.transaction('s', 'readwrite').objectStore('s').put(1, 'late')");
    EXPECT_FALSE(pages.host.stored.contains({"https://b.example", "idb"}));
    start_page("https://a.example/p");
    Page later;
    later.run(open_with("db", ""));
    EXPECT_EQ(later.run("const t = db.transaction(['s', 'i']); const s = t.objectStore('s');"
                        "s.getAll().onsuccess = e => log(JSON.stringify(e.target.result));"
                        "s.getKey(new Date(7)).onsuccess = e => log(e.target.result instanceof Date);"
                        "log(t.objectStore('i').keyPath, t.objectStore('i').index('b').unique);"),
              "a true|[\"d\",\"t\",{\"__v\":3,\"w\":{\"__x\":\"y\"}},{\"n\":[1,\"two\"]},1]|true");
    // Pending requests of the last page are dropped undelivered.
    later.eval("db.transaction('s').objectStore('s').get('k').onsuccess = () => log('stale')");
    start_page("https://a.example/p");
    EXPECT_EQ(later.run(""), "");
    // deleteDatabase removes it from the saved text.
    Page third;
    EXPECT_EQ(third.run("const d = indexedDB.deleteDatabase('db'); d.onsuccess = e => log(e.oldVersion, e.newVersion);"
                        "indexedDB.deleteDatabase('none').onsuccess = e => log('none', e.oldVersion);"),
              "1 null|none 0");
    EXPECT_EQ(pages.idb_text(), "{}");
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
         R"({"d":{"version":4,"stores":{"s":[],"t":[[2,"1"],["b","8"]]}}})"},
        // Keys of every saved kind, and malformed ones skipped.
        {R"({"d":{"version":1,"stores":{"s":[[{"date":1},"1"],[{"inf":-1},"2"],[{"binary":[1,256]},"3"],)"
         R"([{"binary":[0,255]},"4"],[[1,["a"]],"5"],[{"inf":2},"6"],[null,"7"],[true,"8"],[{"date":1,"x":2},"9"]]}}})",
         R"({"d":{"version":1,"stores":{"s":[[{"date":1},"1"],[{"inf":-1},"2"],[{"binary":[0,255]},"4"],[[1,["a"]],"5"]]}}})"},
        // Numbers past the double range read as infinities, which JSON cannot hold.
        {R"({"d":{"version":1e999,"stores":{"s":[[1e999,"1"],[[-1e999],"2"],[{"date":1e999},"3"],[0,"4"]]},)"
         R"("schema":{"s":{"next":1e999}}}})",
         R"({"d":{"version":1,"stores":{"s":[[0,"4"]]},"schema":{"s":{"keyPath":null,"autoIncrement":false,"next":1,"indexes":{}}}}})"},
        // Schemas: members checked one by one; a schema of no saved store is dropped.
        {R"({"d":{"version":1,"stores":{"s":[]},"schema":{"s":{"keyPath":5,"autoIncrement":"yes","next":0,)"
         R"("indexes":{"i":{"keyPath":["a","b"],"unique":true},"j":{"keyPath":[]},"k":3}},"gone":{}}}})",
         R"({"d":{"version":1,"stores":{"s":[]},"schema":{"s":{"keyPath":null,"autoIncrement":false,"next":1,)"
         R"("indexes":{"i":{"keyPath":["a","b"],"unique":true,"multiEntry":false}}}}}})"},
    };
    for (const Case& c : cases) {
      js::idb_restore_from_text(c.saved);
      EXPECT_EQ(js::idb_saved_text(), c.want) << c.saved;
    }
    js::idb_restore_from_text("{}");
  });
}

// Object.prototype's legacy accessor methods (ECMA-262 Annex B.2.2).
TEST(LegacyAccessorMethods, DefineAndLookUpAccessorsAlongTheChain) {
  js_test::on_engine_stack([] {
    js_test::Realm r;
    const std::vector<js_test::ScriptCase> cases = {
        {"const o = {}; o.__defineGetter__('x', () => 5); const d = Object.getOwnPropertyDescriptor(o, 'x');"
         "[o.x, d.enumerable, d.configurable, typeof d.set].join()",
         "5,true,true,undefined"},
        {"const o = {}; let got; o.__defineSetter__('y', v => { got = v; }); o.y = 3; got", "3"},
        {"const base = {get a() { return 1; }}; const o = Object.create(Object.create(base));"
         "[o.__lookupGetter__('a') === Object.getOwnPropertyDescriptor(base, 'a').get, o.__lookupSetter__('a')].join()",
         "true,"},
        {"const o = Object.create({get a() { return 1; }}); o.a2 = 1; Object.defineProperty(o, 'a', {value: 2});"
         "String(o.__lookupGetter__('a'))",
         "undefined"},
        {"try { ({}).__defineGetter__('x', 1); } catch (e) { e.name }", "TypeError"},
        {"try { Object.prototype.__lookupGetter__.call(null, 'x'); } catch (e) { e.name }", "TypeError"},
        {"const o = Object.freeze({}); try { o.__defineGetter__('x', () => 1); } catch (e) { e.name }", "TypeError"},
        {"[Object.keys(Object.prototype).length, Object.prototype.propertyIsEnumerable('__defineSetter__'),"
         " ({}).__defineGetter__.length, ({}).__lookupSetter__.name, (1).__lookupGetter__ === Object.prototype.__lookupGetter__].join()",
         "0,false,2,__lookupSetter__,true"},
    };
    for (const auto& c : cases) EXPECT_EQ(r.eval(c.source), c.want) << c.source;
  });
}

}  // namespace indexed_db_test
