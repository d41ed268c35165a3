import "./styles.css";
import "../base/i18n";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./App";
import { installCloseGuard } from "./close-guard";
import { mutationsInFlight } from "../base/api/pending-writes";
import { ConnectionLostNotice } from "./connection-lost-notice";
import { ThemeProvider } from "./theme";

// No options of its own: the rest of the interface relies on TanStack's
// defaults (stale at once, three retries of a read, none of a write).
const queryClient = new QueryClient();

// An edit still in a cell or a queue reaches the file before the window
// closes or the page is left, and nothing unsaved goes without a question.
installCloseGuard(mutationsInFlight(queryClient));

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <QueryClientProvider client={queryClient}>
      <ThemeProvider>
        <App />
        <ConnectionLostNotice />
      </ThemeProvider>
    </QueryClientProvider>
  </StrictMode>,
);
