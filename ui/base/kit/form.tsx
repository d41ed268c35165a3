// The pieces every form is made of: a label over its control, the line that says what failed,
// and Cancel beside the submit button. A form built on `Form` submits without reloading the page
// and cancels on Escape, unless something inside (an open list or popover) took the key first.

import type { ComponentProps, FormEvent, KeyboardEvent, ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { cn } from "../lib/cn";
import { Button } from "./button";
import { Label } from "./label";

interface FormProps extends Omit<ComponentProps<"form">, "onSubmit"> {
  onSubmit(): void;
  onCancel(): void;
}

export function Form({ onSubmit, onCancel, onKeyDown, children, ...props }: FormProps) {
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };
  const keyDown = (event: KeyboardEvent<HTMLFormElement>) => {
    onKeyDown?.(event);
    if (event.key !== "Escape" || event.defaultPrevented || event.nativeEvent.isComposing) return;
    event.preventDefault();
    onCancel();
  };
  return (
    <form {...props} onSubmit={submit} onKeyDown={keyDown}>
      {children}
    </form>
  );
}

interface FormFieldProps {
  label: string;
  htmlFor: string;
  className?: string;
  children: ReactNode;
}

/** A control with its label above it. */
export function FormField({ label, htmlFor, className, children }: FormFieldProps) {
  return (
    <div className={cn("grid min-w-0 content-start gap-1.5", className)}>
      <Label htmlFor={htmlFor}>{label}</Label>
      {children}
    </div>
  );
}

/** What failed, in words, announced to assistive technology; long paths wrap. */
export function ErrorLine({ className, children }: { className?: string; children: ReactNode }) {
  return (
    <p role="alert" className={cn("text-sm break-words text-destructive", className)}>
      {children}
    </p>
  );
}

interface FormActionsProps {
  onCancel(): void;
  /** The submit button's text; "Save" when not given. */
  submitLabel?: string;
  submitDisabled?: boolean;
  /** While a save runs, Cancel waits too. */
  busy?: boolean;
  size?: ComponentProps<typeof Button>["size"];
}

/** Cancel beside the form's submit button, at the end of the form. */
export function FormActions({ onCancel, submitLabel, submitDisabled, busy, size }: FormActionsProps) {
  const { t } = useTranslation();
  return (
    <div className="flex justify-end gap-2">
      <Button type="button" variant="outline" size={size} disabled={busy} onClick={onCancel}>
        {t("cancel")}
      </Button>
      <Button type="submit" size={size} disabled={submitDisabled || busy}>
        {submitLabel ?? t("save")}
      </Button>
    </div>
  );
}
