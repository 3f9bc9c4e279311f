import { Link } from "@tanstack/react-router";
import { Plus } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/button";
import { errorText } from "../../lib/error-text";
import { agoOf } from "../../lib/when";
import { useMatterId } from "../matters/matter-layout";
import { useTables } from "./api";
import { NewComparisonDialog } from "./new-comparison-dialog";

// A matter's Tables tab: its comparison tables, latest change first, and the
// New comparison dialog.
export default function TablesScreen() {
  const { t } = useTranslation("tabular");
  const matterId = useMatterId();
  const tables = useTables(matterId);
  const [creating, setCreating] = useState(false);

  if (tables.isPending) return <p className="p-6 text-center text-ink-2">{t("list.loading")}</p>;
  if (tables.isError) {
    return (
      <div className="p-6">
        <div role="alert" className="alert alert-error">
          {t("list.error", { error: errorText(tables.error, "") })}
        </div>
      </div>
    );
  }

  return (
    <section className="flex h-full min-h-0 flex-col gap-4 p-6">
      <header className="flex flex-col gap-3 sm:flex-row sm:items-start sm:justify-between">
        <div>
          <h2 className="font-doc text-xl">{t("list.heading")}</h2>
          <p className="text-ink-2">{t("list.subheading")}</p>
        </div>
        <div>
          <Button size="sm" onClick={() => setCreating(true)}>
            <Plus aria-hidden="true" className="size-4" />
            {t("list.newButton")}
          </Button>
        </div>
      </header>
      <div className="min-h-0 flex-1 overflow-y-auto">
        {tables.data.length === 0 ? (
          <div className="flex flex-col items-center gap-1 py-10 text-center">
            <p className="font-medium">{t("list.empty.title")}</p>
            <p className="text-ink-2">{t("list.empty.body")}</p>
          </div>
        ) : (
          <ul className="flex flex-col gap-2">
            {tables.data.map((table) => (
              <li key={table.id}>
                <Link
                  to="/matters/$matterId/tables/$tableId"
                  params={{ matterId, tableId: table.id }}
                  data-testid="table-card"
                  className="flex flex-col rounded-box border border-line p-3 hover:bg-base-200"
                >
                  <span className="font-medium">{table.name}</span>
                  <span className="text-sm text-ink-2">
                    {t("list.columnCount", { count: table.columns.length })} ·{" "}
                    {t("list.updated", { when: agoOf(table.updatedAt) })}
                  </span>
                </Link>
              </li>
            ))}
          </ul>
        )}
      </div>
      <NewComparisonDialog matterId={matterId} open={creating} onClose={() => setCreating(false)} />
    </section>
  );
}
