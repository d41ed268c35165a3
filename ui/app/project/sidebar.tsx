import {
  CalendarDaysIcon,
  FileTextIcon,
  FilmIcon,
  type LucideIcon,
  MapPinIcon,
  PanelLeftCloseIcon,
  PanelLeftOpenIcon,
  SettingsIcon,
  ShirtIcon,
  UsersIcon,
  XIcon,
} from "lucide-react";
import { type ReactNode, useLayoutEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import type { TextKey } from "../../base/i18n/en";
import { cn } from "../../base/lib/cn";
import { navViewOf } from "../../base/api/active-view";
import { useOpenProject } from "../../base/api/open-project";

type NavView = "scenes" | "story-days" | "characters" | "costumes" | "locations" | "overview" | "settings";

const NAV_ITEMS: { view: NavView; text: TextKey; icon: LucideIcon }[] = [
  { view: "scenes", text: "nav_scenes", icon: FilmIcon },
  { view: "story-days", text: "nav_story_days", icon: CalendarDaysIcon },
  { view: "characters", text: "nav_characters", icon: UsersIcon },
  { view: "costumes", text: "nav_costumes", icon: ShirtIcon },
  { view: "locations", text: "nav_locations", icon: MapPinIcon },
  { view: "overview", text: "nav_overview", icon: FileTextIcon },
];

const COLLAPSED_WIDTH = 56;

export function Sidebar({ onClose }: { onClose: () => void }) {
  const { t } = useTranslation();
  const { meta, activeView, setActiveView } = useOpenProject();
  const projectTitle = meta.title;
  const [collapsed, setCollapsed] = useState(false);
  const { contentRef, width: expandedWidth } = useContentWidth(!collapsed);
  const { scrollerRef, gutter } = useScrollbarGutter();
  const highlighted = navViewOf(activeView.view);

  const navButton = (view: NavView, text: TextKey, Icon: LucideIcon) => (
    <SidebarButton
      key={view}
      label={t(text)}
      icon={<Icon />}
      collapsed={collapsed}
      active={highlighted === view}
      onClick={() => setActiveView({ view })}
    />
  );

  return (
    // A width can only be animated between two lengths, so the expanded width
    // is measured from the content (it changes with the language).
    <aside
      className="relative z-10 h-full shrink-0 border-r bg-sidebar text-sidebar-foreground transition-[width] duration-200 ease-out print:hidden"
      style={{ width: collapsed ? COLLAPSED_WIDTH + gutter : expandedWidth }}
    >
      <button
        type="button"
        onClick={() => setCollapsed((c) => !c)}
        title={t(collapsed ? "nav_expand_sidebar" : "nav_collapse_sidebar")}
        aria-label={t(collapsed ? "nav_expand_sidebar" : "nav_collapse_sidebar")}
        className="absolute top-4 -right-3 z-20 flex size-6 items-center justify-center rounded-full border bg-background text-muted-foreground shadow-sm transition-colors outline-none hover:text-foreground focus-visible:ring-3 focus-visible:ring-ring/50 [&_svg]:size-3.5"
      >
        {collapsed ? <PanelLeftOpenIcon /> : <PanelLeftCloseIcon />}
      </button>

      <div className="h-full overflow-hidden">
        <div ref={contentRef} className="flex h-full w-max flex-col py-3">
          {/* Only the views scroll, when the window is too low for them (a large zoom): the
              project's foot stays in reach. The padding keeps the focus rings inside the scroller. */}
          <div ref={scrollerRef} className="min-h-0 flex-1 overflow-x-hidden overflow-y-auto px-2 pb-1">
            <nav className="flex flex-col gap-0.5 pt-8">
              {NAV_ITEMS.map(({ view, text, icon }) => navButton(view, text, icon))}
            </nav>
            <div className="my-3 h-px bg-sidebar-border" />
            {navButton("settings", "nav_settings", SettingsIcon)}
          </div>
          <div className="shrink-0 px-2">
            <div className="mb-3 h-px bg-sidebar-border" />
            {/* Zero width of its own and the full width of the column: a long title is cut, it never widens the sidebar. */}
            <div
              className={cn(
                "w-0 min-w-full truncate px-3 pb-2 text-xs font-medium text-sidebar-foreground/80 transition-opacity duration-200",
                collapsed && "invisible opacity-0",
              )}
              title={projectTitle}
              data-testid="sidebar-project-title"
            >
              {projectTitle}
            </div>
            <SidebarButton label={t("close_project")} icon={<XIcon />} collapsed={collapsed} onClick={onClose} />
          </div>
        </div>
      </div>
    </aside>
  );
}

interface SidebarButtonProps {
  label: string;
  icon: ReactNode;
  collapsed: boolean;
  active?: boolean;
  onClick: () => void;
}

// The icon sits 12px into the button inside the 8px padding, so it is centred
// in the collapsed width (a 40px button) without moving while the width animates.
function SidebarButton({ label, icon, collapsed, active = false, onClick }: SidebarButtonProps) {
  return (
    <button
      type="button"
      onClick={onClick}
      title={collapsed ? label : undefined}
      aria-current={active ? "page" : undefined}
      className={cn(
        "flex h-9 items-center gap-3 overflow-hidden rounded-lg px-3 text-sm whitespace-nowrap transition-colors outline-none focus-visible:ring-3 focus-visible:ring-ring/50 [&_svg]:size-4 [&_svg]:shrink-0",
        collapsed ? "w-10" : "w-full",
        active
          ? "bg-sidebar-accent font-medium text-sidebar-accent-foreground"
          : "text-sidebar-foreground/70 hover:bg-sidebar-accent/70 hover:text-sidebar-accent-foreground",
      )}
    >
      {icon}
      <span className={cn("pr-2 transition-opacity duration-200", collapsed && "opacity-0")}>{label}</span>
    </button>
  );
}

/**
 * The natural width of the sidebar's content, followed as texts change. It is
 * measured only while expanded: collapsed, the buttons shrink to their icons.
 */
function useContentWidth(measuring: boolean) {
  const contentRef = useRef<HTMLDivElement>(null);
  const [width, setWidth] = useState<number | "auto">("auto");
  useLayoutEffect(() => {
    const element = contentRef.current;
    if (!element || !measuring) return;
    const measure = () => setWidth(element.offsetWidth);
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [measuring]);
  return { contentRef, width };
}

/**
 * The width a scroll bar of the views takes (none while they fit, or where
 * scroll bars overlay the content): the collapsed sidebar widens by it, so that
 * its icons are not cut. Expanded, the measured content width includes it.
 */
function useScrollbarGutter() {
  const scrollerRef = useRef<HTMLDivElement>(null);
  const [gutter, setGutter] = useState(0);
  useLayoutEffect(() => {
    const element = scrollerRef.current;
    if (!element) return;
    const measure = () => setGutter(element.offsetWidth - element.clientWidth);
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, []);
  return { scrollerRef, gutter };
}
