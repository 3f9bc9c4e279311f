import type { ReactNode, RefObject } from "react";
import { useTranslation } from "react-i18next";
import { errorText } from "../../../lib/error-text";

// The document's bytes as the views receive them from their read.
export interface BytesRead {
  data: Uint8Array | undefined;
  isPending: boolean;
  error: unknown;
}

// The scroll area both views draw into: a spinner while the bytes are read,
// the display error when the read or the renderer failed, then the document.
export function DisplayArea({
  scrollRef,
  bytes,
  renderError,
  onScroll,
  children,
}: {
  scrollRef: RefObject<HTMLDivElement | null>;
  bytes: BytesRead;
  renderError: string | undefined;
  onScroll?: () => void;
  children: ReactNode;
}) {
  const { t } = useTranslation("documents");
  const error = bytes.error ? errorText(bytes.error, "") : renderError;
  // A stop of its own in the Tab order, so the pages scroll from the keyboard.
  return (
    <div
      ref={scrollRef}
      onScroll={onScroll}
      tabIndex={0}
      role="region"
      aria-label={t("viewer.pagesAriaLabel")}
      className="pn-viewer-scroll relative min-h-48 flex-1 overflow-auto bg-base-200 p-4"
    >
      {bytes.isPending && (
        <div className="flex justify-center py-10">
          <span className="loading loading-spinner" aria-hidden="true" />
        </div>
      )}
      {error !== undefined && (
        <div role="alert" className="alert alert-error">
          {t("viewer.renderError", { error })}
        </div>
      )}
      {children}
    </div>
  );
}
