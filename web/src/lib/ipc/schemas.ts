import { z } from "zod";

// The page runs under a content-security policy without 'unsafe-eval'; zod's
// compiled fast path would try `new Function` and trip a violation report.
z.config({ jitless: true });

// Result schemas of the fourteen answers the client checks before a screen
// sees them. Optional fields may be absent but never null; undeclared fields
// are dropped; `columns` and `origin` of a workflow take defaults when absent.

export const generationStateSchema = z.enum(["pending", "generating", "done", "error"]);
export const columnFormatSchema = z.enum(["text", "yesNo", "date", "currency"]);
export const warningKindSchema = z.enum(["citationNeeded", "placeholder", "lawyerToConfirm"]);

export const draftSectionSchema = z.object({
  id: z.string(),
  title: z.string(),
  brief: z.string(),
});

export const draftSchema = z.object({
  id: z.string(),
  matterId: z.string(),
  title: z.string(),
  brief: z.string().optional(),
  sections: z.array(draftSectionSchema),
  createdAt: z.string(),
  updatedAt: z.string(),
});

export const sectionContentSchema = z.object({
  sectionId: z.string(),
  state: generationStateSchema,
  text: z.string().optional(),
  error: z.string().optional(),
});

export const draftWarningSchema = z.object({
  nodeNumber: z.string(),
  kind: warningKindSchema,
  snippet: z.string(),
});

export const numberedLineSchema = z.object({
  number: z.string(),
  text: z.string(),
});

export const draftViewSchema = z.object({
  draft: draftSchema,
  sectionsContent: z.array(sectionContentSchema),
  warnings: z.array(draftWarningSchema),
  numbered: z.array(numberedLineSchema),
});

export const citationRefSchema = z.object({
  number: z.number(),
  label: z.string(),
  documentId: z.string().optional(),
  span: z.string().optional(),
});

export const tabularColumnSchema = z.object({
  id: z.string(),
  name: z.string(),
  prompt: z.string(),
  format: columnFormatSchema,
});

export const tabularCellSchema = z.object({
  rowDocumentId: z.string(),
  columnId: z.string(),
  state: generationStateSchema,
  value: z.string().optional(),
  citation: citationRefSchema.optional(),
  error: z.string().optional(),
});

export const tabularTableSchema = z.object({
  id: z.string(),
  matterId: z.string(),
  name: z.string(),
  columns: z.array(tabularColumnSchema),
  createdAt: z.string(),
  updatedAt: z.string(),
});

export const tabularGridSchema = z.object({
  table: tabularTableSchema,
  rowDocumentIds: z.array(z.string()),
  cells: z.array(tabularCellSchema),
});

export const playbookOriginSchema = z.discriminatedUnion("kind", [
  z.object({ kind: z.literal("authored") }),
  z.object({
    kind: z.literal("shipped"),
    catalogVersion: z.string(),
    contentHash: z.string(),
  }),
]);

export const workflowSchema = z.object({
  id: z.string(),
  name: z.string(),
  body: z.string(),
  columns: z.array(tabularColumnSchema).default([]),
  origin: playbookOriginSchema.default({ kind: "authored" }),
  createdAt: z.string(),
  updatedAt: z.string(),
});

export const chatScopeSchema = z.object({
  matterId: z.string(),
  documentIds: z.array(z.string()),
});

export const renderedDocxSchema = z.array(z.number());

export type GenerationState = z.output<typeof generationStateSchema>;
export type ColumnFormat = z.output<typeof columnFormatSchema>;
export type WarningKind = z.output<typeof warningKindSchema>;
export type DraftSection = z.output<typeof draftSectionSchema>;
export type Draft = z.output<typeof draftSchema>;
export type SectionContent = z.output<typeof sectionContentSchema>;
export type DraftWarning = z.output<typeof draftWarningSchema>;
export type NumberedLine = z.output<typeof numberedLineSchema>;
export type DraftView = z.output<typeof draftViewSchema>;
export type CitationRef = z.output<typeof citationRefSchema>;
export type TabularColumn = z.output<typeof tabularColumnSchema>;
export type TabularCell = z.output<typeof tabularCellSchema>;
export type TabularTable = z.output<typeof tabularTableSchema>;
export type TabularGrid = z.output<typeof tabularGridSchema>;
export type PlaybookOrigin = z.output<typeof playbookOriginSchema>;
export type Workflow = z.output<typeof workflowSchema>;
export type ChatScope = z.output<typeof chatScopeSchema>;
