// Headers and Response objects as scripts build them: the three init forms,
// lower-cased names, combined values, the sorted iteration, the name and
// value checks, and the Response status rules and one-time body reads.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "js/page_fetch.h"
#include "logging_realm.h"

namespace fetch_objects_test {

using js_test::Realm;

TEST(Headers, InitFormsNamesCombinedValuesAndSortedIteration) {
  js_test::on_engine_stack([] {
    struct Case {
      const char* script;
      const char* expected;
    };
    const Case cases[] = {
        // Pairs, a plain object and a Headers object all fill the list.
        {"[...new Headers([['B', '2'], ['a', ' 1\\t']])].join('|')", "a,1|b,2"},
        {"[...new Headers({Zed: 'z', Alpha: 3})].join('|')", "alpha,3|zed,z"},
        {"const h = new Headers({X: '1'}); h.append('x', '2'); [...new Headers(h)].join('|')", "x,1, 2"},
        // get combines, has and delete ignore case, set replaces every entry.
        {"const h = new Headers(); h.append('A', '1'); h.append('a', '2');"
         "[h.get('A'), h.has('a'), h.get('none')].join()", "1, 2,true,"},
        {"const h = new Headers([['a', '1'], ['b', '2'], ['A', '3']]); h.set('a', 'x');"
         "[...h].join('|')", "a,x|b,2"},
        {"const h = new Headers({a: 1}); h.delete('A'); [...h.keys()].length", "0"},
        // set-cookie values stay apart in iteration and getSetCookie.
        {"const h = new Headers([['Set-Cookie', 'a=1'], ['set-cookie', 'b=2']]);"
         "[...h].join('|') + ' ' + h.getSetCookie().join('+')", "set-cookie,a=1|set-cookie,b=2 a=1+b=2"},
        {"const h = new Headers({b: 1, a: 2}); const seen = [];"
         "h.forEach((v, k, o) => seen.push(k + v + (o === h))); seen.join()", "a2true,b1true"},
        // Bad names and values, odd pairs, a non-object init: TypeError.
        {"try { new Headers({'bad name': 'x'}); 'no' } catch (e) { e.name }", "TypeError"},
        {"try { new Headers().append('x', 'a\\nb'); 'no' } catch (e) { e.name }", "TypeError"},
        {"try { new Headers([['a', 'b', 'c']]); 'no' } catch (e) { e.name }", "TypeError"},
        {"try { new Headers(null); 'no' } catch (e) { e.name }", "TypeError"},
        {"try { new Headers().get('\\u00e9'); 'no' } catch (e) { e.name }", "TypeError"},
        {"try { Headers(); 'no' } catch (e) { e.name }", "TypeError"},
        // Values are ByteStrings: U+00FF passes, U+0100 does not; missing arguments throw.
        {"new Headers({a: '\u00ff'}).get('a').length", "1"},
        {"try { new Headers({a: '\u0100'}); 'no' } catch (e) { e.name }", "TypeError"},
        {"try { new Headers().append('a'); 'no' } catch (e) { e.name }", "TypeError"},
        {"[new Headers() instanceof Headers, new Response() instanceof Response, {} instanceof Headers].join()",
         "true,true,false"},
        // A proxy record is read trap by trap: keys, then each key's descriptor and value.
        {"const seen = []; const p = new Proxy({A: '1', b: '2'}, {"
         " ownKeys(t) { seen.push('keys'); return Reflect.ownKeys(t); },"
         " getOwnPropertyDescriptor(t, k) { seen.push('desc ' + k); return Reflect.getOwnPropertyDescriptor(t, k); },"
         " get(t, k) { if (typeof k === 'string') seen.push('get ' + k); return t[k]; } });"
         "[...new Headers(p)].join('|') + ' ' + seen.join()", "a,1|b,2 keys,desc A,get A,desc b,get b"},
        {"const o = {a: '1'}; o[Symbol('s')] = '2'; try { new Headers(new Proxy(o, {})); 'no' } catch (e) { e.name }",
         "TypeError"},
        // A Headers init is read through an iterator script gave it.
        {"const h = new Headers({a: '1'}); h[Symbol.iterator] = function* () { yield ['b', '2']; };"
         "[...new Headers(h)].join('|')", "b,2"},
    };
    for (const Case& c : cases) {
      Realm r;
      EXPECT_EQ(r.eval(c.script), c.expected) << c.script;
    }
  });
}

// The methods live on each realm's own prototypes: what one page puts
// there never reaches the objects of another realm on the same thread.
TEST(Headers, EachRealmLinksItsObjectsToItsOwnPrototypes) {
  js_test::on_engine_stack([] {
    Realm a;
    EXPECT_EQ(a.eval("Headers.prototype.get = () => 'changed'; Response.prototype.text = () => 'changed';"
                     "[new Headers({x: '1'}).get('x'), new Response('b').text(), new Response('b').headers.get('x'),"
                     " Object.getPrototypeOf(new Response()) === Response.prototype].join()"),
              "changed,changed,changed,true");
    Realm b;
    EXPECT_EQ(b.eval("[new Headers({x: '1'}).get('x'), new Response('b').text() instanceof Promise,"
                     " new Response('b').headers.get('x'), Object.getPrototypeOf(new Headers()) === Headers.prototype]"
                     ".join()"),
              "1,true,,true");
  });
}

TEST(Response, StatusOkHeadersAndBodiesReadOnce) {
  js_test::on_engine_stack([] {
    Realm r;
    EXPECT_EQ(r.eval("const a = new Response('{\"x\": 1}', {status: 201, statusText: 'Made', headers: [['X-A', 'v']]});"
                     "[a.status, a.ok, a.statusText, a.headers.get('x-a'), a.headers.get('content-type'), a.bodyUsed]"
                     ".join()"),
              "201,true,Made,v,text/plain;charset=UTF-8,false");
    // ok is 200-299 only; a status outside 200-599 is a RangeError.
    EXPECT_EQ(r.eval("[200, 299, 300, 304, 399, 400, 599].map(s => new Response(null, {status: s}).ok).join()"),
              "true,true,false,false,false,false,false");
    // No body reads as a null `body`; a null-body status refuses one.
    EXPECT_EQ(r.eval("[new Response().body, new Response(null, {status: 204}).body, typeof new Response('').body,"
                     " (() => { try { new Response('x', {status: 204}); return 'no' } catch (e) { return e.name } })()]"
                     ".join()"),
              ",,object,TypeError");
    // A status text is a reason phrase: no line breaks, nothing past U+00FF.
    EXPECT_EQ(r.eval("['with space', '\\u00ff', 'a\\nb', '\\u0100'].map(t => { try { return new Response('', {statusText: t})"
                     ".statusText.length } catch (e) { return e.name } }).join()"),
              "10,1,TypeError,TypeError");
    EXPECT_EQ(r.eval("[199, 600, 0].map(s => { try { new Response('', {status: s}); return 'no' }"
                     " catch (e) { return e.name } }).join()"),
              "RangeError,RangeError,RangeError");
    r.eval("var out = []; a.json().then(j => { out.push('json ' + j.x + ' ' + a.bodyUsed); return a.text(); })"
           "  .catch(e => out.push('again ' + e.name));"
           "new Response(new Uint8Array([104, 105])).arrayBuffer().then(b => out.push('bytes ' + b.byteLength));"
           "new Response('not json').json().catch(e => out.push('json ' + e.name));"
           "new Response(new URLSearchParams('a=1&b=2')).text().then(t => out.push('form ' + t));"
           // The body reader gives the whole body as one Uint8Array, then done.
           "var b = new Response('hey'); var reader = b.body.getReader();"
           "reader.read().then(c => { out.push('read ' + c.value.length + ' ' + c.done + ' ' + b.bodyUsed + ' ' + b.body.locked);"
           "  return reader.read(); }).then(c => out.push('read ' + c.done));");
    r.settle();
    EXPECT_EQ(r.eval("out.sort().join('|')"), "again TypeError|bytes 2|form a=1&b=2|json 1 true|json SyntaxError|read 3 false true true|read true");
  });
}


// A Response's data members are read-only accessors on Response.prototype,
// as WebIDL attributes are: none is the Response's own, a write changes
// nothing, and a getter read from anything but a Response throws.
TEST(Response, MembersArePrototypeAccessorsOverTheResponse) {
  js_test::on_engine_stack([] {
    Realm r;
    EXPECT_EQ(r.eval("const a = new Response('x', {status: 202, statusText: 'Later'});"
                     "const names = ['type', 'url', 'redirected', 'status', 'ok', 'statusText', 'bodyUsed'];"
                     "[names.filter(n => Object.prototype.hasOwnProperty.call(a, n)).length,"
                     " names.filter(n => typeof Object.getOwnPropertyDescriptor(Response.prototype, n).get === 'function')"
                     "   .length, names.every(n => n in a), Object.keys(a).length].join()"),
              "0,7,true,0");
    EXPECT_EQ(r.eval("a.status = 500; a.ok = false; a.statusText = 'no';"
                     "[a.status, a.ok, a.statusText, a.type, a.url === '', a.redirected].join()"),
              "202,true,Later,default,true,false");
    EXPECT_EQ(r.eval("['status', 'ok', 'bodyUsed', 'type'].map(n => { try { return Response.prototype[n] }"
                     " catch (e) { return e.name } }).join()"),
              "TypeError,TypeError,TypeError,TypeError");
    EXPECT_EQ(r.eval("const g = Object.getOwnPropertyDescriptor(Response.prototype, 'status').get;"
                     "[g.call(a), (() => { try { return g.call({}) } catch (e) { return e.name } })(),"
                     " Response.error().type, Response.error().status, Response.redirect('http://a/', 301).status,"
                     " a.clone().statusText].join()"),
              "202,TypeError,error,0,301,Later");
    r.eval("var used = [a.bodyUsed]; a.text().then(() => used.push(a.bodyUsed));");
    r.settle();
    EXPECT_EQ(r.eval("used.join()"), "false,true");
    // One read instruction over many Responses, then a page's own getter
    // and data property in the attribute's place.
    EXPECT_EQ(r.eval("function st(x) { return x.status; } const seen = [];"
                     "for (const s of [200, 201, 404]) seen.push(st(new Response('', {status: s})));"
                     "Object.defineProperty(Response.prototype, 'status', {get() { return 'page'; }, configurable: true});"
                     "seen.push(st(a));"
                     "Object.defineProperty(Response.prototype, 'status', {value: 'data', configurable: true});"
                     "seen.push(st(a), st({status: 'plain'})); seen.join()"),
              "200,201,404,page,data,plain");
  });
}

// Request objects: defaults, the init's checks in order, the body taken over
// from an input Request (which is then used), clone and fetch() reading one.
TEST(Request, DefaultsChecksBodiesAndClones) {
  js_test::on_engine_stack([] {
    struct Case {
      const char* script;
      const char* expected;
    };
    const Case cases[] = {
        {"const q = new Request('http://a.example/p?x#frag');"
         "[q.url, q.method, q.mode, q.credentials, q.cache, q.redirect, q.referrer, q.referrerPolicy, q.integrity,"
         " q.keepalive, q.body, q.bodyUsed, q.destination, q.signal.aborted].join('|')",
         "http://a.example/p?x|GET|cors|same-origin|default|follow|about:client|||false||false||false"},
        // Methods: the six standard ones upper-cased, others kept, forbidden ones and non-tokens refused.
        {"['post', 'dElEtE', 'patch', 'Custom'].map(m => new Request('http://a/', {method: m}).method).join()",
         "POST,DELETE,patch,Custom"},
        {"['TRACE', 'connect', 'a b', ''].map(m => { try { new Request('http://a/', {method: m}); return 'no' }"
         " catch (e) { return e.name } }).join()", "TypeError,TypeError,TypeError,TypeError"},
        // Enumerations: a value outside the list, navigate, only-if-cached outside same-origin.
        {"[{mode: 'x'}, {mode: 'navigate'}, {credentials: 'all'}, {cache: 'only-if-cached'}, {redirect: 'no'},"
         " {referrerPolicy: 'any'}, {mode: 'no-cors', method: 'PUT'}, {body: 'x'}, {method: 'HEAD', body: 'x'}, {window: {}}]"
         ".map(i => { try { new Request('http://a/', i); return 'no' } catch (e) { return e.name } }).join()",
         "TypeError,TypeError,TypeError,TypeError,TypeError,TypeError,TypeError,TypeError,TypeError,TypeError"},
        {"const q = new Request('http://a/', {mode: 'same-origin', cache: 'only-if-cached', credentials: 'omit',"
         " redirect: 'manual', referrer: '', referrerPolicy: 'origin', integrity: 'sha256-x', keepalive: 1});"
         "[q.mode, q.cache, q.credentials, q.redirect, q.referrer, q.referrerPolicy, q.integrity, q.keepalive].join()",
         "same-origin,only-if-cached,omit,manual,,origin,sha256-x,true"},
        {"['http://u:p@a/', 'http://[', 'nope'].map(u => { try { new Request(u); return 'no' }"
         " catch (e) { return e.name } }).join()", "TypeError,TypeError,TypeError"},
        // Headers, the implied Content-Type and its override.
        {"const q = new Request('http://a/', {method: 'POST', body: new URLSearchParams('a=1'), headers: [['X-A', '1']]});"
         "[q.headers.get('x-a'), q.headers.get('content-type')].join('|')",
         "1|application/x-www-form-urlencoded;charset=UTF-8"},
        {"new Request('http://a/', {method: 'POST', body: 'x', headers: {'Content-Type': 'a/b'}}).headers.get('content-type')",
         "a/b"},
        // A Request input: its members carried over, the init's own winning, its body leaving it used.
        {"const a = new Request('http://a/', {method: 'PUT', body: 'b', headers: {x: '1'}, mode: 'same-origin'});"
         "const b = new Request(a, {headers: {y: '2'}});"
         "[b.method, b.url, b.mode, b.headers.has('x'), b.headers.get('y'), a.bodyUsed, b.bodyUsed].join()",
         "PUT,http://a/,same-origin,false,2,true,false"},
        {"const a = new Request('http://a/', {method: 'POST', body: 'b'}); a.text();"
         "try { new Request(a); 'no' } catch (e) { e.name }", "TypeError"},
        {"const a = new Request('http://a/', {method: 'POST', body: 'b'});"
         "try { new Request(a, {method: 'GET'}); 'no' } catch (e) { e.name }", "TypeError"},
        {"const a = new Request('http://a/', {method: 'POST', body: 'b'}); const c = a.clone(); a.text();"
         "[c.bodyUsed, c.method, c.signal === a.signal, (() => { try { a.clone(); return 'no' } catch (e) { return e.name } })()]"
         ".join()", "false,POST,true,TypeError"},
        {"[new Request('http://a/') instanceof Request, new Request('http://a/') instanceof Response,"
         " new Response('') instanceof Request].join()", "true,false,false"},
        {"try { Request('http://a/'); 'no' } catch (e) { e.name }", "TypeError"},
    };
    for (const Case& c : cases) {
      Realm r;
      EXPECT_EQ(r.eval(c.script), c.expected) << c.script;
    }
    Realm r;
    r.eval("var out = [];"
           "const q = new Request('http://a/', {method: 'POST', body: new Blob(['hey'], {type: 'Text/X'})});"
           "q.blob().then(b => out.push('blob ' + b.size + ' ' + b.type + ' ' + q.bodyUsed));"
           "new Request('http://a/').text().then(t => out.push('empty [' + t + ']'));"
           "new Request('http://a/', {method: 'POST', body: '{\"a\":1}'}).json().then(j => out.push('json ' + j.a));");
    r.settle();
    EXPECT_EQ(r.eval("out.sort().join('|')"), "blob 3 text/x true|empty []|json 1");
  });
}

// Response.error(), redirect() and json(), clone(), and the guard each kind
// of Headers list carries.
TEST(Response, StaticsClonesAndHeaderGuards) {
  js_test::on_engine_stack([] {
    struct Case {
      const char* script;
      const char* expected;
    };
    const Case cases[] = {
        {"const e = Response.error(); [e.type, e.status, e.ok, e.statusText, e.body, [...e.headers].length].join()",
         "error,0,false,,,0"},
        {"const r = Response.redirect('http://a.example/x?y', 307); [r.status, r.headers.get('location'), r.body].join()",
         "307,http://a.example/x?y,"},
        {"Response.redirect('http://a.example/').status", "302"},
        {"[200, 304, 309].map(s => { try { Response.redirect('http://a/', s); return 'no' } catch (e) { return e.name } })"
         ".join()", "RangeError,RangeError,RangeError"},
        {"try { Response.redirect('http://['); 'no' } catch (e) { e.name }", "TypeError"},
        {"const j = Response.json({a: [1]}, {status: 202, headers: {'X-A': 'v'}});"
         "[j.status, j.headers.get('content-type'), j.headers.get('x-a')].join()", "202,application/json,v"},
        {"Response.json(1, {headers: {'Content-Type': 'text/x'}}).headers.get('content-type')", "text/x"},
        {"[() => Response.json(undefined), () => Response.json({}, {status: 204}),"
         " () => Response.json({}, {status: 100})].map(f => { try { f(); return 'no' } catch (e) { return e.name } })"
         ".join()", "TypeError,TypeError,RangeError"},
        // Immutable lists refuse changes; a Response's drops Set-Cookie; a Request's drops forbidden names.
        {"['append', 'set', 'delete'].map(m => { try { Response.error().headers[m]('a', 'b'); return 'no' }"
         " catch (e) { return e.name } }).join()", "TypeError,TypeError,TypeError"},
        {"const r = new Response(null, {headers: [['Set-Cookie', 'a=1'], ['X-A', '1']]}); r.headers.append('set-cookie', 'b');"
         "r.headers.set('X-B', '2'); [...r.headers].join('|')", "x-a,1|x-b,2"},
        {"const q = new Request('http://a/', {headers: {Cookie: 'a', Host: 'h', 'Sec-X': '1', 'X-A': '1'}});"
         "q.headers.append('Proxy-A', '1'); q.headers.set('Origin', 'o'); q.headers.append('x-b', '2'); [...q.headers].join('|')",
         "x-a,1|x-b,2"},
        // A no-cors request keeps only the safelisted headers, 128 bytes a value at most.
        {"const q = new Request('http://a/', {mode: 'no-cors', headers: {Accept: 'x', 'X-A': '1', 'Content-Type': 'a/b'}});"
         "q.headers.append('accept', 'y'.repeat(120)); q.headers.append('content-language', 'en'); [...q.headers.keys()].join()",
         "accept,content-language"},
        {"const r = new Response('body', {status: 201, statusText: 'S', headers: {'X-A': '1'}}); const c = r.clone();"
         "c.headers.append('X-B', '2');"
         "[c.status, c.statusText, c.headers.get('x-a'), r.headers.has('x-b'), c === r].join()", "201,S,1,false,false"},
        {"const r = new Response('b'); r.text(); try { r.clone(); 'no' } catch (e) { e.name }", "TypeError"},
        {"const e = Response.error().clone(); [e.type, e.body].join()", "error,"},
    };
    for (const Case& c : cases) {
      Realm r;
      EXPECT_EQ(r.eval(c.script), c.expected) << c.script;
    }
    Realm r;
    r.eval("var out = [];"
           "Response.json({a: 1}).json().then(j => out.push('json ' + j.a));"
           "const o = new Response('twice'); const c = o.clone();"
           "Promise.all([o.text(), c.text()]).then(t => out.push('clone ' + t.join('+')));");
    r.settle();
    EXPECT_EQ(r.eval("out.sort().join('|')"), "clone twice+twice|json 1");
  });
}

// A body reader finds the Content-Type in its owner's header list: a
// Response's, made into its Headers object only when first read, or a
// Request's; `headers` is one object at every read, an attribute of
// Response.prototype.
TEST(Response, BodyReadersFindTheTypeInTheirOwnersHeaderList) {
  js_test::on_engine_stack([] {
    Realm r;
    r.eval(R"JS(
      var out = [];
      const form = 'application/x-www-form-urlencoded';
      new Request('http://a/', {method: 'POST', body: 'a=1&b=2', headers: {'Content-Type': form}}).formData()
          .then(f => out.push('request form ' + [...f].join('|')), e => out.push('request form ' + e.name));
      new Response('x=9', {headers: {'Content-Type': form}}).formData()
          .then(f => out.push('response form ' + f.get('x')), e => out.push('response form ' + e.name));
      new Response('b', {headers: {'Content-Type': 'Text/X'}}).blob().then(b => out.push('response blob ' + b.type));
      new Request('http://a/', {method: 'POST', body: 'b', headers: {'Content-Type': 'a/B'}}).blob()
          .then(b => out.push('request blob ' + b.type));
      const read = new Response('c', {headers: {'Content-Type': 'c/d'}});
      read.headers.set('content-type', 'e/f');
      read.blob().then(b => out.push('changed blob ' + b.type));
    )JS");
    r.settle();
    EXPECT_EQ(r.eval("out.sort().join('; ')"),
              "changed blob e/f; request blob a/b; request form a,1|b,2; response blob text/x; response form 9");
    EXPECT_EQ(r.eval("const p = new Response(''); [p.headers === p.headers, 'headers' in p, Object.keys(p).includes('headers'),"
                     " (() => { try { return Response.prototype.headers } catch (e) { return e.name } })()].join()"),
              "true,true,false,TypeError");
  });
}

// What each body reader gives, settled: a null body reads as no bytes and
// is never used up; text and JSON drop a leading byte-order mark; a body
// whose stream a reader holds, or whose stream was cancelled, is unusable.
TEST(Response, BodyReadersOfNullLockedAndMarkedBodies) {
  js_test::on_engine_stack([] {
    struct Case {
      const char* promise;  // an expression giving a promise; `r` is the Response it reads
      const char* expected;
    };
    const Case cases[] = {
        {"(r = new Response()).text().then(t => [t.length, r.bodyUsed])", "0,false"},
        {"(r = new Response(null)).arrayBuffer().then(b => [b.byteLength, r.bodyUsed])", "0,false"},
        {"(r = new Response()).blob().then(b => [b.size, r.bodyUsed])", "0,false"},
        {"(r = new Response()).json().catch(e => [e.name, r.bodyUsed])", "SyntaxError,false"},
        {"(r = new Response(undefined, {headers: {'Content-Type': 'application/x-www-form-urlencoded'}})).formData()"
         ".then(f => [f instanceof FormData, [...f].length, r.bodyUsed])", "true,0,false"},
        {"(r = new Response()).text().then(() => r.text()).then(t => [t, r.bodyUsed, r.clone().body])", ",false,"},
        {"(r = new Response('')).text().then(() => r.bodyUsed)", "true"},
        {"new Response('\ufeff{\"a\": 1}').json().then(j => j.a)", "1"},
        {"new Response(new Uint8Array([0xef, 0xbb, 0xbf, 0x68, 0xef, 0xbb, 0xbf])).text().then(t => [t.length, "
         "t.charCodeAt(1).toString(16)])", "2,feff"},
        {"new Response(new Uint8Array([0xef, 0xbb, 0xbf, 0x68])).arrayBuffer().then(b => b.byteLength)", "4"},
        {"(r = new Response('x'), r.body.getReader(), r.text()).catch(e => [e.name, r.bodyUsed])", "TypeError,false"},
        {"(r = new Response('x')).body.cancel().then(() => [r.bodyUsed, (() => { try { r.clone(); return 'cloned' }"
         " catch (e) { return e.name } })()])", "true,TypeError"},
        {"(r = new Response('x')).body.cancel().then(() => r.blob()).catch(e => e.name)", "TypeError"},
    };
    for (const Case& c : cases) {
      Realm r;
      r.eval(std::string("var r, got = 'pending'; Promise.resolve(") + c.promise +
             ").then(v => got = String(v), e => got = 'rejected ' + e.name);");
      r.settle();
      EXPECT_EQ(r.eval("got"), c.expected) << c.promise;
    }
  });
}

// A Response's url leaves the fragment out (Fetch §5.5 "exclude fragment").
TEST(Response, UrlLeavesTheFragmentOut) {
  js_test::on_engine_stack([] {
    Realm r;
    r.eval("var got; fetch('data:,x#part').then(res => got = [res.url, res.redirected, res.clone().url]);");
    r.settle();
    EXPECT_EQ(r.eval("got.join()"), "data:,x,false,data:,x");
  });
}

// A status is a WebIDL unsigned short: truncated and taken modulo 2^16
// before the range checks of the constructor and of redirect().
TEST(Response, StatusesConvertAsUnsignedShorts) {
  js_test::on_engine_stack([] {
    Realm r;
    EXPECT_EQ(r.eval("[200.7, '204', 65536 + 201, -65536 + 404].map(s => new Response(null, {status: s}).status).join()"),
              "200,204,201,404");
    EXPECT_EQ(r.eval("[301.5, 65536 + 308].map(s => Response.redirect('http://a/', s).status).join()"), "301,308");
    EXPECT_EQ(r.eval("[NaN, Infinity, 65536 + 600].map(s => { try { new Response(null, {status: s}); return 'no' }"
                     " catch (e) { return e.name } }).join()"),
              "RangeError,RangeError,RangeError");
    EXPECT_EQ(r.eval("Response.json(1, {status: 65536 + 202}).status"), "202");
  });
}

// The statics and readers carry their WebIDL names and lengths, and a
// Response its class string.
TEST(Response, StaticsAndReadersAreNamed) {
  js_test::on_engine_stack([] {
    Realm r;
    EXPECT_EQ(r.eval("[Response.error, Response.redirect, Response.json, Response.prototype.text,"
                     " Response.prototype.formData, Response.prototype.clone].map(f => f.name + f.length).join()"),
              "error0,redirect1,json1,text0,formData0,clone0");
    // The class string is Response's, read-only.
    EXPECT_EQ(r.eval("Response.prototype[Symbol.toStringTag] = 'x'; Object.prototype.toString.call(new Response())"),
              "[object Response]");
  });
}

// FormData as a body is multipart/form-data, and formData() reads such a
// body back: strings as strings, a part with a filename as a File.
TEST(FormData, MultipartBodiesRoundTripAndMalformedOnesReject) {
  js_test::on_engine_stack([] {
    Realm r;
    r.eval(R"JS(
      var out = []; var fd = new FormData(); fd.append('a', 'x\ny'); fd.append('q"n', '2');
      fd.append('f', new Blob(['abc'], {type: 'text/x-a'}), 'a.txt'); fd.append('g', new Blob(['z']));
      var sent = new Response(fd); var type = sent.headers.get('content-type');
      var boundary = type.split('boundary=')[1];
      var d = '--' + boundary;
      sent.clone().text().then(t => out.push('body ' + (t === d + '\r\n' +
        'Content-Disposition: form-data; name="a"\r\n\r\nx\r\ny\r\n' + d + '\r\n' +
        'Content-Disposition: form-data; name="q%22n"\r\n\r\n2\r\n' + d + '\r\n' +
        'Content-Disposition: form-data; name="f"; filename="a.txt"\r\nContent-Type: text/x-a\r\n\r\nabc\r\n' + d + '\r\n' +
        'Content-Disposition: form-data; name="g"; filename="blob"\r\nContent-Type: application/octet-stream\r\n\r\nz\r\n' +
        d + '--\r\n')));
      sent.formData().then(back => {
        out.push('entries ' + [...back].map(e => e[0] + '=' + (typeof e[1] === 'string' ? JSON.stringify(e[1])
          : e[1].name + '/' + e[1].type + '/' + e[1].size)).join(' '));
        return back.get('f').text(); }).then(t => out.push('file ' + t));
      function parse(body, type) {
        return new Response(body, {headers: {'Content-Type': type}}).formData().then(f => [...f].join(';'), e => e.name); }
      Promise.all([
        parse('--b\r\nContent-Disposition: form-data; name="k"\r\n\r\nv\r\n--b--\r\n', 'multipart/form-data; boundary="b"'),
        parse('--b\r\nContent-Disposition: form-data; name=k\r\n\r\nv', 'multipart/form-data; boundary=b'),
        parse('--b\r\nContent-Disposition: attachment; name=k\r\n\r\nv\r\n--b--', 'multipart/form-data; boundary=b'),
        parse('--b\r\nX: 1\r\n\r\nv\r\n--b--', 'multipart/form-data; boundary=b'),
        parse('--b--', 'multipart/form-data'),
        parse('--' + 'b'.repeat(71) + '--', 'multipart/form-data; boundary=' + 'b'.repeat(71)),
        parse('a=1&b=2', 'application/x-www-form-urlencoded')]).then(v => out.push('parsed ' + v.join(' | ')));
    )JS");
    r.settle();
    EXPECT_EQ(r.eval("type.startsWith('multipart/form-data; boundary=') && boundary.length > 20"), "true");
    EXPECT_EQ(r.eval("out.sort().join('\\n')"),
              "body true\n"
              R"(entries a="x\r\ny" q"n="2" f=a.txt/text/x-a/3 g=blob/application/octet-stream/1)"
              "\nfile abc\n"
              "parsed k,v | TypeError | TypeError | TypeError | TypeError | TypeError | a,1;b,2");
    // The entry list itself: a Blob becomes a File, set replaces, a filename needs a Blob.
    EXPECT_EQ(r.eval(R"JS(
      const e = new FormData(); e.append('a', '1'); e.append('a', new File(['x'], 'n.txt')); e.set('b', 2);
      e.append('c', new Blob(['y']), 'named');
      [e.getAll('a').length, e.get('a'), e.getAll('a')[1].name, e.get('b'), e.get('c').name, e.has('c'),
       (e.delete('a'), e.has('a')), (() => { try { e.append('x', 'y', 'z'); return 'no' } catch (x) { return x.name } })()
      ].join())JS"),
              "2,1,n.txt,2,named,true,false,TypeError");
    // A Blob's File is made now and named "blob"; a renamed File keeps its time.
    EXPECT_EQ(r.eval(R"JS(
      const before = Date.now(); const t = new FormData();
      t.append('b', new Blob(['z'], {type: 'text/x-z'})); t.append('f', new File(['w'], 'old', {lastModified: 7}), 'new');
      const b = t.get('b'), f = t.get('f');
      [b instanceof File, b.name, b.type, b.lastModified >= before && b.lastModified <= Date.now(), f.name, f.lastModified].join())JS"),
              "true,blob,text/x-z,true,new,7");
  });
}

// The multipart delimiters as RFC 2046 §5.1.1 writes them: spaces and
// tabs may follow one before its line break; after the close delimiter
// only such padding and a line break or the end; anything else rejects.
// A FormData is an instance of FormData.
TEST(FormData, DelimiterPaddingAndTheCloseDelimiter) {
  js_test::on_engine_stack([] {
    struct Case {
      const char* body;
      const char* expected;
    };
    const Case cases[] = {
        {"--b \t\r\nContent-Disposition: form-data; name=\"k\"\r\n\r\nv\r\n--b--\r\n", "k,v"},
        {"--b\r\nContent-Disposition: form-data; name=\"k\"\r\n\r\nv\r\n--b\t \r\n"
         "Content-Disposition: form-data; name=\"j\"\r\n\r\nw\r\n--b-- \t\r\nepilogue", "k,v;j,w"},
        {"--b\r\nContent-Disposition: form-data; name=\"k\"\r\n\r\nv\r\n--b--", "k,v"},
        {"--b--\r\n", ""},
        {"--b--b--\r\n", "TypeError"},
        {"--b\r\nContent-Disposition: form-data; name=\"k\"\r\n\r\nv\r\n--b--x", "TypeError"},
        {"--b x\r\nContent-Disposition: form-data; name=\"k\"\r\n\r\nv\r\n--b--", "TypeError"},
    };
    for (const Case& c : cases) {
      Realm r;
      // The body's line breaks as escapes: a string literal holds none as written.
      std::string body;
      for (char ch : std::string(c.body)) body += ch == '\r' ? "\\r" : ch == '\n' ? "\\n" : std::string(1, ch);
      r.eval(std::string("var got = 'pending'; new Response('") + body +
             "', {headers: {'Content-Type': 'multipart/form-data; boundary=b'}}).formData()"
             ".then(f => got = [...f].join(';'), e => got = e.name);");
      r.settle();
      EXPECT_EQ(r.eval("got"), c.expected) << c.body;
    }
    Realm r;
    EXPECT_EQ(r.eval("[new FormData() instanceof FormData, {} instanceof FormData, new Headers() instanceof FormData].join()"),
              "true,false,false");
  });
}

// A Request reads its body as form data the same way: multipart with its
// Files, form-encoded pairs, and a TypeError for text or no body.
TEST(FormData, ARequestReadsItsBodyAsFormData) {
  js_test::on_engine_stack([] {
    Realm r;
    r.eval(R"JS(
      var got = []; const fd = new FormData(); fd.append('a', '1'); fd.append('f', new Blob(['xyz'], {type: 'text/x-y'}), 'f.txt');
      const at = 'http://127.0.0.1:1/x';
      const multi = new Request(at, {method: 'POST', body: fd});
      multi.formData().then(d => got.push(['multipart', d.get('a'), d.get('f').name, d.get('f').type, d.get('f').size, multi.bodyUsed].join()));
      new Request(at, {method: 'POST', body: new URLSearchParams('q=1&q=2')}).formData().then(d => got.push('pairs ' + d.getAll('q')));
      for (const [what, init] of [['text', {method: 'POST', body: 'x'}], ['none', undefined]])
        new Request(at, init).formData().then(() => got.push(what + ' read'), e => got.push(what + ' ' + e.name));
    )JS");
    r.settle();
    EXPECT_EQ(r.eval("got.sort().join('|')"), "multipart,1,f.txt,text/x-y,3,true|none TypeError|pairs 1,2|text TypeError");
  });
}

}  // namespace fetch_objects_test

namespace fetch_objects_test {

// One conversion serves fetch(), XMLHttpRequest.send() and new Response().
TEST(RequestBody, EachValueKindGivesItsBytesAndImpliedType) {
  js_test::on_engine_stack([] {
    Realm r;
    struct Case {
      const char* value;
      std::optional<std::string> bytes;
      std::optional<std::string> type;
    };
    const std::string text = "text/plain;charset=UTF-8";
    const Case cases[] = {
        {"undefined", std::nullopt, std::nullopt},
        {"null", std::nullopt, std::nullopt},
        {"42", "42", text},
        {"true", "true", text},
        {"({})", "[object Object]", text},
        {"'h\\u00e9'", "h\xC3\xA9", text},
        {"new Uint8Array([104, 0, 105])", std::string("h\0i", 3), std::nullopt},
        {"new Uint16Array([0x6968]).buffer", "hi", std::nullopt},
        {"new URLSearchParams('a=1&b=x y')", "a=1&b=x+y", "application/x-www-form-urlencoded;charset=UTF-8"},
    };
    for (const Case& c : cases) {
      js::Completion v = js::compile_and_run(r.vm, c.value, js::Env::new_root());
      ASSERT_FALSE(v.thrown) << c.value;
      std::optional<std::string> type;
      EXPECT_EQ(js::request_body_bytes(v.value, type), c.bytes) << c.value;
      EXPECT_EQ(type, c.type) << c.value;
    }
  });
}

}  // namespace fetch_objects_test
