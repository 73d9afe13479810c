#!/usr/bin/env bash
# Writes engine/core-js/tests/data/early_errors/verdicts.txt from cases.txt:
# for each case, whether node compiles it as a classic script ("ok") or
# refuses it ("SyntaxError"), a tab, then the case as written; the cases of a
# group whose title starts "module:" are compiled as modules. Run by hand
# after changing cases.txt; the test reads only the recorded verdicts.
set -euo pipefail
dir="$(dirname "$0")/../engine/core-js/tests/data/early_errors"
node --experimental-vm-modules --no-warnings -e '
const fs = require("fs"), vm = require("vm");
const out = [];
let module = false;
for (const line of fs.readFileSync(process.argv[1], "utf8").split("\n")) {
  if (line.startsWith("## ")) { out.push(line); module = line.startsWith("## module:"); continue; }
  if (line === "" || line.startsWith("#")) continue;
  let verdict = "ok";
  const text = line.replaceAll("\u21b5", "\n");
  try { if (module) new vm.SourceTextModule(text); else new vm.Script(text); }
  catch (e) { verdict = e.name; }
  out.push(verdict + "\t" + line);
}
fs.writeFileSync(process.argv[2], out.join("\n") + "\n");
' "$dir/cases.txt" "$dir/verdicts.txt"
