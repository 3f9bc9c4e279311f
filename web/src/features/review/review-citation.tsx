import { useTranslation } from "react-i18next";
import { CitationChip } from "../../components/ui/citation-chip";
import type { ReviewRow } from "../../lib/ipc";
import { useOpenCitation } from "../../lib/use-open-citation";

// A row's citation: the chip (always the neutral look; the verdict is the
// badge's) and its label, or a dash with "No citation" for screen readers.
export function ReviewCitation({ row }: { row: ReviewRow }) {
  const { t } = useTranslation("review");
  const { t: common } = useTranslation("common");
  const openCitation = useOpenCitation();
  const citation = row.citation;
  if (!citation) {
    return (
      <span>
        <span aria-hidden="true">—</span>
        <span className="sr-only">{t("grid.noCitation")}</span>
      </span>
    );
  }
  return (
    <span className="flex min-w-0 items-center gap-2">
      <CitationChip
        number={citation.number}
        label={common("citation.sourceAriaLabel", { label: citation.label })}
        onOpen={openCitation(row.matterId, citation)}
      />
      <span className="truncate font-record text-xs text-ink-3">{citation.label}</span>
    </span>
  );
}
