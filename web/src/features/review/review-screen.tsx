import { useRef } from "react";
import { useTranslation } from "react-i18next";
import { Badge } from "../../components/ui/badge";
import { FixedRow, useFixedRows } from "../../components/ui/fixed-rows";
import type { ReviewRow } from "../../lib/ipc";
import { errorText } from "../../lib/error-text";
import { useWidthAtLeast } from "../../lib/use-width-at-least";
import { useReviewRows } from "../matters/api";
import { useMatterId } from "../matters/matter-layout";
import { ReviewCitation } from "./review-citation";
import { flaggedCount, verdicts } from "./verdicts";

const rowHeight = 40;
const template = { gridTemplateColumns: "12rem 14rem minmax(0, 1fr) 14rem 6.5rem" };
// The grid is chosen only where its own region leaves the value, the column
// the check is about, at least 12rem beside the fixed columns (and the
// grid's border); anywhere narrower the values show in cards.
const gridMinRem = 12 + 14 + 12 + 14 + 6.5;
const gridBorderPx = 2;

// The Review tab ("Citation check"): every value the matter's tables
// extracted, next to its quote and the verdict of the quote check, in the
// order the native side sends them.
export default function ReviewScreen() {
  const { t } = useTranslation("review");
  const matterId = useMatterId();
  const rows = useReviewRows(matterId);
  const region = useRef<HTMLDivElement>(null);
  const wide = useWidthAtLeast(region, gridMinRem, gridBorderPx);
  const list = rows.data ?? [];

  let body;
  if (rows.isPending) {
    body = <p className="text-center text-ink-2">{t("page.loading")}</p>;
  } else if (rows.isError) {
    body = (
      <div role="alert" className="alert alert-error">
        {t("page.error", { error: errorText(rows.error, "") })}
      </div>
    );
  } else if (list.length === 0) {
    body = <p className="text-ink-2">{t("page.empty")}</p>;
  } else {
    body = wide ? <ReviewGrid rows={list} /> : <ReviewCards rows={list} />;
  }

  return (
    <section className="flex h-full min-h-0 flex-col gap-4 p-6">
      <header className="flex flex-col gap-1">
        <h2 className="font-doc text-xl">{t("page.heading")}</h2>
        <p className="text-ink-2">{t("page.intro")}</p>
        <p className="font-record text-sm" data-testid="review-summary">
          {t("page.summary", { count: list.length, flaggedCount: flaggedCount(list) })}
        </p>
      </header>
      <div ref={region} className="flex min-h-0 flex-1 flex-col">
        {body}
      </div>
    </section>
  );
}

function VerdictBadge({ row }: { row: ReviewRow }) {
  const { t } = useTranslation("review");
  const verdict = verdicts[row.verification];
  return (
    <Badge size="sm" variant={verdict.badge}>
      {t(verdict.text)}
    </Badge>
  );
}

function ReviewGrid({ rows }: { rows: ReviewRow[] }) {
  const { t } = useTranslation("review");
  const { scroller, totalHeight, items } = useFixedRows(rows.length, rowHeight);
  const headers = [
    "columns.source",
    "columns.clause",
    "columns.extractedValue",
    "columns.citation",
    "columns.status",
  ] as const;
  return (
    <div
      role="table"
      aria-label={t("grid.ariaLabel")}
      aria-rowcount={rows.length + 1}
      className="flex min-h-0 flex-1 flex-col rounded-box border border-line"
    >
      <div role="rowgroup" className="bg-base-200">
        <div role="row" className="grid" style={template}>
          {headers.map((key) => (
            <div
              key={key}
              role="columnheader"
              tabIndex={0}
              className="truncate px-3 py-2 font-record text-xs uppercase tracking-wide"
            >
              {t(key)}
            </div>
          ))}
        </div>
      </div>
      <div ref={scroller} className="min-h-0 flex-1 overflow-y-auto">
        <div role="rowgroup" className="relative" style={{ height: totalHeight }}>
          {items.map((item) => {
            const row = rows[item.index];
            return (
              <FixedRow
                key={row.id}
                index={item.index}
                start={item.start}
                height={rowHeight}
                template={template}
                testId="review-row"
                className="items-center"
              >
                <div role="cell" className="truncate px-3 font-record text-xs text-ink-3" title={row.source}>
                  {row.source}
                </div>
                <div role="cell" className="truncate px-3 font-medium">
                  {row.clause}
                </div>
                <div role="cell" className="truncate px-3">
                  {row.extractedValue}
                </div>
                <div role="cell" className="min-w-0 px-3">
                  <ReviewCitation row={row} />
                </div>
                <div role="cell" className="px-3">
                  <VerdictBadge row={row} />
                </div>
              </FixedRow>
            );
          })}
        </div>
      </div>
    </div>
  );
}

function ReviewCards({ rows }: { rows: ReviewRow[] }) {
  return (
    <ul className="flex flex-col gap-2 overflow-y-auto">
      {rows.map((row) => (
        <li key={row.id} data-testid="review-card" className="flex flex-col gap-1 rounded-box border border-line p-3">
          <div className="flex items-center justify-between gap-2">
            <span className="font-medium">{row.clause}</span>
            <VerdictBadge row={row} />
          </div>
          <span className="text-ink-2">{row.extractedValue}</span>
          <ReviewCitation row={row} />
        </li>
      ))}
    </ul>
  );
}
