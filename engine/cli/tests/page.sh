# page: an HTML file's scripts run against its document, then the document dump.
. "$(dirname "$0")/lib.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# The example a new user tries; the expected text is what a headless
# browser's DOM dump prints for the same file.
cat > "$dir/list.html" <<'H'
<ul id=l></ul><script>for (let i = 0; i < 3; i++) { const li = document.createElement('li'); li.textContent = 'item ' + i; document.querySelector('#l').appendChild(li) }
</script>
H
want='<html><head></head><body><ul id="l"><li>item 0</li><li>item 1</li><li>item 2</li></ul><script>for (let i = 0; i < 3; i++) { const li = document.createElement('"'"'li'"'"'); li.textContent = '"'"'item '"'"' + i; document.querySelector('"'"'#l'"'"').appendChild(li) }
</script>
</body></html>'
expect_out "three items, dumped as a headless browser does" "$want" "$CLI" page "$dir/list.html"
expect_out "dump html is the default" "$want" "$CLI" page "$dir/list.html" --dump html
expect_out "dump none prints only console lines" "" "$CLI" page "$dir/list.html" --dump none
expect_out "tree dump" '| <html>
|   <head>
|   <body>
|     <ul>
|       id="l"
|       <li>
|         "item 0"
|       <li>
|         "item 1"
|       <li>
|         "item 2"
|     <script>
|       "for (let i = 0; i < 3; i++) { const li = document.createElement('"'"'li'"'"'); li.textContent = '"'"'item '"'"' + i; document.querySelector('"'"'#l'"'"').appendChild(li) }
"
|     "
"' "$CLI" page "$dir/list.html" --dump tree

# Doctype line, escaping in text and attributes, raw text inside style,
# void and foreign elements, comments and template contents.
printf '<!DOCTYPE html><p title="a<b>&amp;&quot;\xc2\xa0">x &lt; y\xc2\xa0</p><svg><path d="M0"/></svg><template><i>t</i></template><!--c--><br><textarea>\nq</textarea><pre>\n\nz</pre><style>a>b{}</style>' > "$dir/markup.html"
expect_out "markup as a headless browser writes it" '<!DOCTYPE html>
<html><head></head><body><p title="a&lt;b&gt;&amp;&quot;&nbsp;">x &lt; y&nbsp;</p><svg><path d="M0"></path></svg><template><i>t</i></template><!--c--><br><textarea>q</textarea><pre>
z</pre><style>a>b{}</style></body></html>' "$CLI" page "$dir/markup.html"

# Console lines come first, as they are written; an error in one script is
# its own console line and the next script still runs; a script reads an
# element that the parser placed after an earlier script.
cat > "$dir/console.html" <<'H'
<script>console.log('first'); undefinedName.x = 1; console.log('not reached')</script>
<p id=later>later text</p>
<script>console.log('second sees', document.getElementById('later').textContent)</script>
H
expect_out "error stops only its own script" 'first
Uncaught ReferenceError: undefinedName is not defined
    at about:blank:1:23
second sees later text
<html><head><script>console.log('"'"'first'"'"'); undefinedName.x = 1; console.log('"'"'not reached'"'"')</script>
</head><body><p id="later">later text</p>
<script>console.log('"'"'second sees'"'"', document.getElementById('"'"'later'"'"').textContent)</script>
</body></html>' "$CLI" page "$dir/console.html"

# A script runs where the parser meets it: an element after it is not
# there yet (the dump is a headless browser's for the same file).
printf '<script>document.getElementById("after").textContent = "seen"</script><p id=after>no</p>' > "$dir/later.html"
expect_out "a script does not see a later element" 'Uncaught TypeError: Cannot set properties of null (setting '"'"'textContent'"'"')
    at about:blank:1:10
<html><head><script>document.getElementById("after").textContent = "seen"</script></head><body><p id="after">no</p></body></html>' "$CLI" page "$dir/later.html"

# A property script set on one wrapper is seen through every later wrapper of
# the same node.
cat > "$dir/expando.html" <<'H'
<div id=d></div>
<script>document.getElementById('d').note = 'kept'; document.body.firstChild.marker = 7</script>
<script>const again = document.querySelector('#d'); console.log(again.note, document.body.firstChild.marker, again === document.getElementById('d'))</script>
H
expect_out "expando survives a new wrapper" "kept 7 true" sh -c "\"$CLI\" page \"$dir/expando.html\" --dump none"

# Geometry: offsetWidth lays the page out at the given width.
cat > "$dir/geometry.html" <<'H'
<style>body{margin:0} .half{width:50%}</style><div id=b>box</div>
<script>const b = document.getElementById('b'); const w1 = b.offsetWidth; b.className = 'half'; console.log(w1, b.offsetWidth)</script>
H
expect_out "offsetWidth follows a class change" "400 200" "$CLI" page "$dir/geometry.html" --width 400 --dump none
expect_out "default width 1280" "1280 640" "$CLI" page "$dir/geometry.html" --dump none

# An image whose data: source a script set is sized by the next relayout.
cat > "$dir/image.html" <<'H'
<img id=i>
<script>const i = document.getElementById('i');
i.src = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAcAAAADCAYAAABfwxXFAAAAEklEQVR4nGP4z8DwHxdmIFsSABydKdeD8MQ0AAAAAElFTkSuQmCC';
console.log(i.offsetWidth, i.offsetHeight)</script>
H
expect_out "data image sized for script geometry" "7 3" "$CLI" page "$dir/image.html" --dump none

# The page URL is what scripts see as the document URL.
printf '<script>console.log(document.nodeName, window === document, window.document === document, document.documentElement.tagName, document.URL)</script>' > "$dir/names.html"
expect_out "window is apart from its document" "#document false true HTML about:blank" "$CLI" page "$dir/names.html" --dump none
expect_out "page URL" "#document false true HTML http://example.test/b?q" "$CLI" page "$dir/names.html" --url 'http://EXAMPLE.test:80/a/../b?q' --dump none

# Bad arguments and unreadable files are the only failures.
expect_fail "no file" "$CLI" page
expect_fail "missing file" "$CLI" page "$dir/absent.html"
expect_fail "bad dump" "$CLI" page "$dir/list.html" --dump xml
for bad in 0 -3 wide ""; do expect_fail "width '$bad'" "$CLI" page "$dir/list.html" --width "$bad"; done

# A script-built chain a million elements deep dumps without overflowing
# the stack (every walk over the tree keeps its own stack).
cat > "$dir/deep.html" <<'H'
<body><script>
let cur = document.body;
for (let i = 0; i < 1000000; i++) { const d = document.createElement('b'); cur.appendChild(d); cur = d }
cur.textContent = 'bottom';
console.log(document.body.lastChild.textContent, document.querySelector('b').nodeName);
</script>
H
expect_out "deep chain" "bottom B 1000000 1000000" sh -c \
  "\"$CLI\" page \"$dir/deep.html\" | { read -r first; body=\$(cat); echo \"\$first\" \$(printf '%s' \"\$body\" | grep -o '<b>' | wc -l) \$(printf '%s' \"\$body\" | grep -o '</b>' | wc -l); }"

# Input after the page settled, in the order given: a click walks capture
# html -> body -> target -> bubble body -> html; stopPropagation in the
# target ends the bubble; typing edits the focused field one key at a time;
# a checkbox click toggles it and fires input then change; a link's
# navigation is printed, not followed.
cat > "$dir/input.html" <<'H'
<!DOCTYPE html><body><button id=b>go</button><button id=s>stop</button><input id=q><input id=c type=checkbox><a id=a href="next.html">next</a>
<script>
const h = document.documentElement, body = document.body;
for (const [el, name] of [[h, 'html'], [body, 'body']]) {
  el.addEventListener('click', e => console.log('capture', name, e.target.id), true);
  el.addEventListener('click', e => console.log('bubble', name, e.target.id));
}
for (const id of ['b', 's']) document.getElementById(id).addEventListener('click', e => { console.log('target', id, e.isTrusted); if (id === 's') e.stopPropagation() });
const q = document.getElementById('q');
q.addEventListener('input', () => console.log('input', q.value));
const c = document.getElementById('c');
for (const t of ['input', 'change']) c.addEventListener(t, () => console.log(t, c.checked));
addEventListener('resize', () => console.log('resize', innerWidth, innerHeight));
addEventListener('scroll', () => console.log('scroll', scrollY));
</script>
H
expect_out "clicks, keys, resize and scroll" 'capture html b
capture body b
target b true
bubble body b
bubble html b
capture html s
capture body s
target s true
input a
input ab
input a
capture html c
capture body c
bubble body c
bubble html c
input true
change true
resize 500 300
scroll 40
capture html a
capture body a
bubble body a
bubble html a
navigation request: http://pages.test/next.html' "$CLI" page "$dir/input.html" --dump none --url http://pages.test/index.html \
  --click b --click s --type q ab --key q Backspace --click c --resize 500 300 --scroll 40 --click a

# A click lands in the middle of its element: the mouse events carry that
# point as the viewport (client, screen), the page (after a scroll) and the
# element's own box (offset) give it, each worked out here from the
# element's client rectangle.
cat > "$dir/point.html" <<'H'
<!DOCTYPE html><style>body{margin:0;height:3000px} #b{position:absolute;left:100px;top:250px;width:80px;height:40px}</style><button id=b>b</button><script>
for (const type of ['mousedown', 'click']) document.getElementById('b').addEventListener(type, e => {
  const r = e.target.getBoundingClientRect(), cx = r.left + r.width / 2, cy = r.top + r.height / 2;
  console.log(type, e.clientX > 0 && e.clientX === cx && e.clientY === cy, e.screenX === e.clientX && e.x === e.clientX && e.y === e.clientY,
    e.pageX === e.clientX + scrollX && e.pageY === e.clientY + scrollY, e.offsetX === cx - r.left && e.offsetY === cy - r.top, scrollY);
});
</script>
H
expect_out "a click's point" 'mousedown true true true true 0
click true true true true 0
mousedown true true true true 200
click true true true true 200' "$CLI" page "$dir/point.html" --dump none --click b --scroll 200 --click b
# A markup handler runs on the first click with no script having read it,
# with the element as this and as a scope; a submit button's click asks for
# its GET form's navigation (chromium's answers under the same clicks).
cat > "$dir/markup.html" <<'H'
<button id=b onclick="this.textContent='clicked'">B</button><button id=c onclick="title='scoped'">C</button>
<form action=/find><input name=q value="a b"><button id=s name=go value=1>S</button></form>
H
expect_out "markup handlers" 'navigation request: http://pages.test/find?q=a+b&go=1
<html><head></head><body><button id="b" onclick="this.textContent='"'clicked'"'">clicked</button><button id="c" onclick="title='"'scoped'"'" title="scoped">C</button>' \
  sh -c "\"\$0\" page \"\$1\" --url http://pages.test/index.html --click b --click c --click s --dump html | grep -E 'button id=.b|navigation'" "$CLI" "$dir/markup.html"

# A custom element defined once the page parsed upgrades its parsed
# elements: constructor, the observed attribute, then connected.
cat > "$dir/custom.html" <<'H'
<x-card id=x title=t></x-card><script>
customElements.define('x-card', class extends HTMLElement {
  constructor() { super(); console.log('constructor', this.id) }
  connectedCallback() { console.log('connected') }
  attributeChangedCallback(name, old, value) { console.log('attribute', name, old, value) }
  static get observedAttributes() { return ['title'] }
});
</script>
H
expect_out "upgrade order" 'constructor x
attribute title null t
connected' "$CLI" page "$dir/custom.html" --dump none

expect_fail "an id that names no element" "$CLI" page "$dir/input.html" --dump none --click nothing
expect_fail "a bad size" "$CLI" page "$dir/input.html" --resize wide 3
expect_fail "a key without its name" "$CLI" page "$dir/input.html" --key q

# What a timer or frame callback throws is reported as uncaught, in the lines
# chromium's console shows for this page, and the later callbacks still run.
cat > "$dir/timer_throws.html" <<'H'
<body><script>
setTimeout(function () { throw new Error("from timer"); }, 0);
setTimeout("undefinedInText()", 1);
setTimeout(function () {
  requestAnimationFrame(function () { null.x; });
  requestAnimationFrame(function () { console.log("later " + (document.body.dataset.after = "ran")); });
}, 5);
</script>
H
expect_out "timer and frame callbacks that throw are reported" 'Uncaught Error: from timer
Uncaught ReferenceError: undefinedInText is not defined
Uncaught TypeError: Cannot read properties of null (reading '"'x'"')
later ran' "$CLI" page "$dir/timer_throws.html" --dump none

finish

# A load listener that throws is reported as the page's own error line and the
# next listener still runs, with the target as its receiver; an object with
# handleEvent is called through that method.
cat > "$dir/listeners.html" <<'H'
<body><script>
document.addEventListener('DOMContentLoaded', () => { throw new TypeError('first') });
document.addEventListener('DOMContentLoaded', function (e) { console.log('second', e.type) });
document.addEventListener('load', { handleEvent(e) { console.log('handled', e.type) } });
</script>
H
expect_out "a throwing listener does not stop the next" 'Uncaught TypeError: first
second DOMContentLoaded
handled load' "$CLI" page "$dir/listeners.html" --dump none
