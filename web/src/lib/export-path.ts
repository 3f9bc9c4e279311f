import type { Matter } from "./ipc";

// Characters no file name may hold on the platforms a lawyer shares files with.
const unsafeInName = /[<>:"/\\|?*]/g;
const letterOrDigit = /[\p{L}\p{N}]/u;

// The default path of an exported file: the name made safe as a file stem
// (the fallback when nothing readable is left), in the matter's trusted
// folder when it has one, else the file name alone.
export function buildExportPath(
  trustedRoot: string | undefined,
  name: string,
  extension: string,
  fallback: string,
): string {
  const cleaned = name.replace(unsafeInName, "-").trim();
  const fileName = `${letterOrDigit.test(cleaned) ? cleaned : fallback}.${extension}`;
  if (trustedRoot === undefined) return fileName;
  const root = trustedRoot.endsWith("/") || trustedRoot.endsWith("\\") ? trustedRoot.slice(0, -1) : trustedRoot;
  return `${root}/${fileName}`;
}

// The builder for one matter's exports, in its trusted folder; while the
// matter is not known yet (undefined), the file name alone.
export function exportPathBuilder(matter: Matter | undefined) {
  return (name: string, extension: string, fallback: string) =>
    buildExportPath(matter?.trustedRoot, name, extension, fallback);
}
