import { FolderOpen } from "lucide-react";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Badge } from "../../components/ui/badge";
import { Button } from "../../components/ui/button";
import { errorText } from "../../lib/error-text";
import type { SystemStatus } from "../../lib/ipc";
import { useRevealLogs, useSystemStatus } from "../system/api";
import { UpdateSection } from "../updates/update-section";
import { modelTiers } from "./tier-chooser";

// Whether Pellarion works and how much it holds. It follows the status poll,
// so it changes by itself; until a status has come it says it is checking.
export default function StatusScreen() {
  const { t } = useTranslation("settings");
  const status = useSystemStatus();
  if (!status.data) return <p className="p-6 text-ink-2">{t("status.loading")}</p>;
  return (
    <section className="flex flex-col gap-5 p-6">
      <header>
        <h2 className="font-doc text-xl">{t("status.heading")}</h2>
        <p className="text-ink-2">{t("status.intro")}</p>
      </header>
      <Storage status={status.data} />
      <Ai status={status.data} />
      <UpdateSection />
      <Diagnostics />
    </section>
  );
}

function Panel({ heading, badge, children }: { heading: string; badge?: ReactNode; children: ReactNode }) {
  return (
    <section className="flex flex-col gap-3 rounded-box border border-line p-4">
      <div className="flex flex-wrap items-center gap-2">
        <h3 className="font-doc text-lg">{heading}</h3>
        {badge}
      </div>
      {children}
    </section>
  );
}

function Value({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="flex flex-col">
      <dt className="font-record text-xs uppercase tracking-wide text-ink-2">{label}</dt>
      <dd>{children}</dd>
    </div>
  );
}

const counts = ["matters", "documents", "drafts", "tables", "workflows", "events"] as const;

function Storage({ status }: { status: SystemStatus }) {
  const { t } = useTranslation("settings");
  const { storage } = status;
  return (
    <Panel
      heading={t("status.storageHeading")}
      badge={
        storage.readable ? (
          <Badge variant="success" size="sm">
            {t("status.storageOk")}
          </Badge>
        ) : (
          <Badge variant="error" size="sm">
            {t("status.storageBroken")}
          </Badge>
        )
      }
    >
      <p className="text-ink-2">{t("status.storageIntro")}</p>
      {storage.error !== undefined ? (
        <div role="alert" className="alert alert-error flex-col items-start">
          <p>{t("status.storageErrorIntro")}</p>
          <p className="font-record text-xs break-all text-error">{storage.error}</p>
        </div>
      ) : (
        <>
          <dl className="grid grid-cols-2 gap-3 @[36rem]:grid-cols-3">
            {counts.map((count) => (
              <Value key={count} label={t(`status.counts.${count}`)}>
                <span className="font-doc text-2xl" data-testid={`count-${count}`}>
                  {storage[count]}
                </span>
              </Value>
            ))}
          </dl>
          <p className="text-sm text-ink-2">{t("status.eventsHint")}</p>
        </>
      )}
    </Panel>
  );
}

function Ai({ status }: { status: SystemStatus }) {
  const { t } = useTranslation("settings");
  const { ai } = status;
  const tierName = modelTiers.includes(ai.tier) ? t(`modelAccess.tierChooser.${ai.tier}.name`) : ai.tier;
  return (
    <Panel
      heading={t("status.aiHeading")}
      badge={
        ai.ready ? (
          <Badge variant="success" size="sm">
            {t("status.aiReady")}
          </Badge>
        ) : (
          <Badge variant="flagged" size="sm">
            {t("status.aiNotReady")}
          </Badge>
        )
      }
    >
      <p className="text-ink-2">{ai.ready ? t("status.aiIntro") : t("status.aiNotReadyBody")}</p>
      <dl className="grid grid-cols-1 gap-3 @[36rem]:grid-cols-2">
        <Value label={t("status.tierLabel")}>{tierName}</Value>
        <Value label={t("status.providerLabel")}>{ai.provider ?? t("status.noneSelected")}</Value>
        <Value label={t("status.modelLabel")}>{ai.model ?? t("status.noneSelected")}</Value>
        <Value label={t("status.keyLabel")}>{ai.keyPresent ? t("status.keyPresent") : t("status.keyAbsent")}</Value>
        <Value label={t("status.versionLabel")}>
          <span data-testid="status-version">{status.version}</span>
        </Value>
      </dl>
    </Panel>
  );
}

function Diagnostics() {
  const { t } = useTranslation("settings");
  const reveal = useRevealLogs();
  return (
    <Panel heading={t("status.logs.heading")}>
      <p className="text-ink-2">{t("status.logs.body")}</p>
      <div className="flex flex-wrap items-center gap-3">
        <Button variant="ghost" size="sm" loading={reveal.isPending} onClick={() => reveal.mutate()}>
          <FolderOpen size={14} aria-hidden="true" />
          {t("status.logs.action")}
        </Button>
        <p className="text-sm text-ink-2">{t("status.logs.note")}</p>
      </div>
      {reveal.isError && (
        <p role="alert" className="text-sm text-error">
          {t("status.logs.failed", { error: errorText(reveal.error, "") })}
        </p>
      )}
    </Panel>
  );
}
