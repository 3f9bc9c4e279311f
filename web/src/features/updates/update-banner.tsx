import { AlertTriangle, Download } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/button";
import { openUrl } from "../../lib/ipc";
import { downloadPercent, useUpdateCheck } from "./use-update-check";

// A strip under the header when a newer version exists or is downloading.
export function UpdateBanner() {
  const { t } = useTranslation();
  const { state, installAndRestart } = useUpdateCheck();

  if (state.status === "downloading") {
    const percent = downloadPercent(state.downloaded, state.total);
    return (
      <div
        role="status"
        aria-live="polite"
        className="flex items-center gap-3 border-b border-line bg-base-200 px-4 py-2 text-sm"
        data-update="downloading"
      >
        <span>{t("update.downloading")}</span>
        <progress className="progress progress-primary w-40" value={percent} max={100} />
      </div>
    );
  }
  if (state.status !== "available") return null;
  return (
    <div
      role="status"
      aria-live="polite"
      className="flex flex-wrap items-center gap-3 border-b border-line bg-base-200 px-4 py-2 text-sm"
      data-update="available"
    >
      {state.canInstall ? (
        <Download size={16} aria-hidden="true" />
      ) : (
        <AlertTriangle size={16} className="text-warning" aria-hidden="true" />
      )}
      <span>{t("update.available", { version: state.version })}</span>
      {state.canInstall ? (
        <Button variant="primary" size="sm" onClick={() => void installAndRestart()}>
          {t("update.install")}
        </Button>
      ) : (
        <>
          <span className="font-record text-xs text-warning">{t("update.cannotVerify")}</span>
          {state.downloadUrl !== "" && (
            <Button variant="ghost" size="sm" onClick={() => void openUrl(state.downloadUrl).catch(() => {})}>
              {t("update.download")}
            </Button>
          )}
        </>
      )}
    </div>
  );
}
