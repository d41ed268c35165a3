// What every printed document brings along: its stylesheet, and the interface
// language's texts, looked up once for the whole document rather than per cell.

import { createContext, type ReactNode, useContext, useMemo } from "react";
import { useTranslation } from "react-i18next";
import { PRINT_CSS } from "./print-styles";
import type { Translate } from "./print-text";

const PrintTexts = createContext<Translate | null>(null);

/** The same text for the same key and values, without asking the text library again: a document asks thousands of times. */
function remembered(t: Translate): Translate {
  const known = new Map<string, string>();
  return (key, options) => {
    const id = options === undefined ? key : `${key}\u0000${JSON.stringify(options)}`;
    let text = known.get(id);
    if (text === undefined) {
      text = t(key, options);
      known.set(id, text);
    }
    return text;
  };
}

export function PrintScope({ children }: { children: ReactNode }) {
  const { t } = useTranslation();
  const texts = useMemo(() => remembered(t as Translate), [t]);
  return (
    <PrintTexts.Provider value={texts}>
      {/* Hoisted into the document head once, however many documents are drawn. */}
      <style href="quillory-print-styles" precedence="quillory-print">
        {PRINT_CSS}
      </style>
      {children}
    </PrintTexts.Provider>
  );
}

export function usePrintTexts(): Translate {
  const t = useContext(PrintTexts);
  if (t === null) throw new Error("printed rows are drawn inside a PrintScope");
  return t;
}
