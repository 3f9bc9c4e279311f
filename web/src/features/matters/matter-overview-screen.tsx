import { Link } from "@tanstack/react-router";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { NativeText } from "../../components/ui/native-text";
import { errorText } from "../../lib/error-text";
import { useMatter, useMatterDrafts } from "./api";
import { jurisdictionLabel } from "./jurisdictions";
import { useMatterId } from "./matter-layout";
import { tabRoutes } from "./matter-tabs";
import { overviewNextStep, type NextStep } from "./overview-next-step";
import { agoOf, dayOf } from "../../lib/when";

export default function MatterOverviewScreen() {
  const { t } = useTranslation("matters");
  const matterId = useMatterId();
  const summary = useMatter(matterId);
  const drafts = useMatterDrafts(matterId);

  if (summary.isPending) return <p className="p-6 text-center text-ink-2">{t("detail.loading")}</p>;
  if (summary.isError) {
    return (
      <div role="alert" className="alert alert-error m-6">
        <NativeText text={t("detail.error", { error: errorText(summary.error, "") })} />
      </div>
    );
  }
  const { matter, documentCount, flaggedCitationCount } = summary.data;
  // Pending or failed drafts count as none.
  const next = overviewNextStep(summary.data, drafts.data?.length ?? 0);
  const others = matter.jurisdictions.filter((code) => code !== matter.governingLaw);

  return (
    <section className="flex flex-col gap-6 p-6">
      <header>
        <h2 className="font-doc text-xl">{t("detail.overview.heading")}</h2>
        <p className="text-ink-2">{t("detail.overview.intro")}</p>
      </header>
      <NextCard matterId={matterId} step={next} flagged={flaggedCitationCount} />
      <section className="flex flex-col gap-2">
        <h3 className="font-medium">{t("detail.overview.glanceHeading")}</h3>
        <dl className="grid grid-cols-2 gap-3 @2xl:grid-cols-4">
          <Cell label={t("detail.overview.opened")}>{dayOf(matter.openedOn)}</Cell>
          <Cell label={t("detail.overview.lastActivity")}>{agoOf(matter.lastActivity)}</Cell>
          <Cell label={t("detail.overview.documents")}>{documentCount}</Cell>
          <Cell label={t("detail.overview.flaggedCitations")}>{flaggedCitationCount}</Cell>
        </dl>
      </section>
      <section className="flex flex-col gap-2">
        <h3 className="font-medium">{t("detail.overview.lawHeading")}</h3>
        <dl className="grid grid-cols-1 gap-3 @2xl:grid-cols-2">
          <Cell label={t("detail.overview.governingLaw")}>{jurisdictionLabel(matter.governingLaw)}</Cell>
          <Cell label={t("detail.overview.otherJurisdictions")}>
            {others.length === 0
              ? t("detail.overview.noOtherJurisdictions")
              : others.map(jurisdictionLabel).join(" · ")}
          </Cell>
        </dl>
      </section>
    </section>
  );
}

function NextCard({ matterId, step, flagged }: { matterId: string; step: NextStep; flagged: number }) {
  const { t } = useTranslation("matters");
  const title =
    step.key === "flagged"
      ? t("detail.overview.next.flaggedTitle", { count: flagged })
      : t(`detail.overview.next.${step.key}Title`);
  return (
    <section className="flex flex-col gap-2 rounded-box border border-line p-4" data-testid="next-step">
      <h3 className="font-record text-xs uppercase tracking-wide text-ink-3">{t("detail.overview.nextHeading")}</h3>
      <p className="font-doc text-lg">{title}</p>
      <p className="text-ink-2">{t(`detail.overview.next.${step.key}Body`)}</p>
      {step.key !== "ready" && (
        <Link to={tabRoutes[step.tab]} params={{ matterId }} className="btn btn-outline btn-sm self-start">
          {t(`detail.overview.next.${step.key}Action`)}
        </Link>
      )}
    </section>
  );
}

function Cell({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="flex flex-col gap-0.5 rounded-box border border-line p-3">
      <dt className="font-record text-xs uppercase tracking-wide text-ink-3">{label}</dt>
      <dd>{children}</dd>
    </div>
  );
}
