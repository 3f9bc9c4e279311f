import { Link } from "@tanstack/react-router";
import { MoreHorizontal, Search } from "lucide-react";
import { memo, useCallback, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { Badge } from "../../components/ui/badge";
import { DropdownMenu } from "../../components/ui/dropdown-menu";
import { useMainScrollRows } from "../../components/ui/main-scroll-rows";
import { NativeText } from "../../components/ui/native-text";
import { errorText } from "../../lib/error-text";
import { useFirstRows } from "../../lib/query/first-rows";
import { queryKeys } from "../../lib/query/keys";
import { routeReadFreshMs } from "../../lib/query/query-client";
import type { Matter, MatterSummary } from "../../lib/ipc";
import { useCloseMatter, useDeleteMatter, useMatters } from "./api";
import { DeleteMatterModal } from "./delete-matter-modal";
import { jurisdictionLabel } from "./jurisdictions";
import { filterMatters, filterTexts, type FilterTexts } from "./matter-details";
import { MatterStatusBadge } from "./matter-status-badge";
import { NewMatterButton } from "./new-matter-dialog";
import { agoOf } from "../../lib/when";

// The roster: every matter, newest opening first, with a filter, the row
// actions and the New matter dialog.
export default function MattersListScreen() {
  const { t } = useTranslation("matters");
  const matters = useMatters(routeReadFreshMs);
  // A long roster's first matters, shown while the rest arrives.
  const firstRows = useFirstRows<MatterSummary>(queryKeys.matters());

  if (matters.isPending && firstRows !== undefined) return <Roster summaries={firstRows} partial />;
  if (matters.isPending) return <p className="p-6 text-center text-ink-2">{t("list.loading")}</p>;
  if (matters.isError) {
    return (
      <div role="alert" className="alert alert-error m-6">
        <NativeText text={t("list.error", { error: errorText(matters.error, "") })} />
      </div>
    );
  }
  if (matters.data.length === 0) {
    return (
      <section className="flex flex-col items-center gap-3 p-12 text-center">
        <h1 className="font-doc text-2xl">{t("list.empty.title")}</h1>
        <p className="text-ink-2">{t("list.empty.body")}</p>
        <NewMatterButton />
      </section>
    );
  }
  return <Roster summaries={matters.data} partial={false} />;
}

// `partial`: the first matters of a roster still arriving; its totals wait
// for the rest.
// A matter's filter texts, made once: a long roster's first rows and its
// whole list hold the same matters.
const madeTexts = new WeakMap<Matter, FilterTexts>();
function textsOf({ matter }: MatterSummary): FilterTexts {
  let texts = madeTexts.get(matter);
  if (texts === undefined) {
    texts = filterTexts(matter);
    madeTexts.set(matter, texts);
  }
  return texts;
}

function Roster({ summaries, partial }: { summaries: MatterSummary[]; partial: boolean }) {
  const { t } = useTranslation("matters");
  const [filter, setFilter] = useState("");
  const [deleting, setDeleting] = useState<{ id: string; title: string }>();
  const close = useCloseMatter();
  const remove = useDeleteMatter();

  // A keystroke filters thousands of matters and rebuilds only the rows in
  // view, so the list follows the field at once: each matter's texts are
  // lower-cased once, when a filter first needs them, and the rows and the
  // table are kept while their values are the same (the callbacks below keep
  // their identity).
  const shown = useMemo(
    () => (filter.trim() === "" ? summaries : filterMatters(summaries, summaries.map(textsOf), filter)),
    [summaries, filter],
  );
  const flagged = useMemo(() => summaries.reduce((sum, s) => sum + s.flaggedCitationCount, 0), [summaries]);
  const closeMatter = close.mutate;
  const onClose = useCallback((id: string) => closeMatter(id), [closeMatter]);
  const onDelete = useCallback((matter: Matter) => setDeleting({ id: matter.id, title: matter.title }), []);

  const confirmDelete = async () => {
    if (deleting === undefined) return;
    try {
      await remove.mutateAsync(deleting.id);
      setDeleting(undefined);
    } catch {
      // Shown as a toast; the dialog stays open.
    }
  };

  return (
    <section className="flex flex-col gap-4 p-4 lg:p-6">
      <header className="flex flex-wrap items-end justify-between gap-3">
        <div>
          <h1 className="font-doc text-2xl">{t("list.heading")}</h1>
          <p className="text-ink-2">
            {partial
              ? t("list.loading")
              : t("list.summary", {
                  count: summaries.length,
                  flagged: t("list.meta.flaggedCitations", { count: flagged }),
                })}
          </p>
        </div>
        <NewMatterButton />
      </header>
      <label className="input input-sm w-full max-w-md">
        <Search size={14} aria-hidden="true" />
        <input
          type="search"
          aria-label={t("list.filterPlaceholder")}
          placeholder={t("list.filterPlaceholder")}
          value={filter}
          onChange={(event) => setFilter(event.target.value)}
        />
      </label>
      {shown.length === 0 ? (
        <p className="text-ink-2">{t("list.noResultsFor", { query: filter })}</p>
      ) : (
        <RosterTable shown={shown} closing={close.isPending} onClose={onClose} onDelete={onDelete} />
      )}
      <DeleteMatterModal
        title={deleting?.title}
        withCaveat
        busy={remove.isPending}
        onCancel={() => setDeleting(undefined)}
        onConfirm={() => void confirmDelete()}
      />
    </section>
  );
}

// The roster's table. A roster runs to thousands of matters, so only the rows
// near the view are built; the rest keep their room as space above and below.
const RosterTable = memo(function RosterTable({
  shown,
  closing,
  onClose,
  onDelete,
}: {
  shown: readonly MatterSummary[];
  closing: boolean;
  onClose: (id: string) => void;
  onDelete: (matter: Matter) => void;
}) {
  const { t } = useTranslation("matters");
  // Few rows beyond the view: each keystroke in the filter rebuilds them all.
  const rows = useMainScrollRows<HTMLTableSectionElement>(shown.length, 57, 0, 3);
  return (
    <table className="pn-roster table table-sm">
      <thead className="sticky top-0 z-10 bg-base-100">
        <tr>
          <th>{t("list.columns.matter")}</th>
          <th>{t("list.columns.client")}</th>
          <th>{t("list.columns.governingLaw")}</th>
          <th>{t("list.columns.status")}</th>
          <th>{t("list.columns.lastActivity")}</th>
          <th>{t("list.columns.docs")}</th>
          <th>{t("list.columns.flagged")}</th>
          <th>
            <span className="sr-only">{t("list.columns.actions")}</span>
          </th>
        </tr>
      </thead>
      <tbody ref={rows.list}>
        {rows.before > 0 && <Spacer height={rows.before} />}
        {/* Rows are kept by position: a keystroke in the filter then rewrites
            the text of the rows in view instead of building them afresh,
            which took most of the keystroke's time at thousands of matters. */}
        {rows.items.map((item) => (
          <RosterRow
            key={item.index}
            index={item.index}
            measure={rows.measure}
            summary={shown[item.index]}
            closing={closing}
            onClose={onClose}
            onDelete={onDelete}
          />
        ))}
        {rows.after > 0 && <Spacer height={rows.after} />}
      </tbody>
    </table>
  );
});

// The room of the rows that are not built.
function Spacer({ height }: { height: number }) {
  return (
    <tr aria-hidden="true">
      <td colSpan={8} className="p-0" style={{ height }} />
    </tr>
  );
}

const RosterRow = memo(function RosterRow({
  index,
  measure,
  summary: { matter, documentCount, flaggedCitationCount },
  closing,
  onClose,
  onDelete,
}: {
  index: number;
  measure: (row: HTMLTableRowElement | null) => void;
  summary: MatterSummary;
  closing: boolean;
  onClose: (id: string) => void;
  onDelete: (matter: Matter) => void;
}) {
  const { t } = useTranslation("matters");
  return (
    <tr ref={measure} data-index={index} data-testid="matter-row">
      <td>
        <Link to="/matters/$matterId" params={{ matterId: matter.id }} className="flex flex-col">
          <span className="font-medium">{matter.title}</span>
          <span className="font-record text-xs whitespace-nowrap text-ink-3">{matter.matterNumber}</span>
        </Link>
      </td>
      {/* Room for a company's name to break between words at the narrowest window. */}
      <td className="min-w-20">{matter.client}</td>
      <td>{jurisdictionLabel(matter.governingLaw)}</td>
      <td>
        <MatterStatusBadge status={matter.status} />
      </td>
      <td>{agoOf(matter.lastActivity)}</td>
      <td>{documentCount}</td>
      <td>
        {flaggedCitationCount > 0 ? (
          <Badge variant="flagged" size="sm">
            {t("list.flaggedBadge", { count: flaggedCitationCount })}
          </Badge>
        ) : (
          "—"
        )}
      </td>
      <td className="text-right">
        <DropdownMenu
          subject={matter.id}
          label={<MoreHorizontal size={16} aria-hidden="true" />}
          ariaLabel={t("list.actions.menuAriaLabel", { title: matter.title })}
        >
          {(closeMenu) => (
            <>
              <button
                type="button"
                role="menuitem"
                className="btn btn-ghost btn-sm w-full justify-start"
                disabled={matter.status === "closed" || closing}
                onClick={() => {
                  onClose(matter.id);
                  closeMenu();
                }}
              >
                {t("list.actions.close")}
              </button>
              <button
                type="button"
                role="menuitem"
                className="btn btn-ghost btn-sm w-full justify-start text-error"
                onClick={() => {
                  onDelete(matter);
                  closeMenu();
                }}
              >
                {t("list.actions.delete")}
              </button>
            </>
          )}
        </DropdownMenu>
      </td>
    </tr>
  );
});
