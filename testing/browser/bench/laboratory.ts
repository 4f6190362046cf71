/**
 * How fast the laboratory pages answer with 20,000 orders (SEED_LAB_ORDERS)
 * in headless Chromium: a search typed to painted rows, the next page and a
 * far page opened from its address; and in an order of 60 tests being
 * entered, its opening to the first screen of cards painted and to the 60th
 * card drawn, an answer (Save results) to its cards painted, and a keystroke
 * in the last result field. Prints the median of several runs, with the
 * fastest and the slowest. Builds nothing: run "npm run build" first.
 *
 *     npx tsx testing/browser/bench/laboratory.ts [runs] [parts]
 *
 * `parts`, comma-separated, picks among "list" and "order" (both by
 * default); the order alone needs no 20,000 orders.
 *
 * "Typing to painted rows" counts from the last keystroke, so it includes
 * the list's 300 ms wait for a pause in the typing. "An answer to painted
 * cards" counts from the end of the answer's arrival in the page to the
 * frame that shows it.
 */
import { startScriptServers } from '../support/script-servers';
import { benchmark, EVERY_ROW_MATCHES, everyItemDrawn, firstScreenDrawn, MeasuredList, paintedWhen, summary, typedKeys, untilPainted } from './measure';

const RUNS = Number(process.argv[2] ?? 9);
const PARTS = new Set((process.argv[3] ?? 'list,order').split(','));
const ORDERS = 20_000;
const TESTS = 60;
const SEARCH_DELAY_MS = 300;
// Every wait ends: a run that misses its mark fails instead of hanging.
const WAIT_MS = 60_000;
const DETAIL = 'app-lab-order-detail';

if (PARTS.has('list')) process.env.SEED_LAB_ORDERS = String(ORDERS);
const servers = await startScriptServers();
const { openClient, sessionStorageOf } = servers.client;
const { controls } = servers;

await benchmark(servers, async (browser) => {
  const sessions = { admin: await controls.signIn('admin'), doctor: await controls.signIn('doctor'), labtech: await controls.signIn('labtech') };
  const call = <T>(who: keyof typeof sessions, method: string, path: string, body?: unknown): Promise<T> => servers.api(sessions[who].access).json<T>(method, path, body);

  const client = await openClient(browser, { storage: { clinic_language: 'fr', ...sessionStorageOf(sessions.labtech) } });
  const page = client.page;
  page.setDefaultTimeout(WAIT_MS);
  await page.setViewportSize({ width: 1280, height: 800 });
  const list = new MeasuredList(page, 'app-lab-order-list', 'td.patient');
  await client.open('/laboratory');
  await list.painted();
  const total = (await call<{ count: number }>('labtech', 'GET', '/laboratory/orders/?page=1')).count;
  console.log(`${total} laboratory orders in the stand-in`);

  const figures: string[] = [];
  if (PARTS.has('list')) {
    // Last names of patients who have orders, so that every search finds rows.
    const listed = (await call<{ results: { patient_display: string }[] }>('labtech', 'GET', '/laboratory/orders/?page=2')).results;
    const searches = [
      ...new Set(listed.map((order) => order.patient_display.replace(/\s*\(.*$/, '').split(' ').at(-1)!.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase())),
    ].filter((name) => /^[a-z]{4,}$/.test(name));

    const typing: number[] = [];
    for (let run = 0; run < RUNS; run++) typing.push(await list.typedSearch(searches[run % searches.length]!, EVERY_ROW_MATCHES));

    const next: number[] = [];
    await client.open('/laboratory');
    await list.painted();
    for (let run = 0; run < RUNS; run++) {
      const first = await page.locator('td.number').first().textContent();
      const started = await page.evaluate(() => performance.now());
      await page.locator('button.mat-mdc-paginator-navigation-next').click();
      const shown = await list.painted("return location.search.includes('page=' + arg)", run + 2);
      assertChanged(first, await page.locator('td.number').first().textContent());
      next.push(shown - started);
    }

    const far: number[] = [];
    const lastPage = Math.ceil(total / 20);
    for (let run = 0; run < RUNS; run++) {
      const target = lastPage - run * 37;
      far.push(await list.pageFromAddress(client, `/laboratory?page=${target}`, target));
    }
    figures.push(
      summary('typing a search to painted rows', typing),
      summary(`  of which after the ${SEARCH_DELAY_MS} ms wait`, typing.map((time) => time - SEARCH_DELAY_MS)),
      summary('the next page to painted rows', next),
      summary('opening a far page from its address', far),
    );
  }

  if (PARTS.has('order')) {
    // An order of 60 tests, each with a range: the catalogue's active tests and some of our own.
    const catalogue = (await call<{ results: { id: number; reference_min: string | null; reference_max: string | null }[] }>('admin', 'GET', '/laboratory/tests/?is_active=true&page_size=200')).results;
    const ids = catalogue.map((test) => test.id);
    for (let n = 1; ids.length < TESTS; n++) {
      const made = await call<{ id: number }>('admin', 'POST', '/laboratory/tests/', {
        code: `BENCH${n}`,
        name: `Examen de mesure ${n}`,
        price: 1000,
        unit: 'mmol/L',
        reference_min: 1,
        reference_max: 2,
      });
      ids.push(made.id);
    }
    // The last item has bounds of its own, so its abnormal mark can come and go.
    const last = await call<{ id: number }>('admin', 'POST', '/laboratory/tests/', { code: 'BENCHLAST', name: 'Examen de mesure final', price: 1000, unit: 'mmol/L', reference_min: 1, reference_max: 2 });
    const tests = [...ids.filter((id) => id !== last.id).slice(0, TESTS - 1), last.id];
    const order = await call<{ id: number; items: { id: number }[] }>('doctor', 'POST', '/laboratory/orders/', { patient: 1, consultation: null, tests, clinical_note: '' });
    await call('labtech', 'POST', `/laboratory/orders/${order.id}/collect/`, {});
    await call('labtech', 'POST', `/laboratory/orders/${order.id}/start/`, {});
    await call('labtech', 'POST', `/laboratory/orders/${order.id}/results/`, {
      results: order.items.slice(0, -1).map((item, index) => ({ item: item.id, value: String(1 + (index % 10) / 10), comment: '' })),
    });

    // Each opening goes to the order from another page of the client, as a notification's link does.
    const opening = { screen: [] as number[], all: [] as number[] };
    for (let run = 0; run < RUNS; run++) {
      await client.open('/laboratory');
      await list.painted();
      const started = await page.evaluate((path) => {
        const now = performance.now();
        history.pushState(null, '', path);
        dispatchEvent(new PopStateEvent('popstate'));
        return now;
      }, `/laboratory/orders/${order.id}`);
      const [screen, all] = await Promise.all([paintedWhen(page, firstScreenDrawn(DETAIL, 'article.item'), TESTS), paintedWhen(page, everyItemDrawn(DETAIL, 'article.item'), TESTS)]);
      opening.screen.push(screen - started);
      opening.all.push(all - started);
    }

    const answering: number[] = [];
    const lastCard = `${DETAIL} article.item:last-of-type`;
    const lastField = page.locator(`${lastCard} .entry .value input`);
    for (let run = 0; run < RUNS; run++) {
      const abnormal = run % 2 === 0;
      await lastField.fill(abnormal ? '9' : '1.5');
      const before = await page.evaluate(() => performance.getEntriesByType('resource').filter((entry) => entry.name.includes('/results/')).length);
      const resultsEnd = `(performance.getEntriesByType('resource').filter((entry) => entry.name.includes('/results/'))[${before}] || {}).responseEnd`;
      const measuring = page.evaluate<number>(
        untilPainted(`${resultsEnd} !== undefined && document.querySelector(${JSON.stringify(lastCard)}).classList.contains('abnormal') === ${abnormal}`, resultsEnd),
      );
      await page.locator(`${DETAIL} button.save-results`).click();
      answering.push(await measuring);
      await page.locator('.app-snackbar-success').first().waitFor();
    }

    await lastField.fill('');
    await lastField.focus();
    const keystroke = await typedKeys(page, '7', RUNS);
    figures.push(
      summary(`an order of ${TESTS} tests, open to first screen painted`, opening.screen),
      summary(`  and to its last card drawn`, opening.all),
      summary(`an answer to ${TESTS} painted cards`, answering),
      summary(`a keystroke in result ${TESTS} to paint`, keystroke),
    );
  }
  console.log(figures.join('\n'));
});

function assertChanged(before: string | null, after: string | null): void {
  if (before === after) throw new Error('the next page shows the same first row');
}
