// Whether the loopback front still answers this page. In a browser the page
// talks to `quillory-serve`; when that stops, or starts again with a new token,
// every call fails, and the page says so instead of waiting on "Loading…".
// The desktop window has no such connection to lose.

type Listener = () => void;

let lost = false;
const listeners = new Set<Listener>();

function set(value: boolean) {
  if (lost === value) return;
  lost = value;
  for (const listener of listeners) listener();
}

export const connection = {
  lost: () => set(true),
  restored: () => set(false),
  isLost: () => lost,
  subscribe(listener: Listener): () => void {
    listeners.add(listener);
    return () => {
      listeners.delete(listener);
    };
  },
};
