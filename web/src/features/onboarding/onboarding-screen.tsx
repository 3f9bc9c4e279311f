import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/button";

// First-run screen; both closing actions dismiss it for this visit.
export function OnboardingScreen({ onDismiss }: { onDismiss: () => void }) {
  const { t } = useTranslation("onboarding");
  return (
    <section className="mx-auto flex max-w-2xl flex-col gap-6 p-6">
      <h1 className="font-doc text-3xl">{t("claim.lead")}</h1>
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
