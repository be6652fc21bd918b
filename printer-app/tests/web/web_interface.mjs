// The printer app's web pages in a real browser (Debian's chromium, driven by
// playwright-core; no browser is downloaded): every page loads with the
// app's footer, a printing default is changed through the form, and the test
// page is printed.
//   node web_interface.mjs BASE-URL PRINTER-PATH SCREENSHOT-DIR
import { join } from 'node:path';
import { runInBrowser } from './browser.mjs';

const [base, printer, shots] = process.argv.slice(2);

await runInBrowser(async (page, check) => {
  for (const path of ['/', printer + '/', printer + '/printing', printer + '/media', printer + '/jobs', '/logs',
                      '/addprinter']) {
    const response = await page.goto(base + path);
    const footer = await page.locator('body').innerText();
    check(response.status() === 200 && footer.includes('inkband printer application'),
          `${path}: status ${response.status()}, footer ${footer.includes('inkband printer application')}`);
  }

  // The printing defaults show the app's mode with its labels; choosing one saves it.
  await page.goto(base + printer + '/printing');
  const mode = page.locator('select[name="inkband-mode"]');
  check(await mode.count() === 1, 'no inkband-mode on the printing defaults page');
  check(await mode.locator('option[value="fine"]').count() === 1, 'no fine mode on the printing defaults page');
  const fineLabel = (await mode.locator('option[value="fine"]').textContent()) || '';
  check(fineLabel.startsWith('Fine: four colours'), `the fine mode is labelled '${fineLabel}', not from the strings file`);
  await mode.selectOption('fine');
  await Promise.all([page.waitForLoadState('load'), page.locator('input[type="submit"]').first().click()]);
  await page.goto(base + printer + '/printing');
  check(await page.locator('select[name="inkband-mode"]').inputValue() === 'fine', 'the default mode was not saved');
  await page.screenshot({ path: join(shots, 'printing-defaults.png'), fullPage: true });

  // The test page, from the printer's status page.
  await page.goto(base + printer + '/');
  await Promise.all([page.waitForLoadState('load'),
                     page.locator('form:has(input[value="print-test-page"]) input[type="submit"]').click()]);
  check((await page.locator('body').innerText()).includes('Test page printed'), 'no "Test page printed" message');
  await page.screenshot({ path: join(shots, 'printer-status.png'), fullPage: true });
});
