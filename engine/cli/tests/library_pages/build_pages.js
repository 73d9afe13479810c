// Builds the library pages: each template in pages/ with its
// <script src="npm:PATH"></script> tags replaced by the package file inlined,
// as a site that bundles its libraries into the page serves it. A last script
// takes the scripts out of the document once they have run, so the dumps
// hold the markup the page made and none of the code that made it.
//
//   node build_pages.js [--catch-errors] OUT_DIR [NAME...]
//
// --catch-errors puts a first script in each page that prints, as console
// lines, the exceptions thrown by timer and frame callbacks and the promise
// rejections nobody handled, for a look at what a page trips over.
"use strict";
const fs = require("fs");
const path = require("path");

const here = __dirname;
const modules = path.join(here, "node_modules");
const marker = /<script src="npm:([^"]+)"><\/script>/g;
// The callbacks are wrapped by plain assignments to the global names, so they
// take whether the names are the window's properties or bindings of their own.
const catchErrors =
  "<script>(() => {\n" +
  "  const report = (where, e) => console.log(\"Uncaught (in \" + where + \") \" + (e && e.stack ? e.stack.split(\"\\n\")[0] : e));\n" +
  "  const wrap = (original, where) => function (callback, ...rest) {\n" +
  "    if (typeof callback !== \"function\") return original.call(this, callback, ...rest);\n" +
  "    return original.call(this, function (...args) { try { return callback.apply(this, args); } catch (e) { report(where, e); throw e; } }, ...rest);\n" +
  "  };\n" +
  "  setTimeout = wrap(setTimeout, \"setTimeout\");\n" +
  "  setInterval = wrap(setInterval, \"setInterval\");\n" +
  "  if (typeof requestAnimationFrame === \"function\") requestAnimationFrame = wrap(requestAnimationFrame, \"requestAnimationFrame\");\n" +
  "  queueMicrotask = wrap(queueMicrotask, \"queueMicrotask\");\n" +
  "  addEventListener(\"unhandledrejection\", (event) => report(\"promise\", event.reason));\n" +
  "})();</script>";
const dropScripts = '<script>for (const s of document.querySelectorAll("script")) s.remove()</script>\n';

function inlined(file) {
  const code = fs.readFileSync(path.join(modules, file), "utf8");
  // A script's text ends at the first "</script"; none of the builds holds one.
  if (/<\/script/i.test(code)) throw new Error(file + " holds </script");
  return '<script data-lib="' + file + '">' + code + "</script>";
}

function main() {
  const args = process.argv.slice(2);
  const catching = args[0] === "--catch-errors";
  const [out, ...names] = catching ? args.slice(1) : args;
  if (!out) {
    console.error("usage: node build_pages.js [--catch-errors] OUT_DIR [NAME...]");
    process.exit(2);
  }
  if (!fs.existsSync(modules)) {
    console.error("build_pages.js: " + modules + " is missing: run scripts/install-deps.sh");
    process.exit(1);
  }
  fs.mkdirSync(out, { recursive: true });
  const pages = path.join(here, "pages");
  const wanted = names.length ? names.map((n) => n + ".html") : fs.readdirSync(pages).filter((f) => f.endsWith(".html"));
  for (const f of wanted.sort()) {
    const template = fs.readFileSync(path.join(pages, f), "utf8");
    let page = template.replace(marker, (_, file) => inlined(file)) + dropScripts;
    // First in the head, where the last script's sweep takes it out again.
    if (catching) page = page.replace(/<head>/i, (head) => head + catchErrors);
    fs.writeFileSync(path.join(out, f), page);
  }
}

main();
