import type { DraftView, SectionContent } from "../../lib/ipc";

// One section's content folded into a cached view: it replaces the section's
// entry whole (a start drops an earlier text or error) or joins the end.
// Nothing else of the view changes; no view cached stays no view.
export function mergeSectionContent(view: DraftView | undefined, content: SectionContent): DraftView | undefined {
  if (view === undefined) return undefined;
  const index = view.sectionsContent.findIndex((entry) => entry.sectionId === content.sectionId);
  const sectionsContent =
    index === -1
      ? [...view.sectionsContent, content]
      : view.sectionsContent.map((entry, i) => (i === index ? content : entry));
  return { ...view, sectionsContent };
}
