// The providers' names as the settings screens show them. Any other id shows
// as itself with its first letter upper-cased.
const displayNames: Record<string, string> = {
  anthropic: "Anthropic",
  gemini: "Google Gemini",
  openai: "OpenAI",
  fireworks: "Fireworks AI",
};

export function providerDisplayName(provider: string): string {
  return displayNames[provider] ?? provider.charAt(0).toUpperCase() + provider.slice(1);
}

// The environment variable that supplies a provider's key outside Pellarion.
export function providerKeyVariable(provider: string): string {
  return `${provider.toUpperCase()}_API_KEY`;
}
