import type { AiStatus, ProviderKeyState } from "../lib/ipc";

export type Readiness =
  { form: "unrouted" } | { form: "wrongProvider"; provider: string } | { form: "noKey" } | undefined;

// Which readiness banner shows, if any. Only the bring-your-own-key tier
// depends on a key on this computer; the other tiers show none.
export function readiness(ai: AiStatus | undefined, keyStates: ProviderKeyState[] | undefined): Readiness {
  if (!ai || ai.tier !== "desktopByok") return undefined;
  if (ai.provider === undefined) return { form: "unrouted" };
  if (ai.keyPresent) return undefined;
  const otherKeySet = (keyStates ?? []).some((k) => k.status.status === "set" && k.provider !== ai.provider);
  return otherKeySet ? { form: "wrongProvider", provider: ai.provider } : { form: "noKey" };
}
