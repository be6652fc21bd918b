// A job's previews in a real browser: the printer's Previews page (reached
// from its navigation) shows the page's thumbnail, a PNG of the page's aspect
// whose pixels are `inkband inspect --png` of the job's stream shrunk as the
// app documents (a whole factor f = ceil(longer side / 1000); each pixel the
// block's mean per channel, rounded half up); a click shows the page larger
// with its own ink bars; the bars carry the figures `inkband inspect --json`
// gives for the job's stream. A document sent to the page's print preview
// shows its page and bars as `inkband print` and `inkband inspect` give them.
//   node preview_page.mjs BASE-URL PRINTER-PATH JOB-ID INSPECT.png INSPECT.json WIDTH HEIGHT SCREENSHOT-DIR
//                         PROOF-DOCUMENT PROOF-INSPECT.png PROOF-INSPECT.json
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { runInBrowser } from './browser.mjs';

const [base, printer, job, inspectPng, figuresFile, widthText, heightText, shots, proofDocument, proofPng, proofJson] =
  process.argv.slice(2);
const width = Number(widthText);
const height = Number(heightText);
const factor = Math.max(1, Math.ceil(Math.max(width, height) / 1000));
// Figures as shares; inspect gives percentages to 10 digits.
const shares = (coverage) => coverage.planes.map((plane) => (
  { plane: plane.plane, inked: plane.inked_percent / 100, ink: plane.ink_percent / 100 }));
const figures = shares(JSON.parse(readFileSync(figuresFile, 'utf8')).pages[0].coverage);
const proofInspect = JSON.parse(readFileSync(proofJson, 'utf8'));
const close = (a, b) => Math.abs(a - b) < 1e-8;
const dataUrl = (file) => 'data:image/png;base64,' + readFileSync(file).toString('base64');

// The job's figures once the renderer has recorded its page (60 s at most).
async function waitForFigures(page) {
  for (let i = 0; i < 600; i++) {
    const response = await page.request.get(`${base}${printer}/previews/ink.json?job=${job}`);
    if (response.ok()) {
      const json = await response.json();
      if (json.pages.length + json.missing.length > 0) return json;
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return null;
}

// The ink table's rows as { plane, inked, ink, text }.
async function bars(page, scope) {
  return page.locator(`table.ink[data-scope="${scope}"] tbody tr`).evaluateAll((rows) => rows.map((row) => ({
    plane: row.dataset.plane, inked: Number(row.dataset.inked), ink: Number(row.dataset.ink),
    text: row.innerText })));
}

function checkBars(check, rows, where, expectedFigures = figures) {
  check(rows.length === expectedFigures.length, `${where}: ${rows.length} ink bars, the stream has ${expectedFigures.length} planes`);
  expectedFigures.forEach((expected, i) => {
    const row = rows[i] || {};
    check(row.plane === expected.plane && close(row.inked, expected.inked) && close(row.ink, expected.ink),
          `${where}: plane ${expected.plane} shows ${JSON.stringify(row)}, the stream gives ${JSON.stringify(expected)}`);
    check((row.text || '').includes(`${(expected.inked * 100).toFixed(1)} %`) &&
          (row.text || '').includes(`${(expected.ink * 100).toFixed(1)} %`),
          `${where}: plane ${expected.plane} reads '${row.text}'`);
  });
}

// In the page: the thumbnail's pixels against the inspect preview shrunk by
// the factor. Returns the count of differing channel values and the first.
function comparePixels({ selector, inspectUrl, factor }) {
  const pixels = (image) => {
    const canvas = document.createElement('canvas');
    canvas.width = image.naturalWidth;
    canvas.height = image.naturalHeight;
    const context = canvas.getContext('2d', { colorSpace: 'srgb' });
    context.drawImage(image, 0, 0);
    return context.getImageData(0, 0, canvas.width, canvas.height).data;
  };
  return new Promise((resolve) => {
    const full = new Image();
    full.onload = () => {
      const thumb = document.querySelector(selector);
      const shown = pixels(thumb);
      const source = pixels(full);
      const fw = full.naturalWidth, fh = full.naturalHeight;
      const tw = Math.ceil(fw / factor), th = Math.ceil(fh / factor);
      if (thumb.naturalWidth !== tw || thumb.naturalHeight !== th) {
        resolve({ differ: -1, first: `thumbnail ${thumb.naturalWidth} x ${thumb.naturalHeight}, expected ${tw} x ${th}` });
        return;
      }
      let differ = 0, first = '';
      for (let y = 0; y < th; y++) {
        for (let x = 0; x < tw; x++) {
          for (let c = 0; c < 3; c++) {
            let sum = 0, n = 0;
            for (let sy = y * factor; sy < Math.min(fh, (y + 1) * factor); sy++) {
              for (let sx = x * factor; sx < Math.min(fw, (x + 1) * factor); sx++) {
                sum += source[(sy * fw + sx) * 4 + c];
                n++;
              }
            }
            const expected = Math.floor((sum + Math.floor(n / 2)) / n);
            const got = shown[(y * tw + x) * 4 + c];
            if (got !== expected) {
              if (differ === 0) first = `(${x}, ${y}) channel ${c}: ${got}, expected ${expected}`;
              differ++;
            }
          }
        }
      }
      resolve({ differ, first });
    };
    full.onerror = () => resolve({ differ: -1, first: 'the inspect preview did not load' });
    full.src = inspectUrl;
  });
}

await runInBrowser(async (page, check) => {
  const json = await waitForFigures(page);
  check(json !== null && json.pages.length === 1 && json.pages[0].preview !== null,
        `no preview of job ${job} within 60 s: ${JSON.stringify(json)}`);
  if (json === null || json.pages.length !== 1) return;
  check(json.pages[0].width === width && json.pages[0].height === height,
        `the figures are of a ${json.pages[0].width} x ${json.pages[0].height} page, not ${width} x ${height}`);

  // From the printer's navigation to its Previews page.
  await page.goto(`${base}${printer}/`);
  await Promise.all([page.waitForLoadState('load'), page.locator('.nav a', { hasText: 'Previews' }).first().click()]);
  check(new URL(page.url()).pathname === `${printer}/previews`, `the Previews link leads to ${page.url()}`);

  const selector = `#job-${job} .thumbs img[data-page="1"]`;
  const thumb = page.locator(selector);
  check(await thumb.count() === 1, `no thumbnail of job ${job}, page 1`);
  await thumb.evaluate((image) => image.decode());
  const src = await thumb.getAttribute('src');
  const response = await page.request.get(new URL(src, page.url()).href);
  const body = await response.body();
  check(response.headers()['content-type'] === 'image/png' && body.subarray(1, 4).toString() === 'PNG',
        `the thumbnail is ${response.headers()['content-type']}, not a PNG`);
  const natural = await thumb.evaluate((image) => [image.naturalWidth, image.naturalHeight]);
  // The page's aspect, to the pixel the rounding up may add.
  check(Math.abs(natural[0] * height - natural[1] * width) <= Math.max(width, height),
        `the preview is ${natural[0]} x ${natural[1]}, not of a ${width} x ${height} page's aspect`);
  const rendered = await thumb.evaluate((image) => [image.getBoundingClientRect().width, image.getBoundingClientRect().height]);
  check(rendered[1] > 0 && rendered[1] < natural[1], `the thumbnail is shown ${rendered[1]} pixels high, not smaller than the preview`);

  const compared = await page.evaluate(comparePixels, { selector, inspectUrl: dataUrl(inspectPng), factor });
  check(compared.differ === 0, `the thumbnail differs from inspect's preview shrunk by ${factor} in ` +
        `${compared.differ} values; first ${compared.first}`);

  checkBars(check, await bars(page, 'job'), 'the job');
  await page.screenshot({ path: join(shots, 'previews.png'), fullPage: true });

  // The larger view, with the page's own bars.
  await Promise.all([page.waitForLoadState('load'), thumb.click()]);
  const large = page.locator('.large img');
  check(await large.count() === 1, 'no larger view after a click on the thumbnail');
  if (await large.count() === 1) {
    await large.evaluate((image) => image.decode());
    const size = await large.evaluate((image) => [image.naturalWidth, image.getBoundingClientRect().width]);
    check(size[0] === natural[0] && size[1] > rendered[0],
          `the larger view is ${size[1]} pixels wide for a ${size[0]}-pixel preview and a ${rendered[0]}-pixel thumbnail`);
  }
  checkBars(check, await bars(page, 'page'), 'the page');
  await page.screenshot({ path: join(shots, 'preview-page.png'), fullPage: true });

  // The print preview: the document through the pipeline with the printer's
  // defaults, shown and measured, and never sent.
  await page.goto(`${base}${printer}/previews`);
  await page.locator('input[name="document"]').setInputFiles(proofDocument);
  // The document is printed and rendered while the browser waits: slow under the sanitizers.
  await Promise.all([page.waitForLoadState('load'), page.locator('input[value="Preview"]').click({ timeout: 120000 })]);
  const proofPages = page.locator('.proof .thumbs img');
  const pageCount = proofInspect.pages.length;
  check(await proofPages.count() === pageCount, `the print preview shows ${await proofPages.count()} pages, not ${pageCount}`);
  if (await proofPages.count() > 0) {
    const proofFactor = Math.max(1, Math.ceil(Math.max(proofInspect.pages[0].coverage.width,
                                                       proofInspect.pages[0].coverage.height) / 1000));
    await proofPages.first().evaluate((image) => image.decode());
    const proofCompared = await page.evaluate(comparePixels,
      { selector: '.proof .thumbs img[data-page="1"]', inspectUrl: dataUrl(proofPng), factor: proofFactor });
    check(proofCompared.differ === 0, `the print preview's page 1 differs from inspect's preview shrunk by ${proofFactor} in ` +
          `${proofCompared.differ} values; first ${proofCompared.first}`);
  }
  // Each page says what its colours went through: a PDF's are poppler's.
  const colourLines = await page.locator('.proof ul.colour li').allTextContents();
  check(colourLines.length === pageCount && colourLines.every((line, i) =>
          line === `Page ${i + 1} colour: the PDF's own colour spaces, converted to sRGB by poppler`),
        `the print preview's colour lines are ${JSON.stringify(colourLines)}`);
  checkBars(check, await bars(page, 'proof'), 'the print preview', shares(proofInspect.coverage));
  await page.screenshot({ path: join(shots, 'print-preview.png'), fullPage: true });
});
