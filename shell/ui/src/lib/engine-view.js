// The pages of "ombrix://engine-view?url=data:..." addresses: the text of a
// data: URL, which the engine view loads as a typed page.

function percentDecodeToBytes(text) {
  const out = [];
  const utf8 = new TextEncoder();
  for (let i = 0; i < text.length; ) {
    const c = text[i];
    if (c === '%' && /^[0-9a-fA-F]{2}$/.test(text.slice(i + 1, i + 3))) {
      out.push(parseInt(text.slice(i + 1, i + 3), 16));
      i += 3;
    } else {
      const cp = text.codePointAt(i);
      const s = String.fromCodePoint(cp);
      for (const b of utf8.encode(s)) out.push(b);
      i += s.length;
    }
  }
  return new Uint8Array(out);
}

// The text body of a data: URL (RFC 2397), percent-encoded or base64, read as
// UTF-8; null when it is not a data: URL or its base64 is broken.
export function decodeDataUrl(url) {
  if (typeof url !== 'string' || !/^data:/i.test(url)) return null;
  const comma = url.indexOf(',');
  if (comma < 0) return null;
  const meta = url.slice(5, comma);
  const body = url.slice(comma + 1);
  const isBase64 = /;\s*base64\s*$/i.test(meta);
  let bytes;
  if (isBase64) {
    const compact = new TextDecoder().decode(percentDecodeToBytes(body)).replace(/[\t\n\f\r ]/g, '');
    try {
      const raw = atob(compact);
      bytes = Uint8Array.from(raw, (ch) => ch.charCodeAt(0));
    } catch {
      return null;
    }
  } else {
    bytes = percentDecodeToBytes(body);
  }
  return new TextDecoder('utf-8').decode(bytes);
}
