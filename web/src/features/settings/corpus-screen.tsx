import { useTranslation } from "react-i18next";
import { Badge } from "../../components/ui/badge";
import type { CorpusMode } from "../../lib/ipc";
import { errorText } from "../../lib/error-text";
import { useDeploymentSettings, useSetCorpusMode } from "./api";
import { ConnectorsSection } from "./connectors-section";

const corpusModes: CorpusMode[] = ["pellarionCorpus", "bringYourOwn", "none"];

// Which law library citation checks would consult, and the user's own
// connectors. Neither is used by a model job yet, and the screen says so.
export default function CorpusScreen() {
  const { t } = useTranslation("settings");
  const settings = useDeploymentSettings();
  return (
    <section className="flex flex-col gap-5 p-6">
      <header>
        <h2 className="font-doc text-xl">{t("corpus.heading")}</h2>
        <p className="text-ink-2">{t("corpus.intro")}</p>
      </header>
      {settings.isPending ? (
        <p className="text-ink-2">{t("corpus.loading")}</p>
      ) : settings.isError ? (
        <div role="alert" className="alert alert-error">
          {t("corpus.error", { error: errorText(settings.error, "") })}
        </div>
      ) : (
        <>
          <ModeChooser stored={settings.data.corpusMode} />
          <ConnectorsSection />
          <p className="rounded-box border border-dashed border-line p-3 text-ink-2">{t("corpus.independenceNote")}</p>
          <div className="rounded-box border border-line p-4">
            <h3 className="font-medium">{t("corpus.unlockNote.heading")}</h3>
            <p className="mt-1 text-ink-2">{t("corpus.unlockNote.body")}</p>
          </div>
        </>
      )}
    </section>
  );
}

function ModeChooser({ stored }: { stored: CorpusMode }) {
  const { t } = useTranslation("settings");
  const setMode = useSetCorpusMode();
  return (
    <fieldset className="flex flex-col gap-3">
      <legend className="mb-2 font-medium">{t("corpus.modeChooser.legend")}</legend>
      <div className="grid grid-cols-1 gap-3 @[42rem]:grid-cols-3">
        {corpusModes.map((mode) => {
          const checked = mode === stored;
          return (
            <label
              key={mode}
              className={`flex cursor-pointer flex-col gap-1 rounded-box border p-4 ${
                checked ? "border-primary outline-2 outline-primary" : "border-line"
              }`}
            >
              <input
                type="radio"
                name="corpus-mode"
                className="sr-only"
                value={mode}
                checked={checked}
                disabled={setMode.isPending}
                aria-label={t(`corpus.modeChooser.${mode}.name`)}
                onChange={() => {
                  if (mode !== stored) setMode.mutate(mode);
                }}
              />
              <span className="flex items-center justify-between gap-2">
                <span className="font-medium">{t(`corpus.modeChooser.${mode}.name`)}</span>
                {mode !== "none" && (
                  <Badge variant="flagged" size="sm">
                    {t("corpus.modeChooser.availabilityBadge")}
                  </Badge>
                )}
              </span>
              <span className="text-sm text-ink-2">{t(`corpus.modeChooser.${mode}.tagline`)}</span>
              <span className="text-sm">{t(`corpus.modeChooser.${mode}.description`)}</span>
            </label>
          );
        })}
      </div>
      {stored !== "none" && (
        <p className="rounded-box border border-dashed border-line p-3 text-ink-2">
          {t("corpus.modeChooser.notYetFunctionalBanner")}
        </p>
      )}
      <div className="rounded-box border border-line p-4">
        <p className="font-doc font-semibold">{t(`corpus.privacyNote.${stored}.headline`)}</p>
        <p className="mt-1 text-ink-2">{t(`corpus.privacyNote.${stored}.body`)}</p>
      </div>
    </fieldset>
  );
}
