// Builds the library pages: each template in pages/ with its
// <script src="npm:PATH"></script> tags replaced by the package file inlined,
// as a site that bundles its libraries into the page serves it. A last script
// takes the scripts out of the document once they have run, so the dumps
// hold the markup the page made and none of the code that made it.
//
//   node build_pages.js OUT_DIR [NAME...]
"use strict";
const fs = require("fs");
const path = require("path");

const here = __dirname;
const modules = path.join(here, "node_modules");
const marker = /<script src="npm:([^"]+)"><\/script>/g;
const dropScripts = '<script>for (const s of document.querySelectorAll("script")) s.remove()</script>\n';

function inlined(file) {
  const code = fs.readFileSync(path.join(modules, file), "utf8");
  // A script's text ends at the first "</script"; none of the builds holds one.
  if (/<\/script/i.test(code)) throw new Error(file + " holds </script");
  return '<script data-lib="' + file + '">' + code + "</script>";
}

function main() {
  const [out, ...names] = process.argv.slice(2);
  if (!out) {
    console.error("usage: node build_pages.js OUT_DIR [NAME...]");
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
    const page = template.replace(marker, (_, file) => inlined(file)) + dropScripts;
    fs.writeFileSync(path.join(out, f), page);
  }
}

main();
