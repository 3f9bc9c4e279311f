import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { ModelRole } from "../../lib/ipc";
import { useFreshSelect } from "../../lib/use-fresh-select";
import { useProviderModels } from "./api";
import { usableModels } from "./routing-drafts";

// Stands for the last option of the list, which turns the picker into a text field.
const customOption = "__enter-an-id__";

// A model of `provider` for `job`: a list of the models the provider offers
// that can do the job, or a text field for an id the list does not hold (a
// stored id no longer listed, a list that could not be read, or the user's
// choice). Once a text field, it stays one while shown.
export function ModelPicker({
  job,
  provider,
  value,
  disabled,
  label,
  onChange,
}: {
  job: ModelRole;
  provider: string;
  value: string;
  disabled: boolean;
  label: string;
  onChange: (model: string) => void;
}) {
  const { t } = useTranslation("settings");
  const [custom, setCustom] = useState(false);
  const models = useProviderModels(provider);
  const fresh = useFreshSelect(value);
  const usable = models.data ? usableModels(models.data, job) : [];
  const unlisted = models.isSuccess && value !== "" && !usable.some((model) => model.id === value);

  if (custom || models.isError || unlisted) {
    return (
      <input
        type="text"
        className="input input-sm w-full"
        aria-label={label}
        placeholder={t("modelRoles.modelPlaceholder")}
        value={value}
        disabled={disabled}
        onChange={(event) => onChange(event.target.value)}
      />
    );
  }
  const loaded = models.isSuccess;
  return (
    <select
      key={fresh.key}
      className="select select-sm w-full"
      aria-label={label}
      value={value}
      disabled={disabled || !loaded}
      onChange={(event) => {
        fresh.picked(event.target.value);
        if (event.target.value === customOption) {
          setCustom(true);
          onChange("");
        } else {
          onChange(event.target.value);
        }
      }}
    >
      {/* A list not asked for (no provider chosen yet) is not loading. */}
      <option value="">{models.isLoading ? t("modelRoles.loadingModels") : t("modelRoles.chooseModel")}</option>
      {usable.map((model) => (
        <option key={model.id} value={model.id}>
          {model.displayName ?? model.id}
        </option>
      ))}
      <option value={customOption}>{t("modelRoles.customModel")}</option>
    </select>
  );
}
