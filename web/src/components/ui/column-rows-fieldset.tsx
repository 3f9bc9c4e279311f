import { Plus, X } from "lucide-react";
import type { Dispatch, ReactNode, SetStateAction } from "react";
import { Button } from "./button";

// A row being typed: `key` only tells rows apart.
export interface EditableColumnRow {
  key: string;
  name: string;
  prompt: string;
}

export interface ColumnRowsLabels {
  legend: string;
  hint: string;
  namePlaceholder: string;
  promptPlaceholder: string;
  remove: string;
  add: string;
}

// The rows of columns a dialog asks for (a new comparison's questions, a
// playbook's columns): a label and a question each, added and removed in
// place, never fewer than one. `extra` adds a control to each row after its
// question; `testId` marks each row for tests.
export function ColumnRowsFieldset<Row extends EditableColumnRow>({
  rows,
  setRows,
  newRow,
  labels,
  testId,
  extra,
}: {
  rows: readonly Row[];
  setRows: Dispatch<SetStateAction<Row[]>>;
  newRow: () => Row;
  labels: ColumnRowsLabels;
  testId: string;
  extra?: (row: Row, change: (patch: Partial<Row>) => void) => ReactNode;
}) {
  const change = (key: string, patch: Partial<Row>) =>
    setRows((current) => current.map((row) => (row.key === key ? { ...row, ...patch } : row)));
  return (
    <fieldset className="flex flex-col gap-2">
      <legend className="font-record text-xs uppercase tracking-wide text-ink-2">{labels.legend}</legend>
      <p className="text-xs text-ink-2">{labels.hint}</p>
      {rows.map((row, index) => (
        <div key={row.key} className="flex items-center gap-2" data-testid={testId}>
          <input
            className="input input-sm w-40 shrink-0"
            aria-label={`${labels.legend} ${index + 1}`}
            placeholder={labels.namePlaceholder}
            value={row.name}
            onChange={(event) => change(row.key, { name: event.target.value } as Partial<Row>)}
          />
          <input
            className="input input-sm min-w-0 flex-1"
            aria-label={labels.promptPlaceholder}
            placeholder={labels.promptPlaceholder}
            value={row.prompt}
            onChange={(event) => change(row.key, { prompt: event.target.value } as Partial<Row>)}
          />
          {extra?.(row, (patch) => change(row.key, patch))}
          <Button
            variant="ghost"
            size="sm"
            aria-label={labels.remove}
            disabled={rows.length === 1}
            onClick={() => setRows((current) => current.filter((r) => r.key !== row.key))}
          >
            <X aria-hidden="true" className="size-4" />
          </Button>
        </div>
      ))}
      <div>
        <Button variant="ghost" size="sm" onClick={() => setRows((current) => [...current, newRow()])}>
          <Plus aria-hidden="true" className="size-4" />
          {labels.add}
        </Button>
      </div>
    </fieldset>
  );
}
