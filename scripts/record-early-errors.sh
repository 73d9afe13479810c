#!/usr/bin/env bash
# Writes engine/core-js/tests/data/early_errors/verdicts.txt from cases.txt:
# for each case, whether node compiles it as a classic script ("ok") or
# refuses it ("SyntaxError"), a tab, then the case as written. Run by hand
# after changing cases.txt; the test reads only the recorded verdicts.
set -euo pipefail
dir="$(dirname "$0")/../engine/core-js/tests/data/early_errors"
node -e '
const fs = require("fs"), vm = require("vm");
const out = [];
for (const line of fs.readFileSync(process.argv[1], "utf8").split("\n")) {
  if (line.startsWith("## ")) { out.push(line); continue; }
  if (line === "" || line.startsWith("#")) continue;
  let verdict = "ok";
  try { new vm.Script(line.replaceAll("\u21b5", "\n")); }
  catch (e) { verdict = e.name; }
  out.push(verdict + "\t" + line);
}
fs.writeFileSync(process.argv[2], out.join("\n") + "\n");
' "$dir/cases.txt" "$dir/verdicts.txt"
