// Where each provider hands out keys, in the order the first-run screen
// lists them. Only the hosts are ours to choose; the paths are the
// providers' own key pages.
export const providerConsoles = [
  { provider: "anthropic", url: "https://console.anthropic.com/settings/keys" },
  { provider: "openai", url: "https://platform.openai.com/api-keys" },
  { provider: "gemini", url: "https://aistudio.google.com/apikey" },
  { provider: "fireworks", url: "https://app.fireworks.ai/account/api-keys" },
] as const;

// The provider word of a console button: its description up to the first blank.
export function consoleWord(description: string): string {
  return description.split(" ")[0];
}
