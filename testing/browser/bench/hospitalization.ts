/**
 * How fast a stay with 5,000 vital-sign sets (SEED_VITALS) answers in
 * headless Chromium: the stay page opened from the stay list to its table
 * and seven trend charts painted, a pointer move over a chart to its tooltip
 * painted, an arrow-key step along a chart, and a resize of the charts'
 * area to the charts redrawn at their new width. Prints the median of
 * several runs, with the fastest and the slowest. Builds nothing: run
 * "npm run build" first.
 *
 *     npx tsx testing/browser/bench/hospitalization.ts [runs]
 *
 * Each figure counts in the page, from the navigation, event or style
 * change to the frame that shows its effect.
 */
import { startScriptServers } from '../support/script-servers';
import { summary } from './measure';

const RUNS = Number(process.argv[2] ?? 7);
const VITALS = 5000;

process.env.SEED_VITALS = String(VITALS);
const servers = await startScriptServers();
const { launchBrowser, openClient, sessionStorageOf } = servers.client;
const { controls } = servers;

/**
 * Page source (plain text: the TypeScript loader would wrap inner functions
 * in helpers the page lacks) that runs `before`, then resolves with the time
 * from its start to the frame after `done` holds.
 */
function untilPainted(done: string, before: string): string {
  return `new Promise((resolve) => {
    const started = performance.now();
    ${before}
    const check = () => (${done})
      ? requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - started)))
      : requestAnimationFrame(check);
    check();
  })`;
}

const TEMPERATURE_SVG = "document.querySelector('app-vital-trends .trend-temperature svg')";
const TOOLTIP_TIME = "document.querySelector('app-vital-trends .trend-temperature .tooltip-time')?.textContent";

const browser = await launchBrowser();
try {
  const session = await controls.signIn('doctor');
  const call = async <T>(path: string): Promise<T> => {
    const response = await fetch(`${servers.standIn.url}/api/v1${path}`, { headers: { authorization: `Bearer ${session.access}` } });
    if (!response.ok) throw new Error(`GET ${path}: ${response.status} ${await response.text()}`);
    return (await response.json()) as T;
  };
  const admitted = (await call<{ results: { id: number }[] }>('/hospitalization/admissions/?status=admitted&page_size=100')).results;
  let stay = admitted[0]!.id;
  let most = 0;
  for (const { id } of admitted) {
    const count = (await call<unknown[]>(`/hospitalization/admissions/${id}/vitals/`)).length;
    if (count > most) [stay, most] = [id, count];
  }
  console.log(`a stay with ${most} vital-sign sets`);

  const client = await openClient(browser, { storage: { clinic_language: 'fr', ...sessionStorageOf(session) } });
  const page = client.page;
  await page.setViewportSize({ width: 1440, height: 900 });

  const opening: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    await client.open('/hospitalization/stays');
    await page.waitForSelector('app-stay-list table');
    opening.push(
      await page.evaluate<number>(
        untilPainted(
          `document.querySelector('app-stay-detail .vitals-table[aria-rowcount="${most + 1}"] tbody tr[aria-rowindex="2"]') && document.querySelectorAll('app-vital-trends svg[role="img"]').length === 7 && ${TEMPERATURE_SVG}.getAttribute('width') > 0`,
          `history.pushState(null, '', '/hospitalization/stays/${stay}'); dispatchEvent(new PopStateEvent('popstate'));`,
        ),
      ),
    );
  }
  await page.locator('app-vital-trends .trend-temperature svg[role="img"]').scrollIntoViewIfNeeded();

  const pointer: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    const fraction = 0.2 + (run % 5) * 0.15;
    pointer.push(
      await page.evaluate<number>(
        untilPainted(
          `${TOOLTIP_TIME} && ${TOOLTIP_TIME} !== before`,
          `const svg = ${TEMPERATURE_SVG}; const box = svg.getBoundingClientRect(); const before = ${TOOLTIP_TIME};
           svg.dispatchEvent(new PointerEvent('pointermove', { bubbles: true, clientX: box.left + 44 + (box.width - 88) * ${fraction}, clientY: box.top + 40 }));`,
        ),
      ),
    );
  }

  const arrow: number[] = [];
  await page.evaluate(`${TEMPERATURE_SVG}.dispatchEvent(new PointerEvent('pointerleave'))`);
  await page.locator('app-vital-trends .trend-temperature svg[role="img"]').focus();
  for (let run = 0; run < RUNS; run++) {
    arrow.push(
      await page.evaluate<number>(
        untilPainted(
          `${TOOLTIP_TIME} !== before`,
          `const before = ${TOOLTIP_TIME}; ${TEMPERATURE_SVG}.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowLeft', bubbles: true, cancelable: true }));`,
        ),
      ),
    );
  }

  const resize: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    const width = run % 2 ? 1100 : 700;
    resize.push(
      await page.evaluate<number>(
        untilPainted(
          `${TEMPERATURE_SVG}.getAttribute('width') !== before`,
          `const before = ${TEMPERATURE_SVG}.getAttribute('width'); document.querySelector('app-vital-trends').style.width = '${width}px';`,
        ),
      ),
    );
  }

  console.log(summary('stay opened to table and charts painted', opening));
  console.log(summary('pointer move to tooltip painted', pointer));
  console.log(summary('an arrow step to tooltip painted', arrow));
  console.log(summary('a resize to charts redrawn', resize));
  await client.close();
} finally {
  await browser.close();
  await servers.close();
}
