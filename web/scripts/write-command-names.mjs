// Writes command-names.txt from src/lib/ipc/command-names.ts, one name a line,
// so that the native tests can compare the dispatcher's list with the
// client's without a TypeScript tool chain. A Vitest test checks that the two
// files agree, so a stale text file fails the front end's tests.
import { readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const source = readFileSync(join(root, "src/lib/ipc/command-names.ts"), "utf8");
const list = source.match(/commandNames = \[([^\]]*)\]/);
if (!list) {
  console.error("command-names.ts: the commandNames list was not found");
  process.exit(1);
}
const names = [...list[1].matchAll(/"([a-z_]+)"/g)].map((m) => m[1]);
writeFileSync(join(root, "command-names.txt"), names.join("\n") + "\n");
console.log(`wrote ${names.length} command names`);
