// Document properties: the values as edited (with undo), the XMP packet
// they change, and a save that writes both the information dictionary and
// the packet, by the page copy and by the engine's import.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { writeFileSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { normInfo, sameInfo } from "../src/js/model/docinfo.js";
import { Workbench } from "../src/js/model/doc.js";
import { updateXmp, infoEntries, pdfDate, xmpDate, cleanText } from "../src/js/engine/pdfmeta.js";
import { buildPdf } from "./pdfbuild.mjs";
import { makeCore, concat } from "./pdfium.mjs";

const core = await makeCore();
let tools = true;
try {
  execFileSync("qpdf", ["--version"], { stdio: "ignore" });
  execFileSync("pdfinfo", ["-v"], { stdio: "ignore" });
} catch {
  tools = false;
}

const NOW = new Date(Date.UTC(2026, 11, 13, 23, 45, 7));
const INFO = { title: "Über “Quibra” — 日本語 😀", author: "Anna & Bob <ab@example.org>", subject: "Tests", keywords: "pdf; xmp" };
const xmpText = (bytes) => new TextDecoder().decode(bytes);

test("the properties as typed: trimmed, one line, bounded; compared field by field", () => {
  assert.deepEqual(normInfo({ title: "  A\r\nB ", author: 5, keywords: "x".repeat(3000) }), {
    title: "A B",
    author: "5",
    subject: "",
    keywords: "x".repeat(2000),
  });
  assert.ok(sameInfo(normInfo({ title: "a" }), { title: "a", author: "", subject: "", keywords: "" }));
  assert.ok(!sameInfo(null, normInfo({})));
  assert.equal(cleanText("a\u0001b\uD800c\uD83D\uDE00"), "ab\uFFFDc😀");
});

test("a property edit is undone and redone, and page edits keep it", () => {
  const wb = new Workbench();
  const doc = wb.addSource(wb.reserveSource(), "a.pdf", 3);
  assert.equal(wb.infoOf(doc), null);
  assert.ok(wb.setInfo(normInfo({ title: "One" })));
  assert.equal(wb.setInfo(normInfo({ title: "One" })), false, "the same values are no edit");
  assert.ok(wb.rotate(wb.keysAt(0), 90));
  assert.equal(wb.infoOf().title, "One", "a page edit keeps the properties");
  assert.ok(wb.setInfo(normInfo({ title: "Two" })));
  assert.equal(wb.current().pages.length, 3);
  assert.ok(wb.undo());
  assert.equal(wb.infoOf().title, "One");
  assert.ok(wb.undo());
  assert.equal(wb.current().pages[0].rotation, 0);
  assert.ok(wb.undo());
  assert.equal(wb.infoOf(), null);
  assert.ok(wb.redo() && wb.redo() && wb.redo());
  assert.equal(wb.infoOf().title, "Two");
  assert.equal(wb.current().pages[0].rotation, 90);
});

const PACKET = `<?xpacket begin="\uFEFF" id="W5M0MpCehiHzreSzNTczkc9d"?>
<x:xmpmeta xmlns:x="adobe:ns:meta/">
<!-- a comment with <dc:title> in it -->
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
 <rdf:Description rdf:about="uuid:1" xmlns:xap="http://ns.adobe.com/xap/1.0/" xap:CreatorTool="Writer &amp; Co" xap:ModifyDate="2001-01-01T00:00:00Z"/>
 <rdf:Description rdf:about="uuid:1" xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:p="http://ns.adobe.com/pdf/1.3/" p:Keywords="old keys" p:Producer="OldProducer">
  <dc:title><rdf:Alt><rdf:li xml:lang="x-default">Old title</rdf:li></rdf:Alt></dc:title>
  <dc:format>application/pdf</dc:format>
  <dc:creator><rdf:Seq><rdf:li>Old author</rdf:li></rdf:Seq></dc:creator>
 </rdf:Description>
</rdf:RDF>
</x:xmpmeta>
<?xpacket end="w"?>`;

test("XMP: the written properties replaced wherever they were said, everything else kept", () => {
  const out = xmpText(updateXmp(new TextEncoder().encode(PACKET), INFO, NOW));
  for (const kept of ['xap:CreatorTool="Writer &amp; Co"', 'p:Producer="OldProducer"', "<dc:format>application/pdf</dc:format>", "<!-- a comment with <dc:title> in it -->", '<?xpacket end="w"?>']) {
    assert.ok(out.includes(kept), `kept: ${kept}`);
  }
  for (const gone of ["Old title", "Old author", "old keys", "2001-01-01"]) assert.ok(!out.includes(gone), `gone: ${gone}`);
  assert.ok(out.includes('<rdf:li xml:lang="x-default">Über “Quibra” — 日本語 😀</rdf:li>'));
  assert.ok(out.includes("<rdf:li>Anna &amp; Bob &lt;ab@example.org&gt;</rdf:li>"));
  assert.ok(out.includes("<pdf:Keywords>pdf; xmp</pdf:Keywords>"));
  assert.ok(out.includes(`<xmp:ModifyDate>${xmpDate(NOW)}</xmp:ModifyDate>`) && out.includes("<xmp:MetadataDate>2026-12-13T23:45:07Z</xmp:MetadataDate>"));
  assert.ok(out.includes('<rdf:Description rdf:about="uuid:1"'), "the new description is about what the others are");
  assert.equal((out.match(/<dc:title>/g) ?? []).length, 2, "the comment's and the new one");

  // An empty property is left out, not written empty.
  const some = xmpText(updateXmp(new TextEncoder().encode(PACKET), { title: "T" }, NOW));
  assert.ok(!/dc:creator|dc:description|Keywords/.test(some));
});

test("XMP: a packet that cannot be read safely is written afresh", () => {
  const cases = [
    null,
    new Uint8Array([0xff, 0xfe, 0x3c, 0]), // UTF-16
    new TextEncoder().encode("<x:xmpmeta xmlns:x='adobe:ns:meta/'/>"), // no rdf:RDF
    new TextEncoder().encode('<!DOCTYPE x [<!ENTITY e "boom">]><x>&e;</x>'),
    new TextEncoder().encode(PACKET.replace("</rdf:RDF>", "")), // not well-formed
    new TextEncoder().encode(PACKET.replace("xmlns:dc=", "xmlns:dd=")), // an undeclared prefix
    new TextEncoder().encode(PACKET + "&bogus;"),
  ];
  for (const old of cases) {
    const out = xmpText(updateXmp(old, INFO, NOW));
    assert.ok(out.startsWith('<?xpacket begin="\uFEFF"'), out.slice(0, 40));
    assert.ok(!out.includes("Old title") && !out.includes("boom"));
    assert.ok(out.includes("<pdf:Keywords>pdf; xmp</pdf:Keywords>"));
  }
});

test("the information dictionary: values as PDF text strings, UTF-16 where needed, the date moved on", () => {
  const m = infoEntries(new Map([["Producer", "(P)"], ["Keywords", "(k)"]]), { title: "Plain (1)", author: "Jörg" }, NOW);
  assert.deepEqual([...m], [
    ["Producer", "(P)"],
    ["Title", "(Plain \\(1\\))"],
    ["Author", "<FEFF004A00F600720067>"],
    ["ModDate", "(D:20261213234507Z)"],
  ]);
  assert.equal(pdfDate(NOW), "D:20261213234507Z");
});

function sourcePdf(withPacket = true) {
  const objects = {
    1: `<< /Type /Catalog /Pages 2 0 R${withPacket ? " /Metadata 9 0 R" : ""} >>`,
    2: "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
    3: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>",
    4: "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] >>",
    8: "<< /Title (Source title) /Author (Source author) /Producer (SourceProducer) >>",
  };
  if (withPacket) objects[9] = { dict: "/Type /Metadata /Subtype /XML", data: Buffer.from(PACKET, "utf8").toString("latin1") };
  return buildPdf(objects, { info: 8 });
}

function readBack(bytes) {
  const dir = mkdtempSync(path.join(tmpdir(), "docinfo-"));
  try {
    const f = path.join(dir, "x.pdf");
    writeFileSync(f, bytes);
    execFileSync("qpdf", ["--check", f], { stdio: ["ignore", "pipe", "pipe"] });
    const info = execFileSync("pdfinfo", ["-enc", "UTF-8", f]).toString();
    const field = (k) => new RegExp(`^${k}:\\s*(.*)$`, "m").exec(info)?.[1] ?? null;
    const meta = execFileSync("pdfinfo", ["-meta", f]).toString();
    return { title: field("Title"), author: field("Author"), subject: field("Subject"), keywords: field("Keywords"), producer: field("Producer"), meta, pages: Number(field("Pages")) };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

test("a save writes the properties into the information dictionary and the XMP packet, either way", { skip: (!core && "PDFium is not installed") || (!tools && "qpdf and pdfinfo are needed") }, async () => {
  for (const copyFirst of [true, false]) {
    for (const withPacket of [true, false]) {
      core.copyFirst = copyFirst;
      core.open("s", sourcePdf(withPacket));
      const what = `${copyFirst ? "copy" : "engine"}, ${withPacket ? "with" : "without"} a packet`;
      // Unchanged but for its properties: written, not the source's own bytes.
      const pages = [{ src: "s", index: 0 }, { src: "s", index: 1 }];
      const saved = readBack(concat(await core.produce(pages, { title: "ignored", info: INFO, now: NOW })));
      assert.equal(core.lastWrite.how, copyFirst ? "copy" : "engine", what);
      assert.equal(saved.pages, 2);
      assert.deepEqual([saved.title, saved.author, saved.subject, saved.keywords], [INFO.title, INFO.author, INFO.subject, INFO.keywords], what);
      if (copyFirst) assert.equal(saved.producer, "SourceProducer", `${what}: the source's other entries stay`);
      assert.ok(saved.meta.includes("<rdf:li xml:lang=\"x-default\">Über “Quibra” — 日本語 😀</rdf:li>"), `${what}: ${saved.meta}`);
      assert.ok(saved.meta.includes("<xmp:ModifyDate>2026-12-13T23:45:07Z</xmp:ModifyDate>"), what);
      assert.equal(saved.meta.includes('xap:CreatorTool="Writer &amp; Co"'), withPacket, `${what}: the rest of the packet kept`);
      assert.ok(!saved.meta.includes("Old title"), what);
      // An emptied property goes from both.
      const less = readBack(concat(await core.produce(pages, { info: { ...INFO, author: "" }, now: NOW })));
      assert.equal(less.author, null, what);
      assert.ok(!less.meta.includes("dc:creator"), what);
      core.close("s");
    }
  }
  core.copyFirst = true;
  // Without properties set, an unchanged document is still its own bytes.
  core.open("s", sourcePdf());
  await core.produce([{ src: "s", index: 0 }, { src: "s", index: 1 }]);
  assert.equal(core.lastWrite.how, "original");
  assert.deepEqual(core.meta("s"), { title: "Source title", author: "Source author", subject: "", keywords: "" });
  core.close("s");
});

test("XMP: mutated packets are edited or written afresh, never lost or broken", () => {
  let seed = 777;
  const rand = (n) => {
    seed = (seed * 1103515245 + 12345) & 0x7fffffff;
    return seed % n;
  };
  const base = new TextEncoder().encode(PACKET);
  const pieces = ["<", ">", "/", '"', "'", "&", "&amp;", "xmlns:dc=", "rdf:", "<!--", "]]>", "<?", "=", " "];
  for (let round = 0; round < 500; round++) {
    let text = new TextDecoder().decode(base);
    for (let k = 1 + rand(4); k > 0; k--) {
      const at = rand(text.length);
      text = text.slice(0, at) + pieces[rand(pieces.length)] + text.slice(at + rand(3));
    }
    const out = new TextDecoder("utf-8", { fatal: true }).decode(updateXmp(new TextEncoder().encode(text), INFO, NOW));
    assert.ok(out.includes("<pdf:Keywords>pdf; xmp</pdf:Keywords>"), `round ${round}`);
    assert.equal((out.match(/<pdf:Keywords>/g) ?? []).length, 1, `round ${round}: said once`);
  }
});
