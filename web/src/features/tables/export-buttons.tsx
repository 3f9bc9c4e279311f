import { Download } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../components/ui/button";
import { chooseSavePath, type ExportFormat } from "../../lib/ipc";
import { errorText } from "../../lib/error-text";
import { exportPathBuilder } from "../../lib/export-path";
import { useMatter } from "../matters/api";
import { useExportTable } from "./api";

const formats: readonly ExportFormat[] = ["xlsx", "csv"];

// "Excel" and "CSV": each asks where to save, then has the native side write
// the file there. A failure shows under the buttons.
export function ExportButtons({
  matterId,
  tableId,
  tableName,
}: {
  matterId: string;
  tableId: string;
  tableName: string;
}) {
  const { t } = useTranslation("tabular");
  const exportTable = useExportTable(tableId);
  const buildPath = exportPathBuilder(useMatter(matterId).data?.matter);
  const [failure, setFailure] = useState<string>();

  const save = async (format: ExportFormat) => {
    setFailure(undefined);
    try {
      const path = await chooseSavePath(buildPath(tableName, format, "comparison"), [
        { name: t(`export.${format}`), extensions: [format] },
      ]);
      if (typeof path !== "string" || path === "") return;
      await exportTable.mutateAsync({ format, path });
    } catch (error) {
      setFailure(errorText(error, ""));
    }
  };

  return (
    <div className="flex flex-col items-end gap-1">
      <div className="flex gap-1">
        {formats.map((format) => (
          <Button
            key={format}
            variant="ghost"
            size="sm"
            disabled={exportTable.isPending}
            onClick={() => void save(format)}
          >
            <Download aria-hidden="true" className="size-4" />
            {t(`export.${format}`)}
          </Button>
        ))}
      </div>
      {failure !== undefined && (
        <p role="alert" className="text-xs text-error">
          {t("export.failed", { error: failure })}
        </p>
      )}
    </div>
  );
}
