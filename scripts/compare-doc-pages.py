#!/usr/bin/python3
# Renders installed Debian documentation pages with ombrix-cli and Debian's
# chromium (1280 x 900, local style sheets inlined into a copy of the page)
# and prints per page the mean difference of the channels (of 255) and the
# share of pixels off by more than 32. Page names as arguments pick some;
# CLI names the ombrix-cli binary, OUT the work folder. Beside the two
# screenshots it writes NAME.diff.png: chromium's page faded, with the pixels
# off by more than 32 in red where ombrix is darker and blue where lighter.
# An argument holding a '/' is a page path under /usr/share/doc; its name is
# the path with '/' turned into '_' (other pages of other generators).
import os, re, subprocess, sys, numpy as np
DOC = '/usr/share/doc/'
PAGES = {
 'base-passwd': 'base-passwd/users-and-groups.html',
 'bc': 'bc/bc.html',
 'ccache': 'ccache/manual.html',
 'expat': 'libexpat1-dev/expat.html/index.html',
 'libffi': 'libffi-dev/html/index.html',
 'libsecret': 'libsecret-1/index.html',
 'xslt-api': 'libxslt1-dev/html/API.html',
 'time': 'time/time.html',
 'ninja': 'ninja-build/manual.html',
 'unistring': 'libunistring-dev/html/libunistring_1.html',
 'vg-faq': 'valgrind/html/FAQ.html',
 'vg-quick': 'valgrind/html/QuickStart.html',
 'nettle': 'nettle-dev/nettle.html',
}
here = os.path.dirname(os.path.abspath(__file__))
cli = os.environ.get('CLI', os.path.join(here, '..', 'build', 'bin', 'ombrix-cli'))
out = os.environ.get('OUT', os.path.join(here, '..', 'build', 'doc-pages'))
os.makedirs(out, exist_ok=True)

def inline(path):
    html = open(path, encoding='utf-8', errors='replace').read()
    d = os.path.dirname(path)
    def rep(m):
        tag = m.group(0)
        if not re.search(r'stylesheet', tag, re.I): return tag
        h = re.search(r'href\s*=\s*["\']?([^"\' >]+)', tag, re.I)
        if not h or ':' in h.group(1): return tag
        f = os.path.join(d, h.group(1))
        if not os.path.exists(f): return tag
        return '<style>' + open(f, encoding='utf-8', errors='replace').read() + '</style>'
    return re.sub(r'<link\b[^>]*>', rep, html, flags=re.I)

def rgb(png, w=1280, h=900):
    raw = subprocess.run(['convert', png, '-background', 'white', '-flatten', '-depth', '8', 'rgb:-'], capture_output=True, check=True).stdout
    a = np.frombuffer(raw, np.uint8)
    ih = len(a) // (w * 3)
    a = a[: ih * w * 3].reshape(ih, w, 3).astype(np.int16)
    if ih < h: a = np.vstack([a, np.full((h - ih, w, 3), 255, np.int16)])
    return a[:h]

def write_diff(a, b, d, path):
    far = d.max(axis=2) > 32
    img = (255 - (255 - a) // 3).astype(np.uint8)
    darker = b.sum(axis=2) < a.sum(axis=2)
    img[far & darker] = (220, 0, 0)
    img[far & ~darker] = (0, 80, 230)
    h, w = img.shape[:2]
    subprocess.run(['convert', '-size', f'{w}x{h}', '-depth', '8', 'rgb:-', path], input=img.tobytes(), check=True)

def main():
    names = sys.argv[1:] or list(PAGES)
    chrome = os.environ.get('CHROME', '1') == '1'
    for n in names:
        if '/' in n:
            PAGES[n.replace('/', '_')] = n
            n = n.replace('/', '_')
        src = os.path.join(out, n + '.html')
        open(src, 'w', encoding='utf-8').write(inline(DOC + PAGES[n]))
        cp = os.path.join(out, n + '.chromium.png')
        if chrome and not os.path.exists(cp):
            subprocess.run(['chromium', '--headless', '--no-sandbox', '--disable-gpu', '--hide-scrollbars',
                            '--window-size=1280,900', '--screenshot=' + cp, 'file://' + src],
                           capture_output=True, timeout=120)
        op = os.path.join(out, n + '.ombrix.png')
        subprocess.run([cli, 'render', src, '--width', '1280', '--height', '900', '-o', op], capture_output=True, timeout=300)
        if not os.path.exists(op) or os.path.getsize(op) == 0: continue
        a, b = rgb(cp), rgb(op)
        d = np.abs(a - b)
        mean = d.mean()
        far = (d.max(axis=2) > 32).mean() * 100
        write_diff(a, b, d, os.path.join(out, n + '.diff.png'))
        ok = 'met' if mean <= 4 and far <= 3 else ''
        print(f'{n:12s} {mean:6.2f} {far:5.2f}% {ok}', flush=True)
main()
