import type { Page } from "@playwright/test";
import { type Dialogs, expect } from "./fixtures";

/** Creates a project through "New Project", the save dialog and the wizard's "Empty Project"; waits for the project view. */
export async function createProject(page: Page, dialogs: Dialogs, path: string) {
  dialogs.answerPrompt(path);
  await page.getByRole("button", { name: "New Project" }).click();
  await page.getByRole("button", { name: /^Empty Project/ }).click();
  await expect(page.getByRole("button", { name: "Close Project" })).toBeVisible();
}

export async function closeProject(page: Page) {
  await page.getByRole("button", { name: "Close Project" }).click();
  await expect(page.getByRole("heading", { name: "Costume Quillory" })).toBeVisible();
}

export const recentCards = (page: Page) => page.getByTestId("recent-project");

export const recentCard = (page: Page, title: string) =>
  recentCards(page).filter({ has: page.getByText(title, { exact: true }) });

export const sidebarTitle = (page: Page) => page.getByTestId("sidebar-project-title");
