// A document's properties as a save writes them: the information
// dictionary's entries and the XMP metadata packet, which readers compare
// (PDF/A requires them to agree). Pure module: no DOM, no engine.

import { textString } from "./pdfpatch.js";

export const INFO_FIELDS = ["title", "author", "subject", "keywords"];
const INFO_KEYS = { title: "Title", author: "Author", subject: "Subject", keywords: "Keywords" };

const NS = {
  rdf: "http://www.w3.org/1999/02/22-rdf-syntax-ns#",
  dc: "http://purl.org/dc/elements/1.1/",
  pdf: "http://ns.adobe.com/pdf/1.3/",
  xmp: "http://ns.adobe.com/xap/1.0/",
  x: "adobe:ns:meta/",
};
// The properties a save writes, by namespace and local name: any other
// statement of them in the packet goes, so that each is said once.
const WRITTEN = new Set([
  `${NS.dc} title`,
  `${NS.dc} creator`,
  `${NS.dc} description`,
  `${NS.pdf} Keywords`,
  `${NS.xmp} ModifyDate`,
  `${NS.xmp} MetadataDate`,
]);
// Larger packets are not read: written afresh instead.
const MAX_PACKET = 8 * 1024 * 1024;

// Text as the properties hold it: well-formed (a lone surrogate becomes
// U+FFFD), without the control characters XML cannot carry.
export function cleanText(s) {
  let out = "";
  const str = String(s ?? "");
  for (let i = 0; i < str.length; i++) {
    const c = str.charCodeAt(i);
    if (c >= 0xd800 && c <= 0xdbff && i + 1 < str.length && (str.charCodeAt(i + 1) & 0xfc00) === 0xdc00) {
      out += str[i] + str[++i];
    } else if (c >= 0xd800 && c <= 0xdfff) out += "\uFFFD";
    else if ((c < 0x20 && c !== 0x09 && c !== 0x0a && c !== 0x0d) || c === 0xfffe || c === 0xffff) continue;
    else out += str[i];
  }
  return out;
}

// "D:YYYYMMDDHHmmSSZ" for the information dictionary.
export function pdfDate(date) {
  const d = date.toISOString();
  return `D:${d.slice(0, 4)}${d.slice(5, 7)}${d.slice(8, 10)}${d.slice(11, 13)}${d.slice(14, 16)}${d.slice(17, 19)}Z`;
}

// The same moment for XMP.
export function xmpDate(date) {
  return `${date.toISOString().slice(0, 19)}Z`;
}

// The information dictionary's entries after `info` ({title, author,
// subject, keywords}; an empty one removes its entry) at `date`:
// `entries` is a Map of the source's entries (key -> value as PDF text),
// changed in place and returned.
export function infoEntries(entries, info, date) {
  for (const f of INFO_FIELDS) {
    const v = cleanText(info[f] ?? "");
    if (v) entries.set(INFO_KEYS[f], textString(v));
    else entries.delete(INFO_KEYS[f]);
  }
  entries.set("ModDate", `(${pdfDate(date)})`);
  return entries;
}

const esc = (s) => s.replace(/[&<>"]/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" })[c]);

// The rdf:Description holding the written properties, `about` as the
// packet's other descriptions have it.
function description(info, date, about) {
  const v = (f) => esc(cleanText(info[f] ?? ""));
  const lines = [];
  if (v("title")) lines.push(`<dc:title><rdf:Alt><rdf:li xml:lang="x-default">${v("title")}</rdf:li></rdf:Alt></dc:title>`);
  if (v("author")) lines.push(`<dc:creator><rdf:Seq><rdf:li>${v("author")}</rdf:li></rdf:Seq></dc:creator>`);
  if (v("subject")) lines.push(`<dc:description><rdf:Alt><rdf:li xml:lang="x-default">${v("subject")}</rdf:li></rdf:Alt></dc:description>`);
  if (v("keywords")) lines.push(`<pdf:Keywords>${v("keywords")}</pdf:Keywords>`);
  lines.push(`<xmp:ModifyDate>${xmpDate(date)}</xmp:ModifyDate>`, `<xmp:MetadataDate>${xmpDate(date)}</xmp:MetadataDate>`);
  const ns = ["rdf", "dc", "pdf", "xmp"].map((p) => ` xmlns:${p}="${NS[p]}"`).join("");
  return `<rdf:Description rdf:about="${esc(about)}"${ns}>\n   ${lines.join("\n   ")}\n  </rdf:Description>`;
}

function freshPacket(info, date) {
  return (
    `<?xpacket begin="\uFEFF" id="W5M0MpCehiHzreSzNTczkc9d"?>\n` +
    `<x:xmpmeta xmlns:x="${NS.x}">\n <rdf:RDF xmlns:rdf="${NS.rdf}">\n  ${description(info, date, "")}\n </rdf:RDF>\n</x:xmpmeta>\n` +
    `<?xpacket end="w"?>`
  );
}

// The XMP packet to write: `old` (the source's packet as bytes, or null)
// with the written properties replaced and everything else kept, or a
// fresh minimal one when there is none or it cannot be read (not UTF-8, not
// well-formed, no rdf:RDF, a DOCTYPE). Returns UTF-8 bytes.
export function updateXmp(old, info, date) {
  let text = null;
  if (old && old.length <= MAX_PACKET) {
    try {
      text = new TextDecoder("utf-8", { fatal: true, ignoreBOM: true }).decode(old);
    } catch {
      text = null;
    }
  }
  let out = null;
  if (text !== null) {
    try {
      out = edited(text, info, date);
    } catch {
      out = null;
    }
  }
  return new TextEncoder().encode(out ?? freshPacket(info, date));
}

class XmlError extends Error {}
const bad = (why) => {
  throw new XmlError(why);
};

const NAME = /^[A-Za-z_\u00C0-\uFFFF][-.\w\u00B7\u00C0-\uFFFF]*(?::[A-Za-z_\u00C0-\uFFFF][-.\w\u00B7\u00C0-\uFFFF]*)?/;
const ATTR = /\s+([^\s=/>]+)\s*=\s*("[^"<]*"|'[^'<]*')/y;

// Reads the start tag at text[i] ("<" included): {name, attrs: [{name,
// value, s, e}] (s, e: the attribute's span with the space before it), end
// (after ">"), empty (self-closing)}.
function startTag(text, i) {
  const m = NAME.exec(text.slice(i + 1, i + 1 + 512));
  if (!m) bad("bad element name");
  const name = m[0];
  let j = i + 1 + name.length;
  const attrs = [];
  for (;;) {
    ATTR.lastIndex = j;
    const a = ATTR.exec(text);
    if (!a) break;
    attrs.push({ name: a[1], value: a[2].slice(1, -1), s: j, e: ATTR.lastIndex });
    j = ATTR.lastIndex;
  }
  while (/\s/.test(text[j] ?? "")) j++;
  if (text[j] === "/" && text[j + 1] === ">") return { name, attrs, end: j + 2, empty: true };
  if (text[j] !== ">") bad("bad start tag");
  return { name, attrs, end: j + 1, empty: false };
}

// The packet with the written properties replaced: removes every statement
// of them (elements and attribute forms) from the descriptions under
// rdf:RDF, then adds one description with their new values before its end.
function edited(text, info, date) {
  // Element stack: {name, ns (prefix -> uri), start, rdfRoot, description}.
  const stack = [{ ns: new Map([["xml", "http://www.w3.org/XML/1998/namespace"]]) }];
  const cuts = []; // [s, e) spans to remove
  let rdfEnd = -1;
  let about = null;
  let depth = 0;
  const resolve = (qname, ns, attr = false) => {
    const k = qname.indexOf(":");
    if (k < 0) return attr ? ` ${qname}` : `${ns.get("") ?? ""} ${qname}`;
    const uri = ns.get(qname.slice(0, k));
    if (uri === undefined) bad(`undeclared prefix in ${qname}`);
    return `${uri} ${qname.slice(k + 1)}`;
  };
  let i = 0;
  let seenRoot = false;
  while (i < text.length) {
    const lt = text.indexOf("<", i);
    if (lt < 0) break;
    if (text.startsWith("<!--", lt)) {
      const e = text.indexOf("-->", lt + 4);
      if (e < 0) bad("open comment");
      i = e + 3;
    } else if (text.startsWith("<?", lt)) {
      const e = text.indexOf("?>", lt + 2);
      if (e < 0) bad("open instruction");
      i = e + 2;
    } else if (text.startsWith("<![CDATA[", lt)) {
      const e = text.indexOf("]]>", lt + 9);
      if (e < 0) bad("open CDATA");
      i = e + 3;
    } else if (text.startsWith("<!", lt)) {
      bad("declarations are not read");
    } else if (text[lt + 1] === "/") {
      const gt = text.indexOf(">", lt);
      if (gt < 0) bad("open end tag");
      const name = text.slice(lt + 2, gt).trim();
      const top = stack.pop();
      if (!top || top.name !== name || stack.length === 0) bad("mismatched end tag");
      depth--;
      if (top.rdfRoot) rdfEnd = lt;
      if (top.prop) cuts.push([top.start, gt + 1]);
      i = gt + 1;
    } else {
      if (seenRoot && stack.length === 1) bad("a second root element");
      seenRoot = true;
      const tag = startTag(text, lt);
      const parent = stack[stack.length - 1];
      const ns = new Map(parent.ns);
      for (const a of tag.attrs) {
        if (a.name === "xmlns") ns.set("", a.value);
        else if (a.name.startsWith("xmlns:")) ns.set(a.name.slice(6), a.value);
      }
      const expanded = resolve(tag.name, ns);
      const entry = { name: tag.name, ns, start: lt };
      if (expanded === `${NS.rdf} RDF` && rdfEnd < 0 && !stack.some((s) => s.rdfRoot)) entry.rdfRoot = true;
      if (parent.rdfRoot && expanded === `${NS.rdf} Description`) {
        entry.description = true;
        for (const a of tag.attrs) {
          if (a.name.startsWith("xmlns")) continue;
          const an = resolve(a.name, ns, true);
          if (an === `${NS.rdf} about`) about ??= a.value;
          if (WRITTEN.has(an)) cuts.push([a.s, a.e]);
        }
      }
      if (parent.description && WRITTEN.has(expanded)) {
        entry.prop = true;
        if (tag.empty) cuts.push([lt, tag.end]);
      }
      if (!tag.empty) {
        stack.push(entry);
        depth++;
      }
      i = tag.end;
    }
  }
  if (stack.length !== 1) bad("unclosed elements");
  if (rdfEnd < 0) bad("no rdf:RDF");
  // Entities would be decoded by readers: the values copied stay as they
  // are, but an unknown one means the packet is not what it seems.
  if (/&(?!(?:amp|lt|gt|quot|apos|#\d+|#x[0-9a-fA-F]+);)/.test(text)) bad("unknown entity");
  cuts.sort((a, b) => b[0] - a[0]);
  let out = text.slice(0, rdfEnd) + `  ${description(info, date, decodeAttr(about ?? ""))}\n ` + text.slice(rdfEnd);
  for (const [s, e] of cuts) out = out.slice(0, s) + out.slice(e);
  return out;
}

function decodeAttr(v) {
  return v.replace(/&(amp|lt|gt|quot|apos|#\d+|#x[0-9a-fA-F]+);/g, (_, n) =>
    n[0] === "#"
      ? String.fromCodePoint(n[1] === "x" ? parseInt(n.slice(2), 16) : Number(n.slice(1)))
      : { amp: "&", lt: "<", gt: ">", quot: '"', apos: "'" }[n],
  );
}
