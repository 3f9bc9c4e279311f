// The front end's only way to the native side: the command client, the
// webview events and the shell's own operations.
export { setBridge, wasNotAnswered, type Bridge } from "./bridge";
export * from "./client";
export { commandNames, type CommandName } from "./command-names";
export type { EventHandler, EventName, EventPayloads, Unlisten } from "./events";
export * from "./shell-ops";
export { subscribe, type Registration } from "./subscribe";
export * from "./types";
export { useWebviewEvents } from "./use-webview-events";
export { createWebkitBridge, type ShellApi, type WebkitWindow } from "./webkit-bridge";
