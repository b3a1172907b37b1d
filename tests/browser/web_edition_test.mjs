// The web edition in a real browser: Debian's chromium driven by playwright-core, every page
// opened from the disk (and the sample's also from a local web server). It checks that a
// ticker page's report is the report command's text and its table the history command's
// figures, that sorting by each column and the finder work by clicking and typing, that a
// hostile issue runs no script, writes no element the benign twin of it does not write and
// that every page is found by its link, that axe-core finds no violation, that no request
// leaves the folder, and that a ticker's page prints on one sheet. At 1920, 1600 and 1280
// pixels every table is whole and no text cut, in either colour scheme; at 420 and 360 no page
// scrolls sideways, nothing is cut, the index is whole and a ticker is found and opened by
// touch, with script and without; the dark scheme is used when asked for, axe clean in both;
// and the changes page of web --previous lists what diff lists, its links found.
//
// Skips (exit 77, as ctest's SKIP_RETURN_CODE) only when chromium or the npm packages cannot
// be had, or this Node.js is older than playwright-core takes: `make test` installs what is
// missing (tests/browser/install_deps.sh).
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const sourceDir = process.env.VELT_SOURCE_DIR ?? path.resolve(here, '../..');
const buildDir = process.env.VELT_BUILD_DIR ?? path.join(sourceDir, 'build');
const tool = path.join(buildDir, 'forecast-data');

function skip(reason) {
  console.log(`SKIP: ${reason}`);
  process.exit(77);
}

// The browser: VELT_CHROMIUM, or chromium on PATH (a user's may be installed elsewhere).
function findChromium() {
  if (process.env.VELT_CHROMIUM) return process.env.VELT_CHROMIUM;
  for (const folder of (process.env.PATH ?? '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(folder, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  return null;
}

const chromiumPath = findChromium();
if (!chromiumPath) skip('no chromium on PATH (make test installs the chromium package)');
const modules = path.join(here, 'node_modules');
if (!fs.existsSync(path.join(modules, 'playwright-core')) ||
    !fs.existsSync(path.join(modules, 'axe-core'))) {
  skip('playwright-core and axe-core are not installed (make test runs npm ci in tests/browser)');
}
// playwright-core refuses to start on a Node.js older than its package declares.
const driverFloor = JSON.parse(fs.readFileSync(path.join(modules, 'playwright-core/package.json'),
    'utf8')).engines?.node?.match(/[0-9]+/)?.[0];
if (driverFloor && Number(process.versions.node.split('.')[0]) < Number(driverFloor)) {
  skip(`Node.js ${process.version} is older than the ${driverFloor} that playwright-core needs`);
}
if (!fs.existsSync(tool)) {
  console.error(`no data tool at ${tool}`);
  process.exit(1);
}
const { chromium } = await import(pathToFileURL(path.join(modules, 'playwright-core/index.mjs')));
const axeSource = fs.readFileSync(path.join(modules, 'axe-core/axe.min.js'), 'utf8');

// Runs the data tool; its standard output (bytes as text).
function run(args, { ok = true, cwd } = {}) {
  const result = spawnSync(tool, args, { cwd, encoding: 'utf8', maxBuffer: 64 << 20 });
  if (ok) assert.equal(result.status, 0, `forecast-data ${args.join(' ')}: ${result.stderr}`);
  return result;
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'velt-browser-'));

// The sample issue of `make run`, and its site.
const sample = path.join(work, 'sample');
fs.mkdirSync(sample);
run(['sample', '--quiet', path.join(sample, 's.txt')]);
run(['load', '--quiet', path.join(sample, 's.txt'), path.join(sample, '#_930329.OPT')]);
const sampleData = path.join(sample, '#_930329.OPT');
const sampleSite = path.join(sample, 'site');
run(['web', '--quiet', sampleData, sampleSite]);

// Last week's issue (the sample without its newest week) and this week's site beside it, with
// its changes page; and two records of the widest figures a record can hold (a last price of
// 999999 32nds, a net change of minus as much, a volume of 999999 hundreds) among the sample's.
const lastWeek = path.join(sample, 'last.OPT');
const sampleLines = fs.readFileSync(path.join(sample, 's.txt'), 'latin1').split('\n')
    .filter((line) => line.length === 96);
fs.writeFileSync(path.join(sample, 'last.txt'),
    sampleLines.filter((line) => line.slice(6, 12) !== '930326').join('\n') + '\n', 'latin1');
run(['load', '--quiet', path.join(sample, 'last.txt'), lastWeek]);
const widest = [
  'WIDE1 930326999999000000000000500050005000000000000000000500005000050000999999999999000000000000',
  'WIDE2 930326999999999999999999500050005000999999999999999500005000050000000000999999000000999999',
];
const wideData = path.join(sample, 'wide.OPT');
fs.writeFileSync(path.join(sample, 'wide.txt'),
    [...sampleLines, ...widest].sort().join('\n') + '\n', 'latin1');
run(['load', '--quiet', path.join(sample, 'wide.txt'), wideData]);
const changesSite = path.join(sample, 'changes-site');
run(['web', '--quiet', '--previous', lastWeek, wideData, changesSite]);

// A hostile issue, made with the sqlite3 shell as any tool could make one: tickers and dates
// holding markup, quotes, references, control bytes, bytes that are not UTF-8, paths and
// names a file system reserves; and its benign twin, whose tickers and dates stand in the same
// key order and on the same side of the viewer's "999999", so that both sites have the same
// shape. ABC's newest record of the sample gives the numbers.
const template = Buffer.from(
    'ABC   930326012345501249855060500050005000501924980850320500005000050000001600001632001584' +
    '001592', 'latin1');
const field = (bytes) => {
  const buffer = Buffer.alloc(6, 0x20);
  Buffer.from(bytes, 'latin1').copy(buffer);
  return buffer;
};
// [ticker, dates...]: the hostile bytes (latin1: one character a byte).
const hostile = [
  ['\x00\x00\x00', '930326'],
  ['\x01\x1b[2J', '930319', '930326'],
  ['\t\n\r\x0c', '930326'],
  ['"\'&', '930326'],
  ['&amp;', '930326'],
  ['&#60;x', '930326'],
  ['..', '930326'],
  ['../', '930319', '930326'],
  ['./x', '930326'],
  ['</', '930326'],
  ['</tit', '930326'],
  ['<!--', '930326'],
  ['<b>x', '930312', '<b>x1', '</sc'],
  ['<svg/', '930326'],
  ['ABC', '930326'],
  ['CON', '930326'],
  ['INDEX', '930326'],
  ['abc', '930326'],
  ['\x7f\x80\x9b', '930326'],
  ['\xc3\xa9\xe2\x82', '930326'],
  ['\xff\xfe\xff', '<b>x1'],
];
// The twin's dates: digits where the hostile date is at or below "999999", else above it.
const twinDate = (date, index) =>
    Buffer.compare(field(date), field('999999')) <= 0 ? date : `99999${'ABCDEFGH'[index]}`;

function issueSql(records) {
  const rows = records.map(([ticker, date]) => {
    const record = Buffer.from(template);
    field(ticker).copy(record, 0);
    field(date).copy(record, 6);
    const hex = record.toString('hex');
    return `INSERT INTO records VALUES(X'${hex.slice(0, 24)}', X'${hex}');`;
  });
  return 'CREATE TABLE file_spec(record_length INTEGER NOT NULL, key_offset INTEGER NOT NULL, ' +
      'key_length INTEGER NOT NULL);\nINSERT INTO file_spec VALUES(96, 0, 12);\n' +
      'CREATE TABLE records(key BLOB PRIMARY KEY NOT NULL, record BLOB NOT NULL) WITHOUT ROWID;\n' +
      rows.join('\n') + '\n';
}

function makeIssue(folder, records) {
  fs.mkdirSync(folder);
  const data = path.join(folder, 'issue.OPT');
  const made = spawnSync('sqlite3', [data], { input: issueSql(records), encoding: 'utf8' });
  assert.equal(made.status, 0, `sqlite3: ${made.stderr}`);
  run(['web', '--quiet', data, path.join(folder, 'site')]);
  return path.join(folder, 'site');
}

const byKey = (a, b) => Buffer.compare(field(a[0]), field(b[0]));
const hostileSorted = [...hostile].sort(byKey);
const hostileRecords = hostileSorted.flatMap(([ticker, ...dates]) => dates.map((d) => [ticker, d]));
const twinRecords = hostileSorted.flatMap(([, ...dates], rank) =>
    dates.map((d, i) => [`T${String(rank).padStart(2, '0')}`, twinDate(d, i)]));
const hostileSite = makeIssue(path.join(work, 'hostile'), hostileRecords);
const twinSite = makeIssue(path.join(work, 'twin'), twinRecords);

let browser;
before(async () => {
  // The flags keep a headless chromium from reaching for the network on its own.
  browser = await chromium.launch({
    executablePath: chromiumPath,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
});
after(async () => {
  await browser?.close();
  fs.rmSync(work, { recursive: true, force: true });
});

// A page in a context of its own, watched: every request (each must be a file of `site`),
// every dialog, console error and uncaught error, and every policy violation.
async function openWatched(site, options = {}) {
  const context = await browser.newContext({ viewport: { width: 1200, height: 900 }, ...options });
  const folderUrl = pathToFileURL(site).href + '/';
  const watch = { outside: [], dialogs: [], errors: [] };
  await context.route('**/*', (route) => {
    const url = route.request().url();
    if (url.startsWith(folderUrl) || (watch.origin && url.startsWith(watch.origin))) {
      return route.continue();
    }
    watch.outside.push(url);
    return route.abort();
  });
  const page = await context.newPage();
  page.on('request', (request) => {
    const url = request.url();
    if (!url.startsWith(folderUrl) && !(watch.origin && url.startsWith(watch.origin))) {
      watch.outside.push(url);
    }
  });
  page.on('dialog', (dialog) => {
    watch.dialogs.push(dialog.message());
    dialog.dismiss();
  });
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warning') {
      watch.errors.push(message.text());
    }
  });
  page.on('pageerror', (error) => watch.errors.push(error.message));
  return { context, page, watch, folderUrl };
}

function expectQuiet(watch) {
  assert.deepEqual(watch.outside, [], 'requests outside the folder');
  assert.deepEqual(watch.dialogs, [], 'dialogs');
  assert.deepEqual(watch.errors, [], 'console errors');
}

async function expectNoAxeViolation(page) {
  await page.evaluate(axeSource);
  const results = await page.evaluate(() => globalThis.axe.run(document));
  const found = results.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`);
  assert.deepEqual(found, [], 'axe-core violations');
}

// The table's rows as the page shows them now: ticker text, href and cell texts.
const indexRows = (page) => page.$$eval('#tickers tbody tr', (rows) => rows.map((row) => ({
  ticker: row.cells[0].textContent,
  href: row.querySelector('a').getAttribute('href'),
  cells: Array.from(row.cells, (cell) => cell.textContent),
  hidden: row.hidden,
})));

describe('the sample issue', () => {
  let initial;

  test('the index lists every ticker in ticker order, with and without script', async () => {
    const dump = run(['dump', sampleData]).stdout.trim().split('\n');
    const tickers = [...new Set(dump.map((line) => line.slice(0, 6).trimEnd()))];
    for (const javaScriptEnabled of [true, false]) {
      const { context, page, watch, folderUrl } = await openWatched(sampleSite, { javaScriptEnabled });
      await page.goto(folderUrl + 'index.html');
      const rows = await indexRows(page);
      assert.deepEqual(rows.map((r) => r.ticker), tickers);
      assert.equal(await page.locator('#finder').isVisible(), javaScriptEnabled);
      for (const row of rows) assert.ok(fs.existsSync(path.join(sampleSite, row.href)), row.href);
      if (javaScriptEnabled) initial = rows;
      expectQuiet(watch);
      await context.close();
    }
  });

  test('a ticker page shows the report command\'s rows and the history command\'s figures', async () => {
    const { context, page, watch, folderUrl } = await openWatched(sampleSite);
    const tickers = initial.filter((row, i) => i % 40 === 0 || row.ticker === 'ABC');
    assert.ok(tickers.length >= 20);
    for (const { ticker, href } of tickers) {
      await page.goto(folderUrl + href);
      assert.equal(await page.textContent('#report'), run(['report', sampleData, ticker]).stdout,
          `report of ${ticker}`);
      const history = run(['history', '--wide', sampleData, ticker]).stdout.split('\n');
      const lines = history.slice(4, history.indexOf('', 4));
      const cells = await page.$$eval('#records tbody tr',
          (rows) => rows.map((row) => Array.from(row.cells, (cell) => cell.textContent)));
      assert.deepEqual(cells, lines.map((line) => line.trim().split(/ +/)), `history of ${ticker}`);
      assert.equal(await page.textContent('#records-count'), history[lines.length + 5],
          `count of ${ticker}`);
      assert.equal(await page.textContent('h1'), ticker);
    }
    expectQuiet(watch);
    await context.close();
  });

  test('a click on each column heading sorts by it, a second the other way', async () => {
    const { context, page, watch, folderUrl } = await openWatched(sampleSite);
    await page.goto(folderUrl + 'index.html');
    const headings = page.locator('#tickers thead th');
    const count = await headings.count();
    assert.equal(count, 12);
    const order = new Map(initial.map((row, i) => [row.ticker, i]));
    for (let column = 0; column < count; column++) {
      const heading = headings.nth(column);
      const name = await heading.textContent();
      const highestFirst = (await heading.getAttribute('data-descending')) !== null;
      for (const descending of [highestFirst, !highestFirst]) {
        await heading.getByRole('button').click();
        await page.waitForFunction(([at, sort]) =>
          document.querySelectorAll('#tickers thead th')[at].getAttribute('aria-sort') === sort,
        [column, descending ? 'descending' : 'ascending']);
        const rows = await indexRows(page);
        assert.equal(rows.length, initial.length);
        const key = (row) => (column === 0 ? order.get(row.ticker) : Number(row.cells[column]));
        for (let i = 1; i < rows.length; i++) {
          const a = key(rows[i - 1]);
          const b = key(rows[i]);
          const inOrder = descending ? a >= b : a <= b;
          assert.ok(inOrder, `${name} ${descending ? 'descending' : 'ascending'} at row ${i}`);
          if (a === b) assert.ok(order.get(rows[i - 1].ticker) < order.get(rows[i].ticker));
        }
      }
    }
    expectQuiet(watch);
    await context.close();
  });

  test('the finder shows the tickers that begin with what is typed, Enter opens the first', async () => {
    const { context, page, watch, folderUrl } = await openWatched(sampleSite);
    await page.goto(folderUrl + 'index.html');
    const box = page.getByLabel('Find a ticker');
    for (const typed of ['a', 'b', 'c']) {
      await box.press(typed);
      const prefix = (await box.inputValue()).toUpperCase();
      const wanted = initial.filter((row) => row.ticker.startsWith(prefix)).map((row) => row.ticker);
      await page.waitForFunction((text) => document.getElementById('shown').textContent === text,
          `${wanted.length} of ${initial.length} tickers shown`);
      const rows = await indexRows(page);
      assert.deepEqual(rows.filter((row) => !row.hidden).map((row) => row.ticker), wanted);
      assert.ok(wanted.length > 0);
    }
    await box.press('Enter');
    await page.waitForURL(folderUrl + 'abc.html');
    await page.goBack();
    await box.fill('');
    await box.press('Backspace');
    await page.waitForFunction((text) => document.getElementById('shown').textContent === text,
        `${initial.length} of ${initial.length} tickers shown`);
    expectQuiet(watch);
    await context.close();
  });

  test('axe-core finds no violation on the index and on a ticker page', async () => {
    const { context, page, watch, folderUrl } = await openWatched(sampleSite);
    for (const name of ['index.html', 'abc.html']) {
      await page.goto(folderUrl + name);
      await expectNoAxeViolation(page);
    }
    expectQuiet(watch);
    await context.close();
  });

  test('from a web server too, every request stays in the folder', async () => {
    const server = http.createServer((request, response) => {
      const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname).slice(1);
      const file = path.join(sampleSite, name || 'index.html');
      if (!file.startsWith(sampleSite + path.sep) || !fs.existsSync(file)) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
      response.end(fs.readFileSync(file));
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const origin = `http://127.0.0.1:${server.address().port}/`;
    const { context, page, watch } = await openWatched(sampleSite);
    watch.origin = origin;
    const requested = [];
    page.on('request', (request) => requested.push(request.url()));
    await page.goto(origin + 'index.html');
    await page.getByRole('link', { name: 'ABC', exact: true }).click();
    await page.waitForURL(origin + 'abc.html');
    assert.ok(requested.every((url) => url.startsWith(origin)), requested.join(' '));
    expectQuiet(watch);
    await context.close();
    await new Promise((resolve) => server.close(resolve));
  });

  test('a ticker page prints on one sheet', async () => {
    const { context, page, folderUrl } = await openWatched(sampleSite);
    await page.goto(folderUrl + 'abc.html');
    for (const format of ['A4', 'Letter']) {
      const pdf = (await page.pdf({ format })).toString('latin1');
      assert.equal((pdf.match(/\/Type\s*\/Page[^s]/g) ?? []).length, 1, `${format} sheets`);
    }
    await context.close();
  });
});

describe('a hostile issue', () => {
  // Every element of the document in order, with its attributes' names, after the page's
  // script ran: the page's shape, which no text of the file may change.
  const shape = (page) => page.evaluate(() => Array.from(document.querySelectorAll('*'),
      (element) => [element.tagName, ...element.getAttributeNames().sort()].join(' ')));

  test('runs no script, has the shape of its benign twin, and every page is found by its link',
      async () => {
        const bad = await openWatched(hostileSite);
        const twin = await openWatched(twinSite);
        await bad.page.goto(bad.folderUrl + 'index.html');
        await twin.page.goto(twin.folderUrl + 'index.html');
        assert.deepEqual(await shape(bad.page), await shape(twin.page), 'the index');
        const rows = await indexRows(bad.page);
        const twinRows = await indexRows(twin.page);
        assert.equal(rows.length, hostile.length);
        // One page for each ticker, each a plain name in the folder, none the same when case
        // is ignored.
        const pages = fs.readdirSync(hostileSite).filter((name) => name !== '.forecast-data-web');
        assert.equal(pages.length, hostile.length + 1);
        assert.equal(new Set(pages.map((name) => name.toLowerCase())).size, pages.length);
        for (let i = 0; i < rows.length; i++) {
          // The link clicked opens the ticker's own page.
          await bad.page.goto(bad.folderUrl + 'index.html');
          await bad.page.locator('#tickers tbody tr').nth(i).locator('a').click();
          await bad.page.waitForURL(bad.folderUrl + rows[i].href);
          assert.equal(await bad.page.textContent('h1'), rows[i].ticker);
          await twin.page.goto(twin.folderUrl + twinRows[i].href);
          assert.deepEqual(await shape(bad.page), await shape(twin.page), rows[i].href);
          // Its links to the neighbours are theirs.
          const [previous, next] = await bad.page.evaluate(() => ['prev', 'next'].map((rel) =>
            document.querySelector(`header a[rel=${rel}]`)?.getAttribute('href') ?? null));
          assert.equal(previous, i > 0 ? rows[i - 1].href : null);
          assert.equal(next, i + 1 < rows.length ? rows[i + 1].href : null);
        }
        expectQuiet(bad.watch);
        expectQuiet(twin.watch);
        await bad.context.close();
        await twin.context.close();
      });

  test('markup in a ticker or a date is shown as its characters', async () => {
    const { context, page, watch, folderUrl } = await openWatched(hostileSite);
    await page.goto(folderUrl + 'index.html');
    const shown = (await indexRows(page)).map((row) => row.ticker);
    for (const ticker of ['"\'&', '&amp;', '&#60;x', '</', '</tit', '<!--', '<b>x', '<svg/', 'abc']) {
      assert.ok(shown.includes(ticker), ticker);
    }
    const markup = (await indexRows(page)).find((row) => row.ticker === '<b>x');
    await page.goto(folderUrl + markup.href);
    const dates = await page.$$eval('#records tbody th', (cells) => cells.map((c) => c.textContent));
    assert.deepEqual(dates, ['930312', '</sc  ', '<b>x1 ']);  // the date's six bytes
    assert.equal(await page.locator('svg text', { hasText: '<b>x1' }).count(), 1);
    expectQuiet(watch);
    await context.close();
  });

  test('axe-core finds no violation on its index and on a ticker page', async () => {
    const { context, page, watch, folderUrl } = await openWatched(hostileSite);
    await page.goto(folderUrl + 'index.html');
    const rows = await indexRows(page);
    // The markup ticker, the blank one, the one of control glyphs and the one the viewer
    // does not find (its only date is above 999999).
    const wanted = ['<b>x', '(blank)', '\u263a\u2190[2J', '\u00a0\u25a0\u00a0'];
    const names = ['index.html',
      ...rows.filter((row) => wanted.includes(row.ticker)).map((row) => row.href)];
    assert.equal(names.length, 1 + wanted.length);
    for (const name of names) {
      await page.goto(folderUrl + name);
      await expectNoAxeViolation(page);
    }
    expectQuiet(watch);
    await context.close();
  });
});

describe('every screen, and what changed since last week', () => {
  // What runs past its box or the page at this width: the page's own width, each box that
  // scrolls, every heading, paragraph and caption, and every cell laid out whose text is wider
  // than the cell.
  const cut = (page) => page.evaluate(() => {
    const found = [];
    const width = document.documentElement.clientWidth;
    if (document.documentElement.scrollWidth > width) {
      found.push(`the page is ${document.documentElement.scrollWidth} wide`);
    }
    for (const element of document.querySelectorAll('h1, h2, p, caption, dt, dd, label, nav')) {
      const box = element.getBoundingClientRect();
      if (box.width > 0 && (box.right > width + 0.5 || box.left < -0.5)) {
        found.push(`${element.tagName} "${element.textContent.slice(0, 30)}" at ${box.right}`);
      }
    }
    for (const cell of document.querySelectorAll('th, td')) {
      if (cell.clientWidth > 0 && cell.scrollWidth > cell.clientWidth + 1) {
        found.push(`cell "${cell.textContent}" ${cell.scrollWidth} in ${cell.clientWidth}`);
      }
    }
    const boxes = Array.from(document.querySelectorAll('.scroll'), (box) =>
      [box.querySelector('table, pre')?.id ?? '', box.scrollWidth > box.clientWidth + 1]);
    return { found, scrolling: boxes.filter(([, scrolls]) => scrolls).map(([id]) => id) };
  });
  const pages = ['index.html', 'wide1.html', 'wide2.html', 'abc.html', 'changes.html'];

  test('at 1920, 1600 and 1280 pixels every table is whole in view and no text is cut', async () => {
    for (const width of [1920, 1600, 1280]) {
      for (const colorScheme of ['light', 'dark']) {
        const { context, page, watch, folderUrl } =
            await openWatched(changesSite, { viewport: { width, height: 900 }, colorScheme });
        for (const name of pages) {
          await page.goto(folderUrl + name);
          const { found, scrolling } = await cut(page);
          assert.deepEqual(found, [], `${name} at ${width}`);
          assert.deepEqual(scrolling, [], `${name} at ${width}: boxes that scroll`);
        }
        expectQuiet(watch);
        await context.close();
      }
    }
  });

  test('on a phone no page scrolls sideways, nothing is cut, and a ticker is found by thumb',
      async () => {
        for (const width of [420, 360]) {
          for (const javaScriptEnabled of [true, false]) {
            const { context, page, watch, folderUrl } = await openWatched(changesSite,
                { viewport: { width, height: 800 }, javaScriptEnabled, hasTouch: true });
            for (const name of pages) {
              await page.goto(folderUrl + name);
              const { found, scrolling } = await cut(page);
              assert.deepEqual(found, [], `${name} at ${width}`);
              // The index is whole on a phone; the report's 80 columns and the wide tables
              // of a ticker's page and of the changes page scroll in their own boxes.
              assert.ok(!scrolling.includes('tickers'), `${name} at ${width}: ${scrolling}`);
            }
            await page.goto(folderUrl + 'index.html');
            const rows = await indexRows(page);
            assert.equal(rows.length, new Set(sampleLines.map((l) => l.slice(0, 6))).size + 2);
            // Each ticker's link is a target a thumb can take (24 pixels or more each way).
            const link = await page.locator('#tickers tbody a').first().boundingBox();
            assert.ok(link.height >= 24 && link.width >= 24, JSON.stringify(link));
            if (javaScriptEnabled) {
              await page.getByLabel('Find a ticker').fill('WIDE');
              await page.waitForFunction((text) =>
                document.getElementById('shown').textContent === text,
              `2 of ${rows.length} tickers shown`);
              await page.getByRole('link', { name: 'WIDE2', exact: true }).tap();
              await page.waitForURL(folderUrl + 'wide2.html');
            }
            expectQuiet(watch);
            await context.close();
          }
        }
      });

  test('the dark scheme is used when the system asks for it, and axe finds no violation',
      async () => {
        for (const colorScheme of ['light', 'dark']) {
          const { context, page, watch, folderUrl } = await openWatched(changesSite, { colorScheme });
          for (const name of ['index.html', 'abc.html', 'changes.html']) {
            await page.goto(folderUrl + name);
            const background = await page.evaluate(() => getComputedStyle(document.body)
                .backgroundColor.match(/[0-9]+/g).slice(0, 3).map(Number));
            const light = background.reduce((sum, part) => sum + part, 0) > 3 * 128;
            assert.equal(light, colorScheme === 'light', `${name}: ${background}`);
            await expectNoAxeViolation(page);
          }
          expectQuiet(watch);
          await context.close();
        }
      });

  test('the changes page lists every change, each ticker linked to its page', async () => {
    const changes = run(['diff', '--all', '--csv', lastWeek, wideData]).stdout.trim().split('\r\n')
        .slice(1).map((line) => line.split(','));
    const { context, page, watch, folderUrl } = await openWatched(changesSite);
    await page.goto(folderUrl + 'index.html');
    await page.getByRole('link', { name: 'What changed since the issue of 930319' }).click();
    await page.waitForURL(folderUrl + 'changes.html');
    const listed = await page.$$eval('table.changes tbody tr', (rows) => rows.map((row) => [
      row.closest('table').id, ...Array.from(row.cells, (cell) => cell.textContent)]));
    // The CSV's rows: ticker, change, the two dates, then each horizon's old and new percent.
    assert.deepEqual(listed.map(([kind, ticker, ...percents]) =>
      [ticker, kind, ...percents.slice(0, 6).map((p) => (p === 'none' ? '' : p))]),
    changes.map(([ticker, change, , , ...percents]) => [ticker, change, ...percents]));
    assert.ok(listed.some(([kind]) => kind === 'added'));
    const hrefs = await page.$$eval('table.changes a', (links) => links.map((a) => a.getAttribute('href')));
    assert.ok(hrefs.length > 0);
    for (const href of hrefs) assert.ok(fs.existsSync(path.join(changesSite, href)), href);
    expectQuiet(watch);
    await context.close();
  });

  test('a ticker page with last week\'s percents still prints on one sheet', async () => {
    const { context, page, folderUrl } = await openWatched(changesSite, { colorScheme: 'dark' });
    await page.goto(folderUrl + 'abc.html');
    assert.equal(await page.locator('#last tbody tr').count(), 3);
    for (const format of ['A4', 'Letter']) {
      const pdf = (await page.pdf({ format })).toString('latin1');
      assert.equal((pdf.match(/\/Type\s*\/Page[^s]/g) ?? []).length, 1, `${format} sheets`);
    }
    await context.close();
  });
});
