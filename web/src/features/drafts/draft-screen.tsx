import { useParams } from "@tanstack/react-router";
import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/button";
import { errorText } from "../../lib/error-text";
import { useLandingFocus } from "../../lib/use-landing-focus";
import { useMatterId } from "../matters/matter-layout";
import { useDraftView, useEditSectionText, useRunDraft } from "./api";
import { DraftBriefPanel } from "./draft-brief-panel";
import { DraftPreviewPanel } from "./draft-preview-panel";
import { DraftWarnings } from "./draft-warnings";
import { FillableText } from "./fillable-text";
import { SectionConfigPanel } from "./section-config-panel";
import { SectionStatus } from "./section-status";
import { useDraftSectionEvents } from "./use-draft-section-events";

// One draft: run it, its brief, its sections, what to fill in or check, each
// section's text or progress, and the Word document.
export default function DraftScreen() {
  const { t } = useTranslation("drafting");
  const matterId = useMatterId();
  const draftId = useParams({ strict: false }).draftId ?? "";
  const view = useDraftView(draftId);
  const run = useRunDraft(draftId);
  const editText = useEditSectionText(draftId);
  useDraftSectionEvents(draftId);
  // After the new-draft dialog, or a draft card, the draft's title takes the focus.
  const heading = useLandingFocus<HTMLHeadingElement>(view.isSuccess);

  if (view.isPending) return <p className="p-6 text-center text-ink-2">{t("detail.loading")}</p>;
  if (view.isError) {
    return (
      <div role="alert" className="alert alert-error m-6">
        {t("detail.error", { error: errorText(view.error, "") })}
      </div>
    );
  }
  const { draft, sectionsContent, warnings } = view.data;

  return (
    <article className="flex flex-col gap-5 p-6">
      <header className="flex flex-wrap items-center justify-between gap-3">
        <h2 ref={heading} tabIndex={-1} className="font-doc text-2xl outline-none">
          {draft.title}
        </h2>
        <Button loading={run.isPending} onClick={() => run.mutate(undefined)}>
          {run.isPending ? t("detail.running") : t("detail.runButton")}
        </Button>
      </header>
      <DraftBriefPanel draftId={draftId} brief={draft.brief} />
      <SectionConfigPanel draftId={draftId} sections={draft.sections} />
      <DraftWarnings warnings={warnings} />
      {draft.sections.map((section) => {
        const content = sectionsContent.find((entry) => entry.sectionId === section.id);
        return (
          <section
            key={section.id}
            className="flex flex-col gap-2 rounded-box border border-line p-4"
            data-testid="section-card"
            aria-label={section.title}
          >
            <h3 className="font-doc text-lg">{section.title}</h3>
            {content?.state === "done" ? (
              <FillableText
                text={content.text ?? ""}
                disabled={editText.isPending}
                onSave={(text) => editText.mutate({ sectionId: section.id, text })}
              />
            ) : (
              <SectionStatus content={content} />
            )}
          </section>
        );
      })}
      <DraftPreviewPanel matterId={matterId} draftId={draftId} title={draft.title} />
    </article>
  );
}
