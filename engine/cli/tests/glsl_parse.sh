#!/usr/bin/env bash
# ombrix-cli glsl-parse over a corpus of #version 100 shaders, each first
# judged by Khronos's reference compiler (glslangValidator, Debian
# glslang-tools): accept/ holds shaders it accepts that stay inside the
# renderer's subset (they must compile, link and dump), reject/ shaders it
# refuses (they must fail with their log, byte for byte), beyond/ shaders it
# accepts that use what the subset lacks (they must fail with a log, never
# crash; a .log beside one gives the exact text).
source "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
corpus=$SOURCE_DIR/engine/cli/tests/glsl
command -v glslangValidator >/dev/null || { echo "FAIL glslangValidator is missing (scripts/install-deps.sh)"; exit 1; }

stage_flag() { case $1 in *.vert) echo --vertex ;; *) echo --fragment ;; esac; }
stage_name() { case $1 in *.vert) echo vert ;; *) echo frag ;; esac; }

for f in "$corpus"/accept/* "$corpus"/reject/*.frag "$corpus"/reject/*.vert "$corpus"/beyond/*.frag "$corpus"/beyond/*.vert; do
  [ -e "$f" ] || continue
  group=$(basename "$(dirname "$f")")
  name=$group/$(basename "$f")
  glslangValidator -S "$(stage_name "$f")" "$f" >/dev/null 2>&1; verdict=$?
  "$CLI" glsl-parse "$(stage_flag "$f")" "$f" >"$tmp/out" 2>"$tmp/err"; rc=$?
  case $group in
    accept)
      if [ $verdict -ne 0 ]; then echo "FAIL $name: the reference compiler refuses it"; fails=$((fails+1)); fi
      if [ $rc -ne 0 ] || [ "$(head -1 "$tmp/out")" != "Program" ] || [ -s "$tmp/err" ]; then
        echo "FAIL $name: status $rc, stderr: $(cat "$tmp/err")"; fails=$((fails+1))
      fi ;;
    reject|beyond)
      if [ $group = reject ] && [ $verdict -eq 0 ]; then echo "FAIL $name: the reference compiler accepts it"; fails=$((fails+1)); fi
      if [ $group = beyond ] && [ $verdict -ne 0 ]; then echo "FAIL $name: the reference compiler refuses it"; fails=$((fails+1)); fi
      if [ $rc -ne 1 ] || [ -s "$tmp/out" ] || [ ! -s "$tmp/err" ]; then
        echo "FAIL $name: status $rc, stdout: $(head -c 200 "$tmp/out")"; fails=$((fails+1))
      elif [ -e "$f.log" ] && ! cmp -s "$f.log" "$tmp/err"; then
        echo "FAIL $name: log $(cat "$tmp/err"), expected $(cat "$f.log")"; fails=$((fails+1))
      fi ;;
  esac
done

# The dump of the simplest shader, exactly.
expect_out solid_dump "Program
  Main
    Assign =
      Var gl_FragColor
      Call vec4
        FloatLit 1.0
        FloatLit 0.0
        FloatLit 0.0
        FloatLit 1.0" "$CLI" glsl-parse --fragment "$corpus/accept/solid.frag"
# Declarations, consts and macros as the dump shows them.
printf '#define N 2\nconst int n = N;\nuniform mat4 u_m;\nvoid main() { vec3 v; float a[N]; discard; }\n' >"$tmp/d.frag"
expect_out decl_dump "Program
  Uniform mat4 u_m
  Const int n
    IntLit 2
  Main
    Decl vec3 v
    ArrayDecl float a[2]
    Discard" "$CLI" glsl-parse --fragment "$tmp/d.frag"
# Usage errors.
expect_fail no_stage "$CLI" glsl-parse "$corpus/accept/solid.frag"
expect_fail both_stages "$CLI" glsl-parse --vertex --fragment "$corpus/accept/solid.frag"
expect_fail missing_file "$CLI" glsl-parse --vertex "$tmp/none.vert"
finish
