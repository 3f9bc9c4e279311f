import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/button";
import { openUrl } from "../../lib/ipc";
import { useUpdateCheck } from "./use-update-check";

// The status screen's update check: its own instance, checked each time the
// screen opens and when asked.
export function UpdateSection() {
  const { t } = useTranslation("settings");
  const { state, checkNow, installAndRestart } = useUpdateCheck();
  const busy = state.status === "checking" || state.status === "downloading";
  return (
    <section className="flex flex-col gap-3 rounded-box border border-line p-4" data-section="updates">
      <h3 className="font-doc text-lg">{t("status.updateHeading")}</h3>
      <p className="text-ink-2">{t("status.updateIntro")}</p>
      <div className="flex flex-wrap items-center gap-3">
        <Button variant="outline" size="sm" disabled={busy} onClick={() => void checkNow()}>
          {state.status === "checking" ? t("status.checking") : t("status.checkNow")}
        </Button>
        {state.status === "available" && state.canInstall && (
          <Button variant="primary" size="sm" onClick={() => void installAndRestart()}>
            {t("update.install", { ns: "common" })}
          </Button>
        )}
        {state.status === "available" && !state.canInstall && state.downloadUrl !== "" && (
          <Button variant="outline" size="sm" onClick={() => void openUrl(state.downloadUrl).catch(() => {})}>
            {t("update.download", { ns: "common" })}
          </Button>
        )}
      </div>
      {state.status === "upToDate" && <p>{t("status.upToDate")}</p>}
      {state.status === "available" && (
        <p>
          {t("status.updateAvailable", { version: state.version })}{" "}
          {state.canInstall ? t("status.updateCanInstall") : t("status.updateCannotVerify")}
        </p>
      )}
      {state.status === "failed" && (
        <p role="alert" className="text-error">
          {t("status.updateFailed", { error: state.message })}
        </p>
      )}
    </section>
  );
}
