import { useMatter } from "../features/matters/api";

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

// The builder for one matter, reading its trusted folder.
export function useExportPathBuilder(matterId: string) {
  const trustedRoot = useMatter(matterId).data?.matter.trustedRoot;
  return (name: string, extension: string, fallback: string) => buildExportPath(trustedRoot, name, extension, fallback);
}
