import { useTranslation } from "react-i18next";
import type { BindsValidation } from "../../lib/bindValidation";

/** The findings; warnings beyond `warningLimit` are counted, not listed. */
export function ValidationList({ validation, warningLimit }: { validation: BindsValidation; warningLimit?: number }) {
  const { t } = useTranslation("binds");
  const { errors, warnings } = validation;
  if (errors.length === 0 && warnings.length === 0)
    return <p className="text-xs font-medium text-success">{t("validation.ok")}</p>;
  const shown = warningLimit === undefined ? warnings : warnings.slice(0, warningLimit);
  const rest = warnings.length - shown.length;
  return (
    <div className="flex flex-col gap-2 text-xs" data-testid="binds-validation">
      {errors.length > 0 && (
        <div>
          <div className="font-semibold text-danger">{t("validation.errors")}</div>
          <ul className="mt-1 list-disc pl-4 font-mono text-danger">
            {errors.map((f) => (
              <li key={f.text}>{f.text}</li>
            ))}
          </ul>
        </div>
      )}
      {warnings.length > 0 && (
        <div>
          <div className="font-semibold text-foreground">{t("validation.warnings")}</div>
          <ul className="mt-1 list-disc pl-4 font-mono text-muted-foreground">
            {shown.map((f) => (
              <li key={f.text}>{f.text}</li>
            ))}
          </ul>
          {rest > 0 && <div className="mt-1 text-muted-foreground">{t("validation.more", { count: rest })}</div>}
        </div>
      )}
    </div>
  );
}
