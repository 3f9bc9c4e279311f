import { useTranslation } from "react-i18next";
import { errorText } from "../../lib/error-text";
import { useDeploymentSettings } from "./api";
import { JobRoutingSection } from "./job-routing-section";
import { ProviderKeyCard } from "./provider-key-card";
import { TierChooser } from "./tier-chooser";
import { TierPrivacyNote } from "./tier-privacy-note";

// Who runs the model: the tier, what it means for the documents, and for
// bring-your-own-key the provider keys and the routing of each job.
export default function ModelAccessScreen() {
  const { t } = useTranslation("settings");
  const settings = useDeploymentSettings();
  return (
    <section className="flex flex-col gap-5 p-6">
      <header>
        <h2 className="font-doc text-xl">{t("modelAccess.heading")}</h2>
        <p className="text-ink-2">{t("modelAccess.intro")}</p>
      </header>
      {settings.isPending ? (
        <p className="text-ink-2">{t("modelAccess.loading")}</p>
      ) : settings.isError ? (
        <div role="alert" className="alert alert-error">
          {t("modelAccess.error", { error: errorText(settings.error, "") })}
        </div>
      ) : (
        <>
          <TierChooser stored={settings.data.modelTier} />
          <TierPrivacyNote tier={settings.data.modelTier} />
          {settings.data.modelTier === "desktopByok" ? (
            <>
              <ProviderKeyCard />
              <JobRoutingSection />
            </>
          ) : (
            <div className="rounded-box border border-line p-4">
              <h3 className="font-medium">{t("modelAccess.noKeyOnDevice.heading")}</h3>
              <p className="mt-1 text-ink-2">{t(`modelAccess.noKeyOnDevice.${settings.data.modelTier}.body`)}</p>
            </div>
          )}
        </>
      )}
    </section>
  );
}
