#!/usr/bin/python3
"""An independent model of the feed commands on the standard library
(xml.etree for the XML feeds, email.utils for RFC 822 dates):
    feed_model.py BASE_URL FEED_DIR NAME...
prints, as JSON lines, fetch_feed's answer for BASE_URL/files/NAME for each
NAME, then fetch_feeds' answer for all of them."""
import datetime
import email.utils
import json
import os
import re
import sys
import xml.etree.ElementTree as ET

ATOM = "{http://www.w3.org/2005/Atom}"
RSS1 = "{http://purl.org/rss/1.0/}"
RDF = "{http://www.w3.org/1999/02/22-rdf-syntax-ns#}"
CONTENT = "{http://purl.org/rss/1.0/modules/content/}"
DC = "{http://purl.org/dc/elements/1.1/}"
MEDIA = "{http://search.yahoo.com/mrss/}"
# Atom's xhtml content written back as markup with XHTML as the default namespace.
ET.register_namespace("", "http://www.w3.org/1999/xhtml")


def ms_of(dt):
    if dt.tzinfo is None:
        dt = dt.replace(tzinfo=datetime.timezone.utc)
    delta = dt - datetime.datetime(1970, 1, 1, tzinfo=datetime.timezone.utc)
    return delta.days * 86400000 + delta.seconds * 1000 + delta.microseconds // 1000


def rfc822(text):
    try:
        return ms_of(email.utils.parsedate_to_datetime(text.strip()))
    except (TypeError, ValueError, IndexError):
        return None


def rfc3339(text):
    try:
        return ms_of(datetime.datetime.fromisoformat(text.strip().replace("Z", "+00:00")))
    except ValueError:
        return None


def excerpt(text):
    out, tag = [], False
    for c in text:
        if tag:
            tag = c != ">"
        elif c == "<":
            tag = True
        elif c != ">":
            out.append(c)
    return " ".join("".join(out).split())[:280]


def markup_image(markup):
    lower = markup.lower()
    pos = 0
    while True:
        tag = lower.find("<img", pos)
        if tag < 0:
            return None
        end = lower.find(">", tag)
        end = len(lower) if end < 0 else end
        pos = end
        src = lower.find("src=", tag, end)
        if src < 0:
            continue
        v = src + 4
        if v < end and markup[v] in "\"'":
            close = markup.find(markup[v], v + 1, end)
            if close < 0:
                continue
            value = markup[v + 1:close]
        else:
            m = re.match(r"[^ >]*", markup[v:end])
            value = m.group(0)
        if len(value) >= 4 and value.startswith("http"):
            return value


def text(el):
    return "".join(el.itertext()) if el is not None else None


def media_of(item):
    objects = []
    for c in item:
        if c.tag == MEDIA + "group":
            objects.append(([(x.get("url"), x.get("type")) for x in c if x.tag == MEDIA + "content"],
                            [x.get("url") for x in c if x.tag == MEDIA + "thumbnail" and x.get("url") is not None]))
        elif c.tag == MEDIA + "content":
            objects.append(([(c.get("url"), c.get("type"))],
                            [x.get("url") for x in c if x.tag == MEDIA + "thumbnail" and x.get("url") is not None]))
        elif c.tag == MEDIA + "thumbnail" and c.get("url") is not None:
            objects.append(([], [c.get("url")]))
    return objects


def image_of(e):
    for contents, thumbs in e["media"]:
        for url, mtype in contents:
            if (mtype is None or mtype.startswith("image")) and url is not None:
                return url
        if thumbs:
            return thumbs[0]
    for href, rel, mtype in e["links"]:
        if rel == "enclosure" and mtype is not None and mtype.startswith("image/"):
            return href
    markup = e["content"] if e["content"] is not None else e["summary"]
    return markup_image(markup) if markup is not None else None


def rss_entry(item, plain):
    def first(tag):
        return next((c for c in item if c.tag == tag), None)
    links = []
    for c in item:
        if c.tag == plain + "link":
            links.append((text(c), None, None))
        elif c.tag == plain + "enclosure" and c.get("url") is not None:
            links.append((c.get("url"), "enclosure", c.get("type")))
    pub = first(plain + "pubDate")
    published = rfc822(text(pub)) if pub is not None else None
    if published is None and first(DC + "date") is not None:
        published = rfc3339(text(first(DC + "date")))
    return {"title": text(first(plain + "title")), "links": links, "summary": text(first(plain + "description")),
            "content": text(first(CONTENT + "encoded")), "published": published, "updated": None,
            "media": media_of(item)}


def atom_entry(entry):
    def first(tag):
        return next((c for c in entry if c.tag == tag), None)
    content = first(ATOM + "content")
    body = None
    if content is not None and content.get("src") is None:
        if content.get("type") == "xhtml":
            body = "".join(ET.tostring(c, encoding="unicode") for c in content)
        else:
            body = text(content)
    pub, upd = first(ATOM + "published"), first(ATOM + "updated")
    return {"title": text(first(ATOM + "title")),
            "links": [(c.get("href"), c.get("rel"), c.get("type")) for c in entry
                      if c.tag == ATOM + "link" and c.get("href") is not None],
            "summary": text(first(ATOM + "summary")), "content": body,
            "published": rfc3339(text(pub)) if pub is not None else None,
            "updated": rfc3339(text(upd)) if upd is not None else None, "media": media_of(entry)}


def json_feed(doc):
    entries = []
    for it in doc.get("items", []):
        s = lambda k: it.get(k) if isinstance(it.get(k), str) else None
        links = []
        if s("url") is not None:
            links.append((s("url"), "alternate", None))
        if s("external_url") is not None:
            links.append((s("external_url"), "related", None))
        for a in it.get("attachments") or []:
            if isinstance(a, dict) and isinstance(a.get("url"), str):
                links.append((a["url"], "enclosure", a.get("mime_type") if isinstance(a.get("mime_type"), str) else None))
        media = [([(s(k), None)], []) for k in ("image", "banner_image") if s(k) is not None]
        content = s("content_html") if s("content_html") is not None else s("content_text")
        entries.append({"title": s("title"), "links": links, "summary": s("summary"), "content": content,
                        "published": rfc3339(s("date_published")) if s("date_published") else None,
                        "updated": rfc3339(s("date_modified")) if s("date_modified") else None, "media": media})
    return (doc.get("title") if isinstance(doc.get("title"), str) else None), entries


def parse(body):
    if body.lstrip().startswith(b"{"):
        return json_feed(json.loads(body))
    root = ET.fromstring(body)
    if root.tag == ATOM + "feed":
        title = next((text(c) for c in root if c.tag == ATOM + "title"), None)
        return title, [atom_entry(c) for c in root if c.tag == ATOM + "entry"]
    if root.tag == "rss":
        channel = root.find("channel")
        title = next((text(c) for c in channel if c.tag == "title"), None)
        return title, [rss_entry(c, "") for c in channel if c.tag == "item"]
    if root.tag == RDF + "RDF":
        channel = root.find(RSS1 + "channel")
        title = next((text(c) for c in channel if c.tag == RSS1 + "title"), None) if channel is not None else None
        return title, [rss_entry(c, RSS1) for c in root if c.tag == RSS1 + "item"]
    raise ValueError("not a feed")


def fetch(url, path):
    fallback = url.split("://")[1].split("/")[0]
    title, entries = parse(open(path, "rb").read())
    source = title if title is not None else fallback
    items = []
    for e in entries[:30]:
        if not e["links"] or not e["title"]:
            continue
        summary = excerpt(e["summary"]) if e["summary"] is not None else (
            excerpt(e["content"]) if e["content"] is not None else "")
        published = e["published"] if e["published"] is not None else e["updated"]
        items.append({"title": e["title"], "url": e["links"][0][0], "summary": summary, "source": source,
                      "published": published, "image": image_of(e)})
    return {"source": source, "items": items, "error": None}


base, folder, names = sys.argv[1], sys.argv[2], sys.argv[3:]
results = [fetch(base + "/files/" + n, os.path.join(folder, n)) for n in names]
for r in results:
    print(json.dumps(r, sort_keys=True))
merged = [i for r in results for i in r["items"]]
merged.sort(key=lambda i: -(i["published"] or 0))
print(json.dumps(merged, sort_keys=True))
