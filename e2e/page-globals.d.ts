// What the tests reach inside the page: the page's own close hook and the handles that the
// test-only pages (the grid harness, the print-pages bench page) put on the window.
export {};

declare global {
  interface Window {
    quilloryBeforeClose?: () => Promise<void>;
    gridHarness?: { rows(): readonly string[][] };
    printPages?: (input: unknown) => Promise<unknown>;
  }
}
