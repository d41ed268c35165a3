import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../base/kit/select";
import { EXTRA_TYPE_OPTIONS, parseExtraType } from "./character-columns";

interface ExtraTypeCellProps {
  value: string;
  onChange(value: string): void;
}

/**
 * The extras table's type cell: a borderless select. A pasted type is shown as
 * the choice it names (a stored value or a shown name, in any letter case); a
 * value that names none is shown as it stands, so the cell never pretends to
 * hold what it does not (the row says why it is not saved).
 */
export function ExtraTypeCell({ value, onChange }: ExtraTypeCellProps) {
  const chosen = value.trim() === "" ? null : parseExtraType(value);
  const option = EXTRA_TYPE_OPTIONS.find((choice) => choice.value === chosen);
  return (
    <Select value={option?.value ?? value} onValueChange={onChange}>
      <SelectTrigger className="h-full min-h-8 w-full rounded-none border-0 bg-transparent px-2 shadow-none focus-visible:ring-2 focus-visible:ring-ring focus-visible:ring-inset dark:bg-transparent">
        {/* The placeholder names the default, in English in both languages like the choices. */}
        <SelectValue placeholder="Extra">{option?.label ?? value}</SelectValue>
      </SelectTrigger>
      <SelectContent>
        {EXTRA_TYPE_OPTIONS.map((choice) => (
          <SelectItem key={choice.value} value={choice.value}>
            {choice.label}
          </SelectItem>
        ))}
      </SelectContent>
    </Select>
  );
}
