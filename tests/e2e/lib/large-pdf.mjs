// A valid one-page PDF of about `bytes` bytes: the page shows one line of
// text, and the bulk is a stream of random bytes the catalog refers to but no
// page draws, so a viewer has to take in the whole file to show the page.

import { randomBytes } from "node:crypto";
import { writeFile } from "node:fs/promises";

export async function writeLargePdf(path, bytes, line) {
  const content = Buffer.from(`BT /F1 18 Tf 72 720 Td (${line}) Tj ET\n`);
  const bulk = randomBytes(bytes);
  const objects = [
    Buffer.from("<< /Type /Catalog /Pages 2 0 R /PieceInfo << /Bundle << /Private 6 0 R >> >> >>"),
    Buffer.from("<< /Type /Pages /Kids [3 0 R] /Count 1 >>"),
    Buffer.from(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R " +
        "/Resources << /Font << /F1 5 0 R >> >> >>",
    ),
    Buffer.concat([Buffer.from(`<< /Length ${content.length} >>\nstream\n`), content, Buffer.from("\nendstream")]),
    Buffer.from("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"),
    Buffer.concat([Buffer.from(`<< /Length ${bulk.length} >>\nstream\n`), bulk, Buffer.from("\nendstream")]),
  ];
  const parts = [Buffer.from("%PDF-1.7\n%\xe2\xe3\xcf\xd3\n", "latin1")];
  let offset = parts[0].length;
  const offsets = [];
  objects.forEach((body, i) => {
    const object = Buffer.concat([Buffer.from(`${i + 1} 0 obj\n`), body, Buffer.from("\nendobj\n")]);
    offsets.push(offset);
    parts.push(object);
    offset += object.length;
  });
  const xref = [`xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`];
  for (const at of offsets) xref.push(`${String(at).padStart(10, "0")} 00000 n \n`);
  xref.push(`trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${offset}\n%%EOF\n`);
  parts.push(Buffer.from(xref.join("")));
  await writeFile(path, Buffer.concat(parts));
}
