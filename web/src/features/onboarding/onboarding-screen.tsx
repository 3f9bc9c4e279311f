import { ExternalLink } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/button";
import { openUrl } from "../../lib/ipc";
import { ProviderKeyCard } from "../settings/provider-key-card";
import { consoleWord, providerConsoles } from "./provider-consoles";

// First-run screen: what stays on this machine, why a key is needed, where to
// get one and where to paste it. Both closing actions dismiss it for this
// visit; a saved key ends it by itself (the route moves on).
export function OnboardingScreen({ onDismiss }: { onDismiss: () => void }) {
  const { t } = useTranslation("onboarding");
  return (
    <section className="mx-auto flex max-w-2xl flex-col gap-8 p-6">
      <header className="flex flex-col gap-2">
        <h1 className="font-doc text-3xl">{t("claim.lead")}</h1>
        <p className="text-ink-2">{t("claim.body")}</p>
      </header>
      <section className="flex flex-col gap-2 border-l-4 border-primary pl-4">
        <h2 className="font-doc text-xl">{t("key.heading")}</h2>
        <p>{t("key.body")}</p>
        <p className="text-ink-2">{t("key.consequence")}</p>
      </section>
      <section className="flex flex-col gap-2">
        <h2 className="font-doc text-xl">{t("providers.heading")}</h2>
        <p className="text-ink-2">{t("providers.note")}</p>
        <ul className="divide-y divide-line border-y border-line">
          {providerConsoles.map(({ provider, url }) => {
            const description = t(`providers.${provider}`);
            return (
              <li key={provider} className="flex flex-wrap items-center justify-between gap-2 py-2">
                <span>{description}</span>
                <button
                  type="button"
                  className="link link-primary inline-flex items-center gap-1"
                  onClick={() => {
                    // Nothing on this screen changes if the desktop cannot open it.
                    openUrl(url).catch(() => {});
                  }}
                >
                  {t("providers.openConsole", { provider: consoleWord(description) })}
                  <ExternalLink size={12} aria-hidden="true" />
                </button>
              </li>
            );
          })}
        </ul>
      </section>
      <section className="flex flex-col gap-2">
        <h2 className="font-doc text-xl">{t("paste.heading")}</h2>
        <p className="text-ink-2">{t("paste.body")}</p>
        <ProviderKeyCard />
      </section>
      <footer className="flex flex-wrap items-center gap-3 border-t border-line pt-4">
        <Button onClick={onDismiss}>{t("done.action")}</Button>
        <button type="button" className="link link-primary" onClick={onDismiss}>
          {t("skip.action")}
        </button>
        <p className="text-xs text-ink-3">{t("skip.note")}</p>
      </footer>
    </section>
  );
}
