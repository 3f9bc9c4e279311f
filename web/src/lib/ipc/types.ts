// Shapes of the command arguments and of the results the client passes on
// without checking them. Optional fields are absent when they have no value,
// never null, except where a type says `| null`.
import type { CitationRef } from "./schemas";

export type {
  ChatScope,
  CitationRef,
  ColumnFormat,
  Draft,
  DraftSection,
  DraftView,
  DraftWarning,
  GenerationState,
  NumberedLine,
  PlaybookOrigin,
  SectionContent,
  TabularCell,
  TabularColumn,
  TabularGrid,
  TabularTable,
  WarningKind,
  Workflow,
} from "./schemas";

export const jurisdictionCodes = [
  "IN",
  "GB-EW",
  "GB-SCT",
  "GB-NIR",
  "IE",
  "US-DE",
  "US-NY",
  "SG",
  "HK",
  "AE-DIFC",
  "AE-ADGM",
  "MU",
  "KY",
  "VG",
  "BM",
  "JE",
  "GG",
  "AU",
  "NZ",
  "CA-ON",
  "MY",
  "ZA",
] as const;
export type Jurisdiction = (typeof jurisdictionCodes)[number];

export type MatterStatus = "active" | "diligence" | "drafting" | "review" | "on-hold" | "closed";
export type DocumentKind = "pdf" | "docx";
export type ModelTier = "desktopByok" | "serverManagedSingle" | "serverManagedTeam";
export type ModelRole = "conversation" | "extraction" | "drafting" | "reading" | "analysis" | "review";
export type CorpusMode = "pellarionCorpus" | "bringYourOwn" | "none";
export type RoutingIntent = "powerful" | "balanced" | "budget";
export type ExportFormat = "xlsx" | "csv";
export type VerificationStatus = "verified" | "verified-from-ocr" | "not-found" | "pending";

// Matters and documents

export interface MatterDetails {
  title: string;
  client: string;
  governingLaw: Jurisdiction;
  jurisdictions: Jurisdiction[];
}
export type NewMatter = MatterDetails;

export interface Matter extends MatterDetails {
  id: string;
  matterNumber: string;
  status: MatterStatus;
  openedOn: string;
  lastActivity: string;
  trustedRoot?: string;
}

export interface MatterSummary {
  matter: Matter;
  documentCount: number;
  flaggedCitationCount: number;
}

export interface FileEntry {
  name: string;
  kind: "pdf" | "docx" | "xlsx" | "other";
  sizeBytes: number;
  modifiedAt: string;
}

export interface Paragraph {
  page: number;
  index: number;
  clauseNumber?: string;
  text: string;
}

export type ExtractionOutcome =
  | { type: "text"; paragraphs: Paragraph[]; runningHeader?: string; runningFooter?: string }
  | { type: "ocr"; paragraphs: Paragraph[]; engine: string; meanConfidence?: number }
  | { type: "noTextLayer" }
  | { type: "failed"; reason: string };

export interface Extraction {
  pageCount: number;
  outcome: ExtractionOutcome;
  extractedAt: string;
}

export interface Document {
  id: string;
  matterId: string;
  title: string;
  kind: DocumentKind;
  sourcePath: string;
  sizeBytes: number;
  attachedAt: string;
  extraction?: Extraction;
}

export interface AttachAllOutcome {
  attached: number;
  skipped: number;
  failed: { sourcePath: string; error: string }[];
}

export interface SpanMatch {
  slices: { runIndex: number; charStart: number; charLen: number }[];
}

// Chat and review

export interface VerifiedCitation {
  citation: CitationRef;
  verification: VerificationStatus;
}

export interface ChatMessage {
  id: string;
  matterId: string;
  role: "user" | "assistant";
  content: string;
  status: "completed" | "failed" | "cancelled";
  provider?: string;
  model?: string;
  error?: string;
  citations: VerifiedCitation[];
  createdAt: string;
}

export interface ReviewRow {
  id: string;
  matterId: string;
  source: string;
  clause: string;
  extractedValue: string;
  citation?: CitationRef;
  verification: VerificationStatus;
}

// Connectors

export interface Connector {
  name: string;
  url: string;
  enabled: boolean;
  tokenHeader: string | null;
  origin: "added" | "required";
  token: "set" | "notSet" | "unavailable";
}

// Settings, routing and system

export interface ProviderSelection {
  provider: string;
  model: string;
}

export interface DeploymentSettings {
  modelTier: ModelTier;
  providerSelection?: ProviderSelection;
  roleSelections: { role: ModelRole; selection: ProviderSelection }[];
  corpusMode: CorpusMode;
}

export interface RoleAssignment {
  role: ModelRole;
  provider: string;
  model?: string;
  source: "pinned" | "environment" | "providerDefault";
  dispatched: boolean;
}

export interface ModelInfo {
  id: string;
  displayName?: string;
  supportsImageInput?: boolean;
  supportsTools?: boolean;
  contextWindow?: number;
  embedding?: boolean;
}

export interface ProposedRoute {
  role: ModelRole;
  model: string;
  reason: string;
}

export type KeyStatus =
  { status: "set"; source: "keychain" | "env" } | { status: "notSet" } | { status: "unavailable"; detail: string };

export interface ProviderKeyState {
  provider: string;
  status: KeyStatus;
}

export interface StorageStatus {
  readable: boolean;
  matters: number;
  documents: number;
  drafts: number;
  tables: number;
  workflows: number;
  events: number;
  error?: string;
}

export interface AiStatus {
  tier: ModelTier;
  provider?: string;
  model?: string;
  keyPresent: boolean;
  ready: boolean;
  simulated: boolean;
}

export interface SystemStatus {
  storage: StorageStatus;
  ai: AiStatus;
  version: string;
}

export interface ActivityEntry {
  id: string;
  matterId?: string;
  kind: string;
  subject?: string;
  at: string;
}

export interface FallbackUpdate {
  version: string;
  downloadUrl: string;
  notes: string | null;
  signatureUnavailable: boolean;
}
