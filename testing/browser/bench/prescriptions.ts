/**
 * How fast the prescription pages answer with the large seed (10,000
 * patients and their tens of thousands of consultations and prescriptions)
 * in headless Chromium: a search typed to painted rows, a far page opened
 * from its address; a 40-line prescription opened to its first screen of
 * lines painted and to its last line drawn, as a draft (fields) and
 * finalized (text), and in the draft the painting of a line added and of a
 * keystroke in the last line. Prints the median of several runs, with the
 * fastest and the slowest. Builds nothing: run "npm run build" first.
 *
 *     npx tsx testing/browser/bench/prescriptions.ts [runs] [parts]
 *
 * `parts`, comma-separated, picks among "list" and "dialog" (both by
 * default); the dialog alone needs no large seed.
 *
 * "Typing to painted rows" counts from the last keystroke, so it includes
 * the list's 300 ms wait for a pause in the typing. The dialog's figures
 * count in the page, from the click or the key's event to the frame that
 * shows its effect.
 */
import { startScriptServers } from '../support/script-servers';
import { benchmark, EVERY_ROW_MATCHES, everyItemDrawn, firstScreenDrawn, openMeasuredList, paintedWhen, summary, typedKeys, untilPainted } from './measure';

const RUNS = Number(process.argv[2] ?? 9);
const PARTS = new Set((process.argv[3] ?? 'list,dialog').split(','));
const PATIENTS = 10_000;
const LINES = 40;
const SEARCH_DELAY_MS = 300;
const SEARCHES = ['diop', 'fall', 'ndiaye', 'sow', 'traore', 'keita', 'camara', 'diallo', 'gueye', 'seck', 'sarr', 'mbaye'];

if (PARTS.has('list')) process.env.SEED_PATIENTS = String(PATIENTS);
const servers = await startScriptServers();

const FORM = 'app-prescription-form';
/** The dialog's lines: fields while it may change, text rows once locked. */
const LINE = 'fieldset.line, tr.line';

await benchmark(servers, async (browser) => {
  const opening = { who: 'admin', path: '/prescriptions', list: 'app-prescription-list', cells: 'td.patient', size: { width: 1280, height: 800 } };
  const { session, client, page, list } = await openMeasuredList(servers, browser, opening);
  const call = servers.api(session.access).json;
  const total = (await call<{ count: number }>('GET', '/prescriptions/?page=1')).count;
  console.log(`${PARTS.has('list') ? PATIENTS : 'the demo'} patients, ${total} prescriptions in the stand-in`);

  const figures: string[] = [];
  if (PARTS.has('list')) {
    const typing: number[] = [];
    for (let run = 0; run < RUNS; run++) typing.push(await list.typedSearch(SEARCHES[run % SEARCHES.length]!, EVERY_ROW_MATCHES));

    const far: number[] = [];
    const lastPage = Math.ceil(total / 20);
    for (let run = 0; run < RUNS; run++) {
      const target = lastPage - run * 37;
      far.push(await list.pageFromAddress(client, `/prescriptions?page=${target}`, target));
    }
    figures.push(
      summary('typing a search to painted rows', typing),
      summary(`  of which after the ${SEARCH_DELAY_MS} ms wait`, typing.map((time) => time - SEARCH_DELAY_MS)),
      summary('opening a far page from its address', far),
    );
  }

  if (PARTS.has('dialog')) {
    // Two 40-line prescriptions on a consultation of the seed: a draft, and one finalized.
    const consultation = (await call<{ results: { id: number; patient: number; doctor: number }[] }>('GET', '/consultations/?page=1')).results[0]!;
    const write = () =>
      call<{ id: number }>('POST', '/prescriptions/', {
        patient: consultation.patient,
        consultation: consultation.id,
        doctor: consultation.doctor,
        notes: '',
        items: Array.from({ length: LINES }, (_, index) => ({
          medication_name: `Médicament ${index + 1}`,
          dosage: '1 comprimé',
          frequency: '2 fois par jour',
          duration: '30 jours',
          quantity: 2,
          instructions: '',
        })),
      });
    const finalized = await write();
    await call('PATCH', `/prescriptions/${finalized.id}/`, { status: 'validated' });
    const created = await write();

    /** Opens `id` from the list, and gives the times to its first screen painted and to its last line drawn. */
    const open = async (id: number): Promise<[number, number]> => {
      await client.open('/prescriptions');
      await list.painted();
      const listed = await call<{ results: { id: number }[] }>('GET', '/prescriptions/?page=1');
      const pressed = await page.evaluate(() => performance.now());
      await page.locator('app-prescription-list button.open').nth(listed.results.findIndex((row) => row.id === id)).click();
      const [screen, all] = await Promise.all([paintedWhen(page, firstScreenDrawn(FORM, LINE, 'mat-dialog-content'), LINES), paintedWhen(page, everyItemDrawn(FORM, LINE), LINES)]);
      return [screen - pressed, all - pressed];
    };
    const openings = { draft: [[], []] as number[][], finalized: [[], []] as number[][] };
    for (let run = 0; run < RUNS; run++) {
      for (const [id, times] of [[created.id, openings.draft], [finalized.id, openings.finalized]] as const) {
        const [screen, all] = await open(id);
        times[0]!.push(screen);
        times[1]!.push(all);
        await page.keyboard.press('Escape');
        await page.locator(FORM).waitFor({ state: 'detached' });
      }
    }

    await open(created.id);
    await page.locator(`${FORM} fieldset.line`).nth(LINES - 1).locator('.medication input').focus();
    const keystroke = await typedKeys(page, 'x', RUNS);

    const adding: number[] = [];
    for (let run = 0; run < RUNS; run++) {
      adding.push(
        await page.evaluate<number>(
          untilPainted(
            'document.querySelectorAll("app-prescription-form fieldset.line").length > count',
            'started',
            'const count = document.querySelectorAll("app-prescription-form fieldset.line").length; const started = performance.now(); document.querySelector("app-prescription-form button.add-line").click();',
          ),
        ),
      );
    }
    figures.push(
      summary(`a ${LINES}-line draft, open to first screen painted`, openings.draft[0]!),
      summary('  and to its last line drawn', openings.draft[1]!),
      summary(`the same finalized, open to first screen`, openings.finalized[0]!),
      summary('  and to its last line drawn', openings.finalized[1]!),
      summary(`a keystroke in line ${LINES} to paint`, keystroke),
      summary(`adding a line to ${LINES} to paint`, adding),
    );
  }
  console.log(figures.join('\n'));
});
