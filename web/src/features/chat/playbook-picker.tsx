import { Link } from "@tanstack/react-router";
import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/button";
import { errorText } from "../../lib/error-text";
import { usePlaybooks } from "./api";
import { ComposerPopover } from "./composer-popover";

// Sends a saved prompt as the next message. Playbooks that hold columns start
// a comparison instead, so they are not offered here.
export function PlaybookPicker({
  onRun,
  disabled = false,
}: {
  onRun: (text: string) => Promise<unknown>;
  disabled?: boolean;
}) {
  const { t } = useTranslation("chat");
  const playbooks = usePlaybooks();
  const run = (body: string, close: () => void) => {
    close();
    (document.activeElement as HTMLElement | null)?.blur();
    onRun(body).catch(() => {
      // The error toast has said it.
    });
  };

  const offered = (playbooks.data ?? []).filter((playbook) => playbook.columns.length === 0);
  const content = (close: () => void) => {
    if (playbooks.isPending) {
      return <p className="text-center text-sm text-ink-2">{t("workflowPicker.loading")}</p>;
    }
    if (playbooks.isError) {
      return (
        <p role="alert" className="text-sm text-error">
          {t("workflowPicker.error", { error: errorText(playbooks.error, "") })}
        </p>
      );
    }
    if (offered.length === 0) {
      return (
        <p className="text-sm text-ink-2">
          {t("workflowPicker.empty")}{" "}
          <Link to="/workflows" className="link">
            {t("workflowPicker.emptyLink")}
          </Link>
        </p>
      );
    }
    return (
      <ul className="flex max-h-72 flex-col gap-1 overflow-y-auto">
        {offered.map((playbook) => (
          <li key={playbook.id}>
            <Button
              variant="ghost"
              size="sm"
              className="w-full justify-start"
              disabled={disabled}
              onClick={() => run(playbook.body, close)}
            >
              {playbook.name}
            </Button>
          </li>
        ))}
      </ul>
    );
  };

  return (
    <ComposerPopover
      trigger={t("workflowPicker.trigger")}
      triggerAriaLabel={t("workflowPicker.triggerAriaLabel")}
      heading={t("workflowPicker.heading")}
      explainer={t("workflowPicker.explainer")}
      disabled={disabled}
    >
      {content}
    </ComposerPopover>
  );
}
