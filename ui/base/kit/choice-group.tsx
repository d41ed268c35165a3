import { cn } from "../lib/cn";

export interface Choice<T extends string> {
  value: T;
  label: string;
}

interface ChoiceGroupProps<T extends string> {
  /** The accessible name of the group. */
  label: string;
  choices: Choice<T>[];
  value: T | undefined;
  onChange: (value: T) => void;
  disabled?: boolean;
}

/** A row of buttons of which one is the current choice; a click applies at once. */
export function ChoiceGroup<T extends string>({ label, choices, value, onChange, disabled }: ChoiceGroupProps<T>) {
  return (
    <div
      role="group"
      aria-label={label}
      data-slot="choice-group"
      className="inline-flex flex-wrap gap-0.5 rounded-lg bg-muted p-[3px]"
    >
      {choices.map((choice) => {
        const selected = choice.value === value;
        return (
          <button
            key={choice.value}
            type="button"
            aria-pressed={selected}
            disabled={disabled}
            onClick={() => onChange(choice.value)}
            className={cn(
              "h-7 rounded-md border border-transparent px-3 text-sm font-medium whitespace-nowrap transition-colors outline-none focus-visible:border-ring focus-visible:ring-3 focus-visible:ring-ring/50 disabled:pointer-events-none disabled:opacity-50",
              selected
                ? "bg-background text-foreground shadow-sm dark:border-input dark:bg-input/40"
                : "text-muted-foreground hover:text-foreground",
            )}
          >
            {choice.label}
          </button>
        );
      })}
    </div>
  );
}
