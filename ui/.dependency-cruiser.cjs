// The layers of the interface, lowest first:
//   shell/{lib,i18n,api,kit,zoom}  foundation: the backend's calls, the kit, helpers, texts, zoom
//   shared/                        pieces several features show (filters, pickers, labels)
//   grid/, print/                  the spreadsheet grid, printing and PDF export
//   scenes/, cast/                 the features
//   shell/app/                     the app itself: start, dashboard, project view, settings, wizard
// A folder imports only from its own layer or those below it, and no two folders import each other.
const foundation = "^shell/(api|kit|lib|i18n|zoom)/";
const root = "^shell/app/";

module.exports = {
  forbidden: [
    {
      name: "foundation-stays-below",
      comment: "The foundation knows nothing of what is built on it.",
      severity: "error",
      from: { path: foundation },
      to: { path: "^(shared|grid|print|scenes|cast|shell/app)/" },
    },
    {
      name: "shared-stays-below",
      comment: "Shared pieces sit under every feature, grid and print.",
      severity: "error",
      from: { path: "^shared/" },
      to: { path: "^(grid|print|scenes|cast|shell/app)/" },
    },
    {
      name: "grid-and-print-import-no-feature",
      comment: "The grid and printing serve the features; they never reach into one.",
      severity: "error",
      from: { path: "^(grid|print)/" },
      to: { path: "^(scenes|cast)/|" + root },
    },
    {
      name: "features-import-no-app",
      comment: "Features are composed by the app; they do not import it.",
      severity: "error",
      from: { path: "^(scenes|cast)/" },
      to: { path: root },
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
    includeOnly: "^(shell|shared|grid|print|scenes|cast)/",
    tsConfig: { fileName: "tsconfig.json" },
    tsPreCompilationDeps: true,
  },
};
