import type { MouseEventHandler, ReactNode } from "react";

interface ListRowProps {
  identifier: ReactNode;
  content: ReactNode;
  actions?: ReactNode;
  onClick?: MouseEventHandler<HTMLDivElement>;
  className?: string;
}

/**
 * A clickable row whose actions fade in on hover. The row does not shield its
 * actions: an action that must not also open the row stops its own click.
 */
export function ListRow({ identifier, content, actions, onClick, className }: ListRowProps) {
  return (
    <div
      className={`group flex cursor-pointer items-center gap-3 rounded-md border${className ? ` ${className}` : ""}`}
      onClick={onClick}
    >
      {identifier}
      <div className="min-w-0 flex-1">{content}</div>
      <div className="flex items-center gap-1 opacity-0 transition-opacity group-hover:opacity-100">{actions}</div>
    </div>
  );
}
