// XPath 1.0 over the document (DOM Standard §8, "XPath"): XPathEvaluator,
// XPathExpression and XPathResult, which document.evaluate and
// document.createExpression call into. An expression is parsed once into a
// tree of plain records (its nesting and length bounded) and evaluated over
// the nodes' own members; a run visits a bounded number of nodes.
(function () {
  var g = globalThis;
  if (typeof g.XPathEvaluator === "function") return;

  var kMaxExpressionLength = 65536;
  var kMaxNesting = 64;
  var kMaxVisits = 4000000;

  var syntaxError = function (text) {
    return new DOMException("The string '" + text + "' is not a valid XPath expression.", "SyntaxError");
  };

  // ---- Tokens (XPath 1.0 §3.7) ----
  var isNameStart = function (c) { return /[A-Za-z_\u00C0-\uFFFF]/.test(c); };
  var isNameChar = function (c) { return /[A-Za-z0-9_.\-\u00B7\u00C0-\uFFFF]/.test(c); };

  var tokenize = function (text) {
    var tokens = [];
    var i = 0;
    var n = text.length;
    while (i < n) {
      var c = text[i];
      if (c === " " || c === "\t" || c === "\n" || c === "\r") { i++; continue; }
      var two = text.substr(i, 2);
      if (two === "//" || two === "::" || two === ".." || two === "!=" || two === "<=" || two === ">=") {
        tokens.push({ t: two }); i += 2; continue;
      }
      if ("/()[]@,|+-=<>*$".indexOf(c) >= 0) { tokens.push({ t: c }); i++; continue; }
      if (c === "\"" || c === "'") {
        var end = text.indexOf(c, i + 1);
        if (end < 0) throw syntaxError(text);
        tokens.push({ t: "str", v: text.slice(i + 1, end) }); i = end + 1; continue;
      }
      if (/[0-9]/.test(c) || (c === "." && /[0-9]/.test(text[i + 1] || ""))) {
        var m = /^[0-9]*(\.[0-9]*)?/.exec(text.slice(i, i + 400))[0];
        tokens.push({ t: "num", v: Number(m) }); i += m.length; continue;
      }
      if (c === ".") { tokens.push({ t: "." }); i++; continue; }
      if (isNameStart(c)) {
        var j = i + 1;
        while (j < n && isNameChar(text[j])) j++;
        var name = text.slice(i, j);
        // A QName's prefix, or prefix:* (never the axis separator "::").
        if (text[j] === ":" && text[j + 1] !== ":") {
          if (text[j + 1] === "*") { tokens.push({ t: "name", v: name + ":*" }); i = j + 2; continue; }
          if (isNameStart(text[j + 1] || "")) {
            var k = j + 2;
            while (k < n && isNameChar(text[k])) k++;
            name = text.slice(i, k); j = k;
          }
        }
        tokens.push({ t: "name", v: name }); i = j; continue;
      }
      throw syntaxError(text);
    }
    return tokens;
  };

  // ---- Grammar (XPath 1.0 §2, §3) into records ----
  var kAxes = ["ancestor", "ancestor-or-self", "attribute", "child", "descendant", "descendant-or-self",
               "following", "following-sibling", "namespace", "parent", "preceding", "preceding-sibling", "self"];
  var kNodeTypes = ["node", "text", "comment", "processing-instruction"];

  var parse = function (text) {
    if (text.length > kMaxExpressionLength) throw syntaxError(text.slice(0, 64));
    var tokens = tokenize(text);
    var at = 0;
    var depth = 0;
    var peek = function (o) { return tokens[at + (o || 0)]; };
    var is = function (t, o) { var k = peek(o); return k !== undefined && k.t === t; };
    var isName = function (v, o) { var k = peek(o); return k !== undefined && k.t === "name" && k.v === v; };
    var expect = function (t) { if (!is(t)) throw syntaxError(text); return tokens[at++]; };
    // An operator name is one only where an operator may stand (§3.7): after
    // a token that ends an operand.
    var operatorNamed = function (v) { return isName(v) && operandEnded(); };
    var nested = function (f) {
      if (++depth > kMaxNesting) throw syntaxError(text.slice(0, 64));
      var r = f();
      depth--;
      return r;
    };
    var binary = function (next, ops) {
      return function () {
        var left = next();
        for (;;) {
          var op = null;
          for (var i = 0; i < ops.length; i++) {
            var o = ops[i];
            if (/^[a-z]/.test(o) ? operatorNamed(o) : (is(o) && !(o === "*" && !operandEnded()))) { op = o; break; }
          }
          if (!op) return left;
          at++;
          left = { k: "op", op: op, a: left, b: next() };
        }
      };
    };
    var operandEnded = function () {
      if (at === 0) return false;
      var before = tokens[at - 1].t;
      return before === ")" || before === "]" || before === "str" || before === "num" || before === "." ||
             before === ".." || before === "*" || before === "name";
    };
    var orExpr = function () { return nested(function () { return orLevel(); }); };
    var unary = function () {
      if (is("-")) { at++; return { k: "neg", a: nested(unary) }; }
      return union();
    };
    var mult = binary(unary, ["*", "div", "mod"]);
    var add = binary(mult, ["+", "-"]);
    var rel = binary(add, ["<=", ">=", "<", ">"]);
    var eq = binary(rel, ["=", "!="]);
    var andLevel = binary(eq, ["and"]);
    var orLevel = binary(andLevel, ["or"]);
    var union = function () {
      var left = path();
      while (is("|")) { at++; left = { k: "union", a: left, b: path() }; }
      return left;
    };
    var startsStep = function () {
      return is(".") || is("..") || is("@") || is("*") ||
             (is("name") && !is("(", 1)) || (is("name") && kNodeTypes.indexOf(peek().v) >= 0 && is("(", 1)) ||
             (is("name") && is("::", 1));
    };
    var path = function () {
      if (is("/") || is("//")) {
        var steps = [];
        if (is("/")) {
          at++;
          if (startsStep()) relative(steps);
        } else {
          at++;
          steps.push({ axis: "descendant-or-self", test: { type: "node" }, preds: [] });
          relative(steps);
        }
        return { k: "path", absolute: true, steps: steps };
      }
      if (startsStep()) {
        var own = [];
        relative(own);
        return { k: "path", absolute: false, steps: own };
      }
      var filter = primary();
      var preds = predicates();
      if (preds.length) filter = { k: "filter", a: filter, preds: preds };
      if (is("/") || is("//")) {
        var rest = [];
        if (is("//")) rest.push({ axis: "descendant-or-self", test: { type: "node" }, preds: [] });
        at++;
        relative(rest);
        return { k: "path", from: filter, steps: rest };
      }
      return filter;
    };
    var relative = function (steps) {
      steps.push(step());
      while (is("/") || is("//")) {
        if (is("//")) steps.push({ axis: "descendant-or-self", test: { type: "node" }, preds: [] });
        at++;
        steps.push(step());
      }
    };
    var step = function () {
      if (is(".")) { at++; return { axis: "self", test: { type: "node" }, preds: [] }; }
      if (is("..")) { at++; return { axis: "parent", test: { type: "node" }, preds: [] }; }
      var axis = "child";
      if (is("@")) { at++; axis = "attribute"; }
      else if (is("name") && is("::", 1)) {
        axis = peek().v;
        if (kAxes.indexOf(axis) < 0) throw syntaxError(text);
        at += 2;
      }
      var test;
      if (is("*")) { at++; test = { type: "name", name: "*" }; }
      else if (is("name") && kNodeTypes.indexOf(peek().v) >= 0 && is("(", 1)) {
        var type = tokens[at].v;
        at += 2;
        var literal;
        if (type === "processing-instruction" && is("str")) literal = tokens[at++].v;
        expect(")");
        test = { type: type, literal: literal };
      } else if (is("name")) test = { type: "name", name: tokens[at++].v };
      else throw syntaxError(text);
      return { axis: axis, test: test, preds: predicates() };
    };
    var predicates = function () {
      var preds = [];
      while (is("[")) { at++; preds.push(orExpr()); expect("]"); }
      return preds;
    };
    var primary = function () {
      var k = peek();
      if (k === undefined) throw syntaxError(text);
      if (k.t === "$") throw syntaxError(text);
      if (k.t === "(") { at++; var inner = orExpr(); expect(")"); return inner; }
      if (k.t === "str") { at++; return { k: "lit", v: k.v }; }
      if (k.t === "num") { at++; return { k: "lit", v: k.v }; }
      if (k.t === "name" && is("(", 1)) {
        if (!Object.prototype.hasOwnProperty.call(functions, k.v)) throw syntaxError(text);
        at += 2;
        var args = [];
        if (!is(")")) {
          args.push(orExpr());
          while (is(",")) { at++; args.push(orExpr()); }
        }
        expect(")");
        return { k: "call", name: k.v, args: args };
      }
      throw syntaxError(text);
    };
    var tree = orExpr();
    if (at !== tokens.length) throw syntaxError(text);
    return tree;
  };

  // ---- Nodes ----
  var ATTRIBUTE = 2;
  var isNodeSet = function (v) { return Array.isArray(v); };
  var ownerOf = function (n) { return n.nodeType === ATTRIBUTE ? n.ownerElement : n; };
  var documentOrder = function (a, b) {
    if (a === b) return 0;
    var ka = ownerOf(a), kb = ownerOf(b);
    if (ka === kb) {
      if (a.nodeType === ATTRIBUTE && b.nodeType === ATTRIBUTE) return 0;
      return a.nodeType === ATTRIBUTE ? 1 : -1;
    }
    if (!ka || !kb) return 0;
    var pos = ka.compareDocumentPosition(kb);
    if (pos & 4) return -1;
    if (pos & 2) return 1;
    return 0;
  };
  // Duplicates dropped (attributes by owner and name), then document order.
  var ordered = function (nodes) {
    var seen = new Set();
    var attrs = new Map();
    var out = [];
    for (var i = 0; i < nodes.length; i++) {
      var n = nodes[i];
      if (n.nodeType === ATTRIBUTE) {
        var names = attrs.get(n.ownerElement);
        if (!names) attrs.set(n.ownerElement, names = new Set());
        if (names.has(n.name)) continue;
        names.add(n.name);
      } else {
        if (seen.has(n)) continue;
        seen.add(n);
      }
      out.push(n);
    }
    return out.sort(documentOrder);
  };
  var stringValue = function (n) {
    switch (n.nodeType) {
      case 9: return n.documentElement ? n.documentElement.textContent : "";
      case ATTRIBUTE: return n.value;
      case 1: case 11: return n.textContent;
      default: return n.data === undefined ? "" : String(n.data);
    }
  };
  var nodeName = function (n) {
    if (n.nodeType === 1) return n.prefix ? n.prefix + ":" + n.localName : n.localName;
    if (n.nodeType === ATTRIBUTE) return n.name;
    if (n.nodeType === 7) return n.target;
    return "";
  };
  var localName = function (n) {
    if (n.nodeType === 1 || n.nodeType === ATTRIBUTE) return n.localName || "";
    if (n.nodeType === 7) return n.target;
    return "";
  };

  // ---- Values (XPath 1.0 §4) ----
  var toStr = function (v) {
    if (isNodeSet(v)) return v.length ? stringValue(v[0]) : "";
    if (typeof v === "number") {
      if (v !== v) return "NaN";
      if (v === Infinity) return "Infinity";
      if (v === -Infinity) return "-Infinity";
      if (Number.isInteger(v)) return String(v === 0 ? 0 : v);
      return String(v);
    }
    return String(v);
  };
  var toNum = function (v) {
    if (typeof v === "number") return v;
    if (typeof v === "boolean") return v ? 1 : 0;
    var s = toStr(v).trim();
    return /^-?([0-9]+(\.[0-9]*)?|\.[0-9]+)$/.test(s) ? Number(s) : NaN;
  };
  var toBool = function (v) {
    if (isNodeSet(v)) return v.length > 0;
    if (typeof v === "number") return v !== 0 && v === v;
    if (typeof v === "string") return v.length > 0;
    return !!v;
  };
  var compare = function (op, a, b) {
    // §3.4: a node-set compares through each of its nodes' string-values.
    if (isNodeSet(a) || isNodeSet(b)) {
      if (isNodeSet(a) && isNodeSet(b)) {
        var bs = b.map(stringValue);
        return a.some(function (x) { var sx = stringValue(x); return bs.some(function (y) { return compare(op, sx, y); }); });
      }
      var set = isNodeSet(a) ? a : b;
      var other = isNodeSet(a) ? b : a;
      return set.some(function (x) {
        var value = typeof other === "number" ? toNum(stringValue(x)) : typeof other === "boolean" ? toBool([x]) : stringValue(x);
        return isNodeSet(a) ? compare(op, value, other) : compare(op, other, value);
      });
    }
    if (op === "=" || op === "!=") {
      var same;
      if (typeof a === "boolean" || typeof b === "boolean") same = toBool(a) === toBool(b);
      else if (typeof a === "number" || typeof b === "number") same = toNum(a) === toNum(b);
      else same = toStr(a) === toStr(b);
      return op === "=" ? same : !same;
    }
    var x = toNum(a), y = toNum(b);
    return op === "<" ? x < y : op === "<=" ? x <= y : op === ">" ? x > y : x >= y;
  };

  // ---- Functions (XPath 1.0 §4) ----
  var one = function (ctx, args, i) { return args.length > i ? args[i] : [ctx.node]; };
  var functions = {
    "last": function (ctx) { return ctx.size; },
    "position": function (ctx) { return ctx.position; },
    "count": function (ctx, a) { if (!isNodeSet(a[0])) throw new TypeError("count() needs a node-set"); return a[0].length; },
    "local-name": function (ctx, a) { var s = one(ctx, a, 0); return s.length ? localName(s[0]) : ""; },
    "namespace-uri": function (ctx, a) { var s = one(ctx, a, 0); return s.length && s[0].namespaceURI ? s[0].namespaceURI : ""; },
    "name": function (ctx, a) { var s = one(ctx, a, 0); return s.length ? nodeName(s[0]) : ""; },
    "string": function (ctx, a) { return toStr(one(ctx, a, 0)); },
    "concat": function (ctx, a) { return a.map(toStr).join(""); },
    "starts-with": function (ctx, a) { return toStr(a[0]).startsWith(toStr(a[1])); },
    "ends-with": function (ctx, a) { return toStr(a[0]).endsWith(toStr(a[1])); },
    "contains": function (ctx, a) { return toStr(a[0]).indexOf(toStr(a[1])) >= 0; },
    "substring-before": function (ctx, a) { var s = toStr(a[0]), i = s.indexOf(toStr(a[1])); return i < 0 ? "" : s.slice(0, i); },
    "substring-after": function (ctx, a) {
      var s = toStr(a[0]), t = toStr(a[1]), i = s.indexOf(t); return i < 0 ? "" : s.slice(i + t.length);
    },
    "substring": function (ctx, a) {
      var s = Array.from(toStr(a[0]));
      var start = Math.round(toNum(a[1]));
      var end = a.length > 2 ? start + Math.round(toNum(a[2])) : Infinity;
      var out = "";
      for (var i = 0; i < s.length; i++) if (i + 1 >= start && i + 1 < end) out += s[i];
      return out;
    },
    "string-length": function (ctx, a) { return Array.from(toStr(one(ctx, a, 0))).length; },
    "normalize-space": function (ctx, a) { return toStr(one(ctx, a, 0)).replace(/[ \t\r\n]+/g, " ").replace(/^ | $/g, ""); },
    "translate": function (ctx, a) {
      var from = Array.from(toStr(a[1])), to = Array.from(toStr(a[2]));
      return Array.from(toStr(a[0])).map(function (c) {
        var i = from.indexOf(c); return i < 0 ? c : i < to.length ? to[i] : "";
      }).join("");
    },
    "boolean": function (ctx, a) { return toBool(a[0]); },
    "not": function (ctx, a) { return !toBool(a[0]); },
    "true": function () { return true; },
    "false": function () { return false; },
    "lang": function (ctx, a) {
      var want = toStr(a[0]).toLowerCase();
      for (var n = ownerOf(ctx.node); n && n.nodeType === 1; n = n.parentNode) {
        var l = n.getAttributeNS("http://www.w3.org/XML/1998/namespace", "lang");
        if (l !== null) {
          l = l.toLowerCase();
          return l === want || l.startsWith(want + "-");
        }
      }
      return false;
    },
    "number": function (ctx, a) { return toNum(one(ctx, a, 0)); },
    "sum": function (ctx, a) {
      if (!isNodeSet(a[0])) throw new TypeError("sum() needs a node-set");
      return a[0].reduce(function (t, n) { return t + toNum(stringValue(n)); }, 0);
    },
    "floor": function (ctx, a) { return Math.floor(toNum(a[0])); },
    "ceiling": function (ctx, a) { return Math.ceil(toNum(a[0])); },
    "round": function (ctx, a) { var x = toNum(a[0]); return x !== x || !isFinite(x) ? x : Math.floor(x + 0.5); },
    "id": function (ctx, a) {
      var doc = ctx.node.nodeType === 9 ? ctx.node : ownerOf(ctx.node).ownerDocument;
      var ids = isNodeSet(a[0]) ? a[0].map(stringValue).join(" ") : toStr(a[0]);
      var found = [];
      ids.split(/[ \t\r\n]+/).forEach(function (id) { var e = id && doc.getElementById(id); if (e) found.push(e); });
      return ordered(found);
    },
  };

  // ---- Evaluation ----
  var Run = function (resolver) { this.resolver = resolver; this.visits = 0; };
  Run.prototype.visit = function () {
    if (++this.visits > kMaxVisits) throw new DOMException("The XPath expression visits too many nodes.", "NotSupportedError");
  };
  Run.prototype.namespaceOf = function (prefix) {
    var r = this.resolver;
    var uri = null;
    if (typeof r === "function") uri = r(prefix);
    else if (r && typeof r.lookupNamespaceURI === "function") uri = r.lookupNamespaceURI(prefix);
    if (uri === null || uri === undefined || uri === "")
      throw new DOMException("The prefix '" + prefix + "' is not bound to a namespace.", "NamespaceError");
    return String(uri);
  };
  Run.prototype.matches = function (node, test, axis) {
    var type = node.nodeType;
    switch (test.type) {
      case "node": return true;
      case "text": return type === 3 || type === 4;
      case "comment": return type === 8;
      case "processing-instruction": return type === 7 && (test.literal === undefined || node.target === test.literal);
    }
    // A name test picks the axis's principal node type (§2.3).
    var principal = axis === "attribute" ? ATTRIBUTE : 1;
    if (type !== principal) return false;
    var name = test.name;
    if (name === "*") return true;
    var colon = name.indexOf(":");
    if (colon >= 0) {
      var uri = this.namespaceOf(name.slice(0, colon));
      var local = name.slice(colon + 1);
      return node.namespaceURI === uri && (local === "*" || node.localName === local);
    }
    // In an HTML document an HTML element's name is matched without case.
    if (type === 1 && node.namespaceURI === "http://www.w3.org/1999/xhtml" && node.ownerDocument &&
        node.ownerDocument.contentType === "text/html")
      return node.localName === name.toLowerCase();
    if (type === ATTRIBUTE) return node.localName === name && !node.namespaceURI;
    return node.localName === name && (type !== 1 || !node.namespaceURI ||
                                       node.namespaceURI === "http://www.w3.org/1999/xhtml");
  };
  // The nodes of one axis from `node`, in the axis's own order (reverse
  // axes nearest first).
  Run.prototype.axis = function (axis, node) {
    var self = this;
    var out = [];
    var add = function (n) { self.visit(); out.push(n); };
    var descend = function (root) {
      var stack = [];
      for (var c = root.lastChild; c; c = c.previousSibling) stack.push(c);
      while (stack.length) {
        var n = stack.pop();
        add(n);
        for (var k = n.lastChild; k; k = k.previousSibling) stack.push(k);
      }
    };
    var parentOf = function (n) { return n.nodeType === ATTRIBUTE ? n.ownerElement : n.parentNode; };
    var n;
    switch (axis) {
      case "self": add(node); break;
      case "child": if (node.nodeType !== ATTRIBUTE) for (n = node.firstChild; n; n = n.nextSibling) add(n); break;
      case "descendant": if (node.nodeType !== ATTRIBUTE) descend(node); break;
      case "descendant-or-self": add(node); if (node.nodeType !== ATTRIBUTE) descend(node); break;
      case "parent": if (parentOf(node)) add(parentOf(node)); break;
      case "ancestor": for (n = parentOf(node); n; n = n.parentNode) add(n); break;
      case "ancestor-or-self": add(node); for (n = parentOf(node); n; n = n.parentNode) add(n); break;
      case "attribute":
        if (node.nodeType === 1) {
          var attrs = node.attributes;
          for (var i = 0; i < attrs.length; i++)
            if (attrs[i].namespaceURI !== "http://www.w3.org/2000/xmlns/") add(attrs[i]);
        }
        break;
      case "following-sibling": if (node.nodeType !== ATTRIBUTE) for (n = node.nextSibling; n; n = n.nextSibling) add(n); break;
      case "preceding-sibling": if (node.nodeType !== ATTRIBUTE) for (n = node.previousSibling; n; n = n.previousSibling) add(n); break;
      case "following":
        for (n = ownerOf(node); n; n = n.parentNode) {
          if (n === ownerOf(node) && node.nodeType === ATTRIBUTE) descend(n);
          for (var s = n.nextSibling; s; s = s.nextSibling) { add(s); descend(s); }
        }
        break;
      case "preceding": {
        var ancestors = new Set();
        for (n = parentOf(node); n; n = n.parentNode) ancestors.add(n);
        var root = ownerOf(node);
        while (root.parentNode) root = root.parentNode;
        var before = [];
        var stack = [root];
        while (stack.length) {
          var m = stack.pop();
          self.visit();
          if (m === ownerOf(node)) break;
          if (m !== root && !ancestors.has(m)) before.push(m);
          for (var k = m.lastChild; k; k = k.previousSibling) stack.push(k);
        }
        out = before.reverse();
        break;
      }
      case "namespace": break;
    }
    return out;
  };
  Run.prototype.filter = function (nodes, preds, reverse) {
    for (var p = 0; p < preds.length; p++) {
      var kept = [];
      for (var i = 0; i < nodes.length; i++) {
        var ctx = { node: nodes[i], position: i + 1, size: nodes.length };
        var v = this.eval(preds[p], ctx);
        if (typeof v === "number" ? v === i + 1 : toBool(v)) kept.push(nodes[i]);
      }
      nodes = kept;
    }
    return nodes;
  };
  Run.prototype.steps = function (contexts, steps) {
    for (var s = 0; s < steps.length; s++) {
      var step = steps[s];
      var reverse = /^(ancestor|preceding)/.test(step.axis);
      var next = [];
      for (var c = 0; c < contexts.length; c++) {
        var self = this;
        var picked = this.axis(step.axis, contexts[c]).filter(function (n) { return self.matches(n, step.test, step.axis); });
        picked = this.filter(picked, step.preds, reverse);
        for (var i = 0; i < picked.length; i++) next.push(picked[i]);
      }
      contexts = contexts.length > 1 || reverse ? ordered(next) : next;
    }
    return contexts;
  };
  Run.prototype.eval = function (e, ctx) {
    switch (e.k) {
      case "lit": return e.v;
      case "neg": return -toNum(this.eval(e.a, ctx));
      case "call": {
        var args = [];
        for (var i = 0; i < e.args.length; i++) args.push(this.eval(e.args[i], ctx));
        return functions[e.name](ctx, args);
      }
      case "union": {
        var a = this.eval(e.a, ctx), b = this.eval(e.b, ctx);
        if (!isNodeSet(a) || !isNodeSet(b)) throw new TypeError("The operands of '|' must be node-sets.");
        return ordered(a.concat(b));
      }
      case "filter": {
        var set = this.eval(e.a, ctx);
        if (!isNodeSet(set)) throw new TypeError("A predicate filters a node-set only.");
        return this.filter(set, e.preds, false);
      }
      case "path": {
        var start;
        if (e.from) {
          start = this.eval(e.from, ctx);
          if (!isNodeSet(start)) throw new TypeError("A path starts from a node-set only.");
        } else if (e.absolute) {
          var root = ownerOf(ctx.node);
          while (root.parentNode) root = root.parentNode;
          start = [root];
        } else start = [ctx.node];
        return this.steps(start, e.steps);
      }
      case "op": {
        if (e.op === "or") return toBool(this.eval(e.a, ctx)) || toBool(this.eval(e.b, ctx));
        if (e.op === "and") return toBool(this.eval(e.a, ctx)) && toBool(this.eval(e.b, ctx));
        var x = this.eval(e.a, ctx), y = this.eval(e.b, ctx);
        switch (e.op) {
          case "+": return toNum(x) + toNum(y);
          case "-": return toNum(x) - toNum(y);
          case "*": return toNum(x) * toNum(y);
          case "div": return toNum(x) / toNum(y);
          case "mod": return toNum(x) % toNum(y);
          default: return compare(e.op, x, y);
        }
      }
    }
    throw new TypeError("bad XPath expression record");
  };

  // ---- The interfaces (DOM Standard §8.3 to §8.5) ----
  var kTypes = {
    ANY_TYPE: 0, NUMBER_TYPE: 1, STRING_TYPE: 2, BOOLEAN_TYPE: 3, UNORDERED_NODE_ITERATOR_TYPE: 4,
    ORDERED_NODE_ITERATOR_TYPE: 5, UNORDERED_NODE_SNAPSHOT_TYPE: 6, ORDERED_NODE_SNAPSHOT_TYPE: 7,
    ANY_UNORDERED_NODE_TYPE: 8, FIRST_ORDERED_NODE_TYPE: 9,
  };
  var making = false;
  var results = new WeakMap();
  var expressions = new WeakMap();
  var own = function (map, self, what) {
    var r = map.get(self);
    if (!r) throw new TypeError("Illegal invocation: not an " + what);
    return r;
  };
  var wrongType = function (what) {
    return new TypeError("The result type is not " + what + ".");
  };

  // The interfaces' members live on their prototypes; the constructors of
  // XPathResult and XPathExpression are not for script to call.
  var defineMembers = function (proto, getters, methods) {
    Object.keys(getters).forEach(function (name) {
      Object.defineProperty(proto, name, { get: getters[name], enumerable: true, configurable: true });
    });
    Object.keys(methods).forEach(function (name) {
      Object.defineProperty(proto, name, { value: methods[name], writable: true, enumerable: true, configurable: true });
    });
  };
  var XPathResult = function XPathResult() {
    if (!making) throw new TypeError("Illegal constructor");
  };
  defineMembers(XPathResult.prototype, {
    resultType: function () { return own(results, this, "XPathResult").type; },
    numberValue: function () {
      var r = own(results, this, "XPathResult");
      if (r.type !== 1) throw wrongType("a number");
      return r.value;
    },
    stringValue: function () {
      var r = own(results, this, "XPathResult");
      if (r.type !== 2) throw wrongType("a string");
      return r.value;
    },
    booleanValue: function () {
      var r = own(results, this, "XPathResult");
      if (r.type !== 3) throw wrongType("a boolean");
      return r.value;
    },
    singleNodeValue: function () {
      var r = own(results, this, "XPathResult");
      if (r.type !== 8 && r.type !== 9) throw wrongType("a single node");
      return r.nodes.length ? r.nodes[0] : null;
    },
    invalidIteratorState: function () {
      var r = own(results, this, "XPathResult");
      return (r.type === 4 || r.type === 5) && r.invalid;
    },
    snapshotLength: function () {
      var r = own(results, this, "XPathResult");
      if (r.type !== 6 && r.type !== 7) throw wrongType("a snapshot");
      return r.nodes.length;
    },
  }, {
    iterateNext: function iterateNext() {
      var r = own(results, this, "XPathResult");
      if (r.type !== 4 && r.type !== 5) throw wrongType("an iterator");
      return r.next < r.nodes.length ? r.nodes[r.next++] : null;
    },
    snapshotItem: function snapshotItem(index) {
      var r = own(results, this, "XPathResult");
      if (r.type !== 6 && r.type !== 7) throw wrongType("a snapshot");
      index = Number(index);
      return index >= 0 && index < r.nodes.length ? r.nodes[Math.floor(index)] : null;
    },
  });
  Object.keys(kTypes).forEach(function (name) {
    var d = { value: kTypes[name], writable: false, enumerable: true, configurable: false };
    Object.defineProperty(XPathResult, name, d);
    Object.defineProperty(XPathResult.prototype, name, d);
  });

  var makeResult = function (value, type) {
    type = Number(type) || 0;
    if (type < 0 || type > 9) throw new DOMException("The result type is not one XPathResult defines.", "NotSupportedError");
    if (type === 0) type = isNodeSet(value) ? 4 : typeof value === "number" ? 1 : typeof value === "string" ? 2 : 3;
    var record = { type: type, nodes: [], next: 0, invalid: false };
    if (type === 1) record.value = toNum(value);
    else if (type === 2) record.value = toStr(value);
    else if (type === 3) record.value = toBool(value);
    else {
      if (!isNodeSet(value)) throw new TypeError("The expression does not give a node-set.");
      record.nodes = value.slice();
    }
    making = true;
    var result;
    try { result = new XPathResult(); } finally { making = false; }
    results.set(result, record);
    return result;
  };

  var isNode = function (v) { return v !== null && typeof v === "object" && typeof v.nodeType === "number"; };

  var XPathExpression = function XPathExpression() {
    if (!making) throw new TypeError("Illegal constructor");
  };
  defineMembers(XPathExpression.prototype, {}, {
    evaluate: function evaluate(contextNode, type, result) {
      var e = own(expressions, this, "XPathExpression");
      if (!isNode(contextNode)) throw new TypeError("The context is not a node.");
      var value = new Run(e.resolver).eval(e.tree, { node: contextNode, position: 1, size: 1 });
      return makeResult(value, type);
    },
  });

  var makeExpression = function (text, resolver) {
    var tree = parse(String(text));
    making = true;
    var expression;
    try { expression = new XPathExpression(); } finally { making = false; }
    expressions.set(expression, { tree: tree, resolver: resolver === undefined ? null : resolver });
    return expression;
  };

  var XPathEvaluator = function XPathEvaluator() {
    if (!new.target) throw new TypeError("Failed to construct 'XPathEvaluator': Please use the 'new' operator.");
  };
  defineMembers(XPathEvaluator.prototype, {}, {
    createExpression: function createExpression(expression, resolver) { return makeExpression(expression, resolver); },
    createNSResolver: function createNSResolver(nodeResolver) { return nodeResolver; },
    evaluate: function evaluate(expression, contextNode, resolver, type, result) {
      return makeExpression(expression, resolver).evaluate(contextNode, type, result);
    },
  });

  g.XPathResult = XPathResult;
  g.XPathExpression = XPathExpression;
  g.XPathEvaluator = XPathEvaluator;
})();
