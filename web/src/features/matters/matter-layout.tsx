import { Outlet, useParams } from "@tanstack/react-router";
import { useTranslation } from "react-i18next";
import { NativeText } from "../../components/ui/native-text";
import { errorText } from "../../lib/error-text";
import { useMatter, useReviewRows } from "./api";
import { jurisdictionLabel } from "./jurisdictions";
import { MatterStatusBadge } from "./matter-status-badge";
import { MatterTabs } from "./matter-tabs";

// The id of the matter whose workspace is open.
export function useMatterId(): string {
  return useParams({ strict: false }).matterId ?? "";
}

// Everything about one matter opens inside this: its header, its tabs and the
// active tab's screen.
export default function MatterLayout() {
  const { t } = useTranslation("matters");
  const matterId = useMatterId();
  const summary = useMatter(matterId);
  const reviewRows = useReviewRows(matterId);

  if (summary.isPending) return <p className="p-6 text-center text-ink-2">{t("detail.loading")}</p>;
  if (summary.isError) {
    return (
      <div role="alert" className="alert alert-error m-6">
        <NativeText text={t("detail.error", { error: errorText(summary.error, "") })} />
      </div>
    );
  }
  const { matter, documentCount } = summary.data;
  return (
    <div className="flex h-full flex-col">
      {/* On a short window the heading stands on one line, the title and the
          client cut short when they do not fit. */}
      <header className="flex flex-col gap-1 px-6 pt-4 pb-3 short:flex-row short:items-center short:gap-3 short:py-2">
        <span className="font-record text-xs text-ink-3 short:shrink-0">{matter.matterNumber}</span>
        <div className="flex min-w-0 flex-wrap items-center gap-2 short:flex-nowrap">
          <h1 className="font-doc text-2xl short:min-w-0 short:truncate short:text-lg" title={matter.title}>
            {matter.title}
          </h1>
          <MatterStatusBadge status={matter.status} />
        </div>
        <p className="text-ink-2 short:min-w-0 short:shrink-[2] short:truncate short:text-xs">
          {matter.client} · {jurisdictionLabel(matter.governingLaw)}
        </p>
      </header>
      <MatterTabs matterId={matterId} counts={{ documents: documentCount, review: reviewRows.data?.length ?? 0 }} />
      <div className="@container min-h-0 flex-1">
        <Outlet />
      </div>
    </div>
  );
}
