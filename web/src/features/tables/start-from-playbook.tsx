import { useNavigate } from "@tanstack/react-router";
import { Bookmark } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/button";
import { useStartablePlaybooks, useStartTableFromWorkflow } from "./api";

// The playbooks that hold columns, each able to start a table in this matter
// with a copy of them. Absent when there are none (also while they load or
// when they cannot be read).
export function StartFromPlaybook({ matterId, onStarted }: { matterId: string; onStarted: () => void }) {
  const { t } = useTranslation("tabular");
  const navigate = useNavigate();
  const start = useStartTableFromWorkflow(matterId);
  const playbooks = useStartablePlaybooks().data ?? [];
  if (playbooks.length === 0) return null;

  const startFrom = async (workflowId: string) => {
    try {
      const tableId = await start.mutateAsync(workflowId);
      onStarted();
      await navigate({ to: "/matters/$matterId/tables/$tableId", params: { matterId, tableId } });
    } catch {
      // Shown as a toast.
    }
  };

  return (
    <section className="flex flex-col gap-2 rounded-box border border-line bg-base-200 p-3">
      <h3 className="font-record text-xs uppercase tracking-wide text-ink-2">{t("startFromWorkflow.heading")}</h3>
      <p className="text-sm text-ink-2">{t("startFromWorkflow.hint")}</p>
      <ul className="flex flex-col gap-1">
        {playbooks.map((playbook) => (
          <li key={playbook.id} className="flex items-center gap-2">
            <span className="min-w-0 flex-1 truncate">{playbook.name}</span>
            <span className="text-xs text-ink-3">
              {t("startFromWorkflow.columnCount", { count: playbook.columns.length })}
            </span>
            <Button
              variant="ghost"
              size="sm"
              disabled={start.isPending}
              aria-label={`${t("startFromWorkflow.action")} ${playbook.name}`}
              onClick={() => void startFrom(playbook.id)}
            >
              <Bookmark aria-hidden="true" className="size-4" />
              {t("startFromWorkflow.action")}
            </Button>
          </li>
        ))}
      </ul>
    </section>
  );
}
