// The layers of the interface, one folder (or two side by side) each, top first:
//   app/            the composition root: start, dashboard, project view, settings, wizard
//   scenes/, cast/  the features
//   grid/, print/   the spreadsheet grid, printing and PDF export
//   shared/         pieces several features show (filters, pickers, labels)
//   base/           the foundation: the backend's calls, the kit, helpers, texts, zoom
// A folder imports only from its own layer or those below it, and no two folders import each other.
module.exports = {
  forbidden: [
    {
      name: "base-stays-below",
      comment: "The foundation knows nothing of what is built on it.",
      severity: "error",
      from: { path: "^base/" },
      to: { path: "^(shared|grid|print|scenes|cast|app)/" },
    },
    {
      name: "shared-stays-below",
      comment: "Shared pieces sit under every feature, grid and print.",
      severity: "error",
      from: { path: "^shared/" },
      to: { path: "^(grid|print|scenes|cast|app)/" },
    },
    {
      name: "grid-and-print-import-no-feature",
      comment: "The grid and printing serve the features; they never reach into one.",
      severity: "error",
      from: { path: "^(grid|print)/" },
      to: { path: "^(scenes|cast|app)/" },
    },
    {
      name: "features-import-no-app",
      comment: "Features are composed by the app; they do not import it.",
      severity: "error",
      from: { path: "^(scenes|cast)/" },
      to: { path: "^app/" },
    },
    {
      name: "no-folder-cycles",
      comment: "Two folders never import each other, however indirectly.",
      severity: "error",
      scope: "folder",
      from: {},
      to: { circular: true },
    },
  ],
  options: {
    includeOnly: "^(app|scenes|cast|grid|print|shared|base)/",
    tsConfig: { fileName: "tsconfig.json" },
    tsPreCompilationDeps: true,
  },
};
