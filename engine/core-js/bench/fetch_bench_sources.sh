#!/bin/sh
# Fetches large real JavaScript libraries for the parser benchmark into a
# folder of the build tree (default build/js-bench-sources). Needs npm.
set -eu
dest=${1:-build/js-bench-sources}
mkdir -p "$dest"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
for pkg in three@0.160.0 lodash@4.17.21 jquery@3.7.1 vue@3.4.21 react-dom@18.2.0 typescript@5.3.3; do
  npm pack --silent "$pkg" >/dev/null
done
for t in *.tgz; do mkdir -p "${t%.tgz}" && tar xzf "$t" -C "${t%.tgz}"; done
cd - >/dev/null
cp "$work"/three-*/package/build/three.module.min.js "$dest"/three.module.min.js
cp "$work"/three-*/package/build/three.cjs "$dest"/three.js
cp "$work"/lodash-*/package/lodash.js "$dest"/lodash.js
cp "$work"/jquery-*/package/dist/jquery.min.js "$dest"/jquery.min.js
cp "$work"/vue-*/package/dist/vue.global.prod.js "$dest"/vue.global.prod.js
cp "$work"/react-dom-*/package/umd/react-dom.production.min.js "$dest"/react-dom.production.min.js
cp "$work"/react-dom-*/package/umd/react-dom.development.js "$dest"/react-dom.development.js
cp "$work"/typescript-*/package/lib/typescript.js "$dest"/typescript.js
du -ch "$dest"/*.js | tail -1
