// What the browser tests share: Debian's chromium through playwright-core
// (no browser is downloaded) in a fresh profile that is removed afterwards,
// and a tally of checks that ends the process with its verdict.
import { chromium } from 'playwright-core';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// Runs `body(page, check)` in a new page; check(ok, what) counts a check and
// prints what failed. Exits 0 when every check passed, 1 otherwise.
// `locale` (e.g. 'en-GB') is the browser's language, which it asks pages in.
export async function runInBrowser(body, { locale } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'inkband-chromium-'));
  let failures = 0;
  let passed = 0;
  const check = (ok, what) => {
    if (ok) passed++; else { failures++; console.log(`FAIL: ${what}`); }
  };
  const browser = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    timeout: 60000,
    ...(locale ? { locale } : {}),
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  try {
    const page = await browser.newPage();
    page.setDefaultTimeout(30000);
    await body(page, check);
  } catch (error) {
    check(false, `${error}`);
  } finally {
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
  }
  console.log(`${passed} passed, ${failures} failed`);
  process.exit(failures === 0 ? 0 : 1);
}
