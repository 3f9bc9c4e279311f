import { Link } from "@tanstack/react-router";
import { useVirtualizer } from "@tanstack/react-virtual";
import { format } from "date-fns";
import { useRef } from "react";
import { useTranslation } from "react-i18next";
import { errorText } from "../../lib/error-text";
import type { ActivityEntry } from "../../lib/ipc";
import { useActivity } from "../system/api";
import { activityKind } from "./activity-kind";

// A row's height before it is measured; rows that wrap are measured as drawn.
const estimatedRowPx = 44;

// What was recorded, newest first, as the native side sends it (at most 200).
export default function ActivityScreen() {
  const { t } = useTranslation("settings");
  const activity = useActivity();
  if (activity.isPending) return <p className="p-6 text-ink-2">{t("activity.loading")}</p>;
  if (activity.isError) {
    return (
      <div role="alert" className="alert alert-error m-6">
        {t("activity.error", { error: errorText(activity.error, "") })}
      </div>
    );
  }
  return (
    <section className="flex h-full min-h-0 flex-col gap-4 p-6">
      <header>
        <h2 className="font-doc text-xl">{t("activity.heading")}</h2>
        <p className="text-ink-2">{t("activity.intro")}</p>
      </header>
      {activity.data.length === 0 ? (
        <p className="text-ink-2">{t("activity.empty")}</p>
      ) : (
        <ActivityList entries={activity.data} />
      )}
    </section>
  );
}

// Only the rows near the view are drawn.
function ActivityList({ entries }: { entries: ActivityEntry[] }) {
  const scroller = useRef<HTMLDivElement>(null);
  const rows = useVirtualizer({
    count: entries.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => estimatedRowPx,
    getItemKey: (index) => entries[index].id,
  });
  return (
    <div
      ref={scroller}
      className="min-h-48 flex-1 overflow-y-auto rounded-box border border-line"
      data-testid="activity-list"
    >
      <ul className="relative" style={{ height: rows.getTotalSize() }}>
        {rows.getVirtualItems().map((row) => (
          <li
            key={row.key}
            ref={rows.measureElement}
            data-index={row.index}
            data-testid="activity-row"
            className="absolute inset-x-0 border-b border-line px-3 py-2"
            style={{ transform: `translateY(${row.start}px)` }}
          >
            <ActivityRow entry={entries[row.index]} />
          </li>
        ))}
      </ul>
    </div>
  );
}

function ActivityRow({ entry }: { entry: ActivityEntry }) {
  const { t } = useTranslation("settings");
  return (
    <div className="flex flex-col gap-0.5 @[36rem]:flex-row @[36rem]:items-baseline @[36rem]:gap-3">
      <time dateTime={entry.at} className="shrink-0 font-record text-xs text-ink-2 @[36rem]:w-40">
        {format(new Date(entry.at), "d MMM yyyy, HH:mm")}
      </time>
      <span className="min-w-0 flex-1">
        {t(`activity.kind.${activityKind(entry.kind)}`)}
        {entry.subject !== undefined && <span className="text-ink-2"> — {entry.subject}</span>}
      </span>
      {entry.matterId !== undefined && (
        <Link
          to="/matters/$matterId"
          params={{ matterId: entry.matterId }}
          className="link link-primary shrink-0 text-sm"
        >
          {t("activity.openMatter")}
        </Link>
      )}
    </div>
  );
}
