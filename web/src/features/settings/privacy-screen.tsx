import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { errorText } from "../../lib/error-text";
import { useDeploymentSettings } from "./api";
import { TierPrivacyNote } from "./tier-privacy-note";

// What leaves this computer for the tier and corpus mode the user chose. No
// controls: it follows the stored settings.
export default function PrivacyScreen() {
  const { t } = useTranslation("settings");
  const settings = useDeploymentSettings();
  return (
    <section className="flex flex-col gap-5 p-6">
      <header>
        <h2 className="font-doc text-xl">{t("privacy.heading")}</h2>
        <p className="text-ink-2">{t("privacy.intro")}</p>
      </header>
      {settings.isPending ? (
        <p className="text-ink-2">{t("privacy.loading")}</p>
      ) : settings.isError ? (
        <div role="alert" className="alert alert-error">
          {t("privacy.error", { error: errorText(settings.error, "") })}
        </div>
      ) : (
        <>
          <Part heading={t("privacy.toModel.heading")}>
            <p className="text-ink-2">{t("privacy.toModel.lead")}</p>
            <TierPrivacyNote tier={settings.data.modelTier} />
          </Part>
          <Part heading={t("privacy.toCorpus.heading")}>
            <p className="text-ink-2">{t("privacy.toCorpus.lead")}</p>
            <Note
              headline={t(`corpus.privacyNote.${settings.data.corpusMode}.headline`)}
              body={t(`corpus.privacyNote.${settings.data.corpusMode}.body`)}
            />
          </Part>
          <Part heading={t("privacy.events.heading")}>
            <Note headline={t("privacy.events.headline")} body={t("privacy.events.body")} />
          </Part>
          <Part heading={t("privacy.onThisDevice.heading")}>
            <ul className="list-disc pl-5">
              <li>{t("privacy.onThisDevice.database")}</li>
              <li>{t("privacy.onThisDevice.fileAccess")}</li>
            </ul>
          </Part>
          <div className="rounded-box border border-dashed border-line p-4">
            <h3 className="font-medium">{t("privacy.notYetAvailable.heading")}</h3>
            <p className="mt-1 text-ink-2">{t("privacy.notYetAvailable.body")}</p>
          </div>
        </>
      )}
    </section>
  );
}

function Part({ heading, children }: { heading: string; children: ReactNode }) {
  return (
    <section className="flex flex-col gap-2">
      <h3 className="font-doc text-lg">{heading}</h3>
      {children}
    </section>
  );
}

function Note({ headline, body }: { headline: string; body: string }) {
  return (
    <div className="rounded-box border border-line p-4">
      <p className="font-doc font-semibold">{headline}</p>
      <p className="mt-1 text-ink-2">{body}</p>
    </div>
  );
}
