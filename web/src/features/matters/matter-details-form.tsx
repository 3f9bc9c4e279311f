import { useId } from "react";
import { useTranslation } from "react-i18next";
import { SelectField } from "../../components/ui/select-field";
import { TextField } from "../../components/ui/text-field";
import type { Jurisdiction, MatterDetails } from "../../lib/ipc";
import { jurisdictionCodes, jurisdictionLabel } from "./jurisdictions";
import type { MatterFormErrors } from "./matter-details";

// The matter's four details, shared by the New matter dialog and the matter
// settings tab. It holds no state: every edit hands the whole new value up.
export function MatterDetailsForm({
  value,
  errors,
  onChange,
}: {
  value: MatterDetails;
  errors: MatterFormErrors;
  onChange: (next: MatterDetails) => void;
}) {
  const { t } = useTranslation("matters");
  const groupId = useId();
  const errorText = (key: keyof MatterFormErrors) => {
    const error = errors[key];
    return error === undefined ? undefined : t(`matterForm.errors.${error}`);
  };
  const jurisdictionsError = errorText("jurisdictions");

  const toggle = (code: Jurisdiction, ticked: boolean) =>
    onChange({
      ...value,
      jurisdictions: ticked ? [...value.jurisdictions, code] : value.jurisdictions.filter((c) => c !== code),
    });

  return (
    <div className="flex flex-col gap-4">
      <TextField
        label={t("matterForm.titleLabel")}
        required
        placeholder={t("matterForm.titlePlaceholder")}
        hint={t("matterForm.titleHint")}
        error={errorText("title")}
        value={value.title}
        onChange={(event) => onChange({ ...value, title: event.target.value })}
      />
      <TextField
        label={t("matterForm.clientLabel")}
        required
        placeholder={t("matterForm.clientPlaceholder")}
        hint={t("matterForm.clientHint")}
        error={errorText("client")}
        value={value.client}
        onChange={(event) => onChange({ ...value, client: event.target.value })}
      />
      <SelectField
        label={t("matterForm.governingLawLabel")}
        hint={t("matterForm.governingLawHint")}
        value={value.governingLaw}
        onChange={(event) => onChange({ ...value, governingLaw: event.target.value as Jurisdiction })}
      >
        {jurisdictionCodes.map((code) => (
          <option key={code} value={code}>
            {jurisdictionLabel(code)}
          </option>
        ))}
      </SelectField>
      <fieldset className="flex flex-col gap-1" aria-describedby={`${groupId}-note`}>
        <legend className="mb-1 font-record text-xs uppercase tracking-wide text-ink-2">
          {t("matterForm.jurisdictionsLabel")}
        </legend>
        <div className="grid max-h-48 grid-cols-1 gap-1 overflow-y-auto rounded-field border border-line p-2 sm:grid-cols-2">
          {jurisdictionCodes.map((code) => (
            <label key={code} className="flex items-center gap-2 text-sm">
              <input
                type="checkbox"
                className="checkbox checkbox-xs"
                checked={value.jurisdictions.includes(code)}
                onChange={(event) => toggle(code, event.target.checked)}
              />
              {jurisdictionLabel(code)}
            </label>
          ))}
        </div>
        <p id={`${groupId}-note`} className="text-xs text-ink-2">
          {t("matterForm.jurisdictionsHint")}
        </p>
        {jurisdictionsError !== undefined && (
          <p className="text-xs text-error" role="alert">
            {jurisdictionsError}
          </p>
        )}
      </fieldset>
    </div>
  );
}
