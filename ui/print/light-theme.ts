// The light theme's variables in colours html2canvas can read. The interface's
// stylesheet writes its themes in oklch and color-mix, which html2canvas 1.4
// cannot parse; every page capture appends this to the copy of the document it
// lays out, so the pages come out light whatever theme the interface shows.

const LIGHT_THEME_VARIABLES: readonly (readonly [string, string])[] = [
  ["--background", "#ffffff"],
  ["--foreground", "#171717"],
  ["--card", "#ffffff"],
  ["--card-foreground", "#171717"],
  ["--popover", "#ffffff"],
  ["--popover-foreground", "#171717"],
  ["--primary", "#242424"],
  ["--primary-foreground", "#fafafa"],
  ["--secondary", "#f5f5f5"],
  ["--secondary-foreground", "#242424"],
  ["--muted", "#f5f5f5"],
  ["--muted-foreground", "#787878"],
  ["--accent", "#f5f5f5"],
  ["--accent-foreground", "#242424"],
  ["--destructive", "#dc2626"],
  ["--destructive-foreground", "#dc2626"],
  ["--border", "#e5e5e5"],
  ["--input", "#e5e5e5"],
  ["--ring", "#ababab"],
  ["--chart-1", "#d4d4d4"],
  ["--chart-2", "#787878"],
  ["--chart-3", "#585858"],
  ["--chart-4", "#484848"],
  ["--chart-5", "#303030"],
  ["--sidebar", "#fafafa"],
  ["--sidebar-foreground", "#171717"],
  ["--sidebar-primary", "#242424"],
  ["--sidebar-primary-foreground", "#fafafa"],
  ["--sidebar-accent", "#f5f5f5"],
  ["--sidebar-accent-foreground", "#242424"],
  ["--sidebar-border", "#e5e5e5"],
  ["--sidebar-ring", "#ababab"],
  ["--surface", "rgba(245,245,245,0.3)"],
  ["--surface-raised", "rgba(245,245,245,0.5)"],
  ["--surface-subtle", "rgba(245,245,245,0.2)"],
  ["--accent-subtle", "rgba(36,36,36,0.15)"],
  ["--accent-subtle-border", "rgba(36,36,36,0.3)"],
];

export const LIGHT_THEME_CSS = `:root {\n${LIGHT_THEME_VARIABLES.map(([name, value]) => `  ${name}: ${value};`).join("\n")}\n}\nbody { margin: 0; padding: 0; }\n`;
