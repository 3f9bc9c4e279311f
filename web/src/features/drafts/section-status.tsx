import { useTranslation } from "react-i18next";
import type { SectionContent } from "../../lib/ipc";

// Where a section stands while it has no finished text.
export function SectionStatus({ content }: { content: SectionContent | undefined }) {
  const { t } = useTranslation("drafting");
  if (content?.state === "generating") {
    return (
      <p className="flex items-center gap-2 text-sm text-primary">
        <span className="loading loading-spinner loading-xs" aria-hidden="true" />
        {t("detail.sections.generating")}
      </p>
    );
  }
  if (content?.state === "error") {
    return (
      <p role="alert" className="text-sm text-error">
        {content.error ?? t("detail.sections.unknownError")}
      </p>
    );
  }
  return (
    <p className="flex items-center gap-2 text-sm text-ink-2">
      <span className="loading loading-dots loading-xs" aria-hidden="true" />
      {t("detail.sections.pending")}
    </p>
  );
}
