// The web pages in a browser of one language: PAPPL's labels and the app's
// are text, never the keywords behind them. A regional English (en-US,
// en-GB) reads PAPPL's English; a language PAPPL has (de) reads PAPPL's own
// with the app's labels in English rather than as keywords.
//   node localized_pages.mjs BASE-URL PRINTER-PATH LOCALE
import { runInBrowser } from './browser.mjs';

const [base, printer, locale] = process.argv.slice(2);

// Keywords that show when a label has no text in the page's language.
const rawKeys = /\b(printer-state|orientation-requested|print-color-mode|print-quality|print-content-optimize|inkband-mode|media|media-type|print-scaling|printer-resolution)(\.[\w-]+)?:|printer-state\.|inkband-mode\./;

await runInBrowser(async (page, check) => {
  page.on('request', (request) => {
    if (!request.isNavigationRequest()) return;
    const asked = request.headers()['accept-language'] || '';
    check(asked.startsWith(locale), `${request.url()} asked in '${asked}', not ${locale}`);
  });
  for (const path of ['/', printer + '/', printer + '/printing', printer + '/media']) {
    await page.goto(base + path);
    const text = await page.locator('body').innerText();
    const raw = text.match(rawKeys);
    check(raw === null, `${locale} ${path}: a raw keyword '${raw && raw[0]}'`);
    // The printer's state is a word, not IPP's number.
    if (path === '/' || path === printer + '/') {
      check(!/\b[3-5], \d+ (job|Auftr)/.test(text), `${locale} ${path}: the state shows as a number`);
    }
  }
  await page.goto(base + printer + '/printing');
  const fine = (await page.locator('select[name="inkband-mode"] option[value="fine"]').textContent()) || '';
  check(fine.startsWith('Fine: four colours'), `${locale}: the fine mode is labelled '${fine}'`);
  if (locale.startsWith('en')) {
    const body = await page.locator('body').innerText();
    check(body.includes('Orientation') && body.includes('Print mode'), `${locale}: no English labels on the printing page`);
    await page.goto(base + printer + '/');
    check((await page.locator('body').innerText()).includes('Idle'), `${locale}: the printer is not 'Idle'`);
  }
}, { locale });
