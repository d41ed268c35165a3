import { defineConfig } from "@playwright/test";
import base from "./continuity.config";
export default defineConfig({ ...base, testMatch: process.env.ZZ ?? "zz-profile.bench.ts" });
