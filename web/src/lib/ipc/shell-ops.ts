import { invoke, listen } from "./bridge";
import type { UpdaterProgress } from "./events";

// Operations of the native shell itself rather than application commands.
// They travel over the same bridge under the shell's "plugin:" names; the
// shell admits only these from the page.

export interface FileFilter {
  name: string;
  extensions: string[];
}

// Resolves with the chosen folder, or null when the user cancels.
export function chooseFolder(): Promise<string | null> {
  return invoke("plugin:dialog|open", { options: { directory: true, multiple: false } }) as Promise<string | null>;
}

// Resolves with the chosen file to write, or null when the user cancels.
export function chooseSavePath(defaultPath: string, filters: FileFilter[]): Promise<string | null> {
  return invoke("plugin:dialog|save", { options: { defaultPath, filters } }) as Promise<string | null>;
}

// Opens a link in the system's handler, outside the application window.
export function openUrl(url: string): Promise<null> {
  return invoke("plugin:opener|open_url", { url }) as Promise<null>;
}

// Restarts the application (after an installed update).
export function restartApp(): Promise<null> {
  return invoke("plugin:process|restart", {}) as Promise<null>;
}

// A newer release that the shell's updater found; its signature is checked
// when it is installed.
export interface SignedUpdate {
  rid: number;
  version: string;
  currentVersion: string;
  date?: string;
  body?: string;
}

// Asks the shell's updater for a newer signed release.
export function checkSignedUpdate(): Promise<SignedUpdate | null> {
  return invoke("plugin:updater|check", {}) as Promise<SignedUpdate | null>;
}

// Downloads, verifies and installs `update`, reporting progress as it goes;
// resolves once the new version is in place (restart it with restartApp).
export async function downloadAndInstall(
  update: SignedUpdate,
  onEvent: (progress: UpdaterProgress) => void,
): Promise<void> {
  const unlisten = await listen("updater-progress", onEvent);
  try {
    await invoke("plugin:updater|download_and_install", { rid: update.rid });
  } finally {
    unlisten();
  }
}
