/**
 * The long records the benchmarks open, and what they time in them: the
 * admitted stay with the most vital-sign sets and an invoice of many lines,
 * made or found through the stand-in's API (`api` is support/session's,
 * which a script imports once the stand-in's address is set); and the page
 * scripts that time a stay and an invoice, the same in headless Chromium and
 * in the program's own window.
 *
 * A page script is the body of an async function, run in the signed-in
 * client, that times with the page's own clock (from the navigation, event
 * or style change to the frame after the page shows its effect) and returns
 * its times as JSON text: one list of milliseconds a measure, one entry a run.
 */
import { firstScreenDrawn, summary } from './measure';

type Api = <T>(username: string, method: string, path: string, body?: unknown) => Promise<T>;

/** The admitted stay with the most vital-sign sets (SEED_VITALS gives one its number), and how many. */
export async function stayWithMostVitals(api: Api): Promise<{ id: number; vitals: number }> {
  const admitted = await api<{ results: { id: number }[] }>('doctor', 'GET', '/hospitalization/admissions/?status=admitted&page_size=100');
  let most = { id: admitted.results[0]!.id, vitals: -1 };
  for (const { id } of admitted.results) {
    const vitals = (await api<unknown[]>('doctor', 'GET', `/hospitalization/admissions/${id}/vitals/`)).length;
    if (vitals > most.vitals) most = { id, vitals };
  }
  return most;
}

/**
 * A draft invoice of `count` lines for the first patient, medications of the
 * catalogue (by pack where they come in packs) and services in turn; dated at
 * the year's end, so that it is the invoice list's first row.
 */
export async function invoiceOfLines(api: Api, count: number): Promise<{ id: number }> {
  const catalogue = await api<{ results: { id: number; name: string; unit_price: string; units_per_pack: number; pack_price: string }[] }>(
    'admin',
    'GET',
    '/pharmacy/medications/?is_active=true&page_size=200',
  );
  const lines = Array.from({ length: count }, (_, index) => {
    const medication = index % 2 === 0 ? catalogue.results[index % catalogue.results.length]! : null;
    const byPack = !!medication && medication.units_per_pack > 1;
    return medication
      ? {
          description: medication.name,
          quantity: 1,
          unit_price: Number(byPack ? medication.pack_price : medication.unit_price),
          medication: medication.id,
          sale_unit: byPack ? 'pack' : 'unit',
        }
      : { description: `Prestation ${index}`, quantity: 1, unit_price: 1000, medication: null, sale_unit: 'unit' };
  });
  return api<{ id: number }>('admin', 'POST', '/billing/', { patient: 1, doctor: null, issue_date: `${new Date().getFullYear()}-12-31`, lines });
}

/**
 * Page source the scripts share (plain text: the TypeScript loader would
 * wrap inner functions in helpers the page lacks): `painted(test)` resolves
 * with the page's time at the frame after `test()` holds; `go(path)`
 * navigates within the client as its links do; `drawnAt(test)` resolves
 * with the page's time just after the first frame at whose start `test()`
 * holds, the frame that draws it (the browser benchmarks' paintedWhen): a
 * record drawn in pieces draws its next piece in the frame after.
 */
const PAGE_HELPERS = `
  const painted = (test) => new Promise((resolve) => {
    const check = () => test() ? requestAnimationFrame(() => setTimeout(() => resolve(performance.now()))) : requestAnimationFrame(check);
    check();
  });
  const drawnAt = (test) => new Promise((resolve) => {
    const check = () => test() ? setTimeout(() => resolve(performance.now())) : requestAnimationFrame(check);
    requestAnimationFrame(check);
  });
  const go = (path) => { history.pushState(null, '', path); dispatchEvent(new PopStateEvent('popstate')); };
`;

export interface StayTimes {
  open: number[];
  pointer: number[];
  arrow: number[];
  resize: number[];
}

/**
 * Page script, for a doctor: `runs` times the stay `stay` opened from the
 * stay list to its vital-sign table and seven trend charts painted; then
 * over its temperature chart, a pointer move and an arrow step to the
 * tooltip painted, and the charts' area resized to the charts redrawn.
 */
export function stayScript(stay: number, runs: number): string {
  return `${PAGE_HELPERS}
  const times = { open: [], pointer: [], arrow: [], resize: [] };
  const svg = () => document.querySelector('app-vital-trends .trend-temperature svg[role="img"]');
  const tooltipTime = () => document.querySelector('app-vital-trends .trend-temperature .tooltip-time')?.textContent;
  for (let run = 0; run < ${runs}; run++) {
    go('/hospitalization/stays');
    await painted(() => document.querySelector('app-stay-list table') && !document.querySelector('app-stay-detail'));
    const start = performance.now();
    go('/hospitalization/stays/${stay}');
    times.open.push((await painted(() =>
      document.querySelector('app-stay-detail .vitals-table tbody td.when') &&
      document.querySelectorAll('app-vital-trends svg[role="img"]').length === 7 &&
      svg().getAttribute('width') > 0)) - start);
  }
  svg().scrollIntoView({ block: 'center' });
  await painted(() => true);
  for (let run = 0; run < ${runs}; run++) {
    const box = svg().getBoundingClientRect();
    const before = tooltipTime();
    const start = performance.now();
    svg().dispatchEvent(new PointerEvent('pointermove', { bubbles: true, clientX: box.left + 44 + (box.width - 88) * (0.2 + (run % 5) * 0.15), clientY: box.top + 40 }));
    times.pointer.push((await painted(() => tooltipTime() && tooltipTime() !== before)) - start);
  }
  svg().dispatchEvent(new PointerEvent('pointerleave'));
  svg().focus();
  await painted(() => tooltipTime());
  for (let run = 0; run < ${runs}; run++) {
    const before = tooltipTime();
    const start = performance.now();
    svg().dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowLeft', bubbles: true, cancelable: true }));
    times.arrow.push((await painted(() => tooltipTime() !== before)) - start);
  }
  for (let run = 0; run < ${runs}; run++) {
    const before = svg().getAttribute('width');
    const start = performance.now();
    document.querySelector('app-vital-trends').style.width = run % 2 ? '1100px' : '700px';
    times.resize.push((await painted(() => svg().getAttribute('width') !== before)) - start);
  }
  return JSON.stringify(times);`;
}

/** The stay's figures, one line a measure. */
export function stayFigures(times: StayTimes): string[] {
  return [
    summary('stay opened to table and charts painted', times.open),
    summary('pointer move to tooltip painted', times.pointer),
    summary('an arrow step to tooltip painted', times.arrow),
    summary('a resize to charts redrawn', times.resize),
  ];
}

export interface InvoiceTimes {
  screen: number[];
  open: number[];
  typedInLast: number[];
  addLine: number[];
  estimate: number[];
}

/**
 * Page script, for an administrator: `runs` times the invoice `invoice` of
 * `lines` lines opened from the invoice list to its first screen of lines
 * drawn and to all its lines drawn, then a key typed in its last line's
 * description to the frame after; and in a new invoice taken to `lines`
 * lines, each of the last `runs` lines added to it drawn, then a quantity
 * typed in its last line to the estimate painted.
 */
export function invoiceScript(invoice: number, lines: number, runs: number): string {
  const form = 'app-invoice-form';
  const list = 'app-invoice-list';
  const open = `${list} tr[data-id="${invoice}"] button.open`;
  return `${PAGE_HELPERS}
  const times = { screen: [], open: [], typedInLast: [], addLine: [], estimate: [] };
  const lines = () => document.querySelectorAll('${form} .line').length;
  const drawn = (count) => () => lines() === count && !document.querySelector('${form} app-record-opening');
  const firstScreen = (arg) => {${firstScreenDrawn(form, '.line', 'mat-dialog-content')}};
  /**
   * Types \`text\` as keys do, through the editing that a key press goes
   * through (its input event included): at the end of the field, or over all
   * of it. Setting the value instead is not what a key does: in a field that
   * has the focus, WebKitGTK then redraws far more than the field (a frame of
   * 180 to 240 ms in the invoice of 60 lines, against 10 to 35 for a key).
   */
  const type = (input, text, { over = false } = {}) => {
    if (over) input.select();
    else input.setSelectionRange(input.value.length, input.value.length);
    document.execCommand('insertText', false, text);
  };
  const closed = async () => {
    document.querySelector('${form} button.close').click();
    await painted(() => !document.querySelector('${form}'));
  };
  const opened = async (button) => {
    go('/billing');
    await painted(() => document.querySelector(button) && !document.querySelector('${form}'));
    const start = performance.now();
    document.querySelector(button).click();
    return start;
  };
  for (let run = 0; run < ${runs}; run++) {
    const start = await opened('${open}');
    const [screen, all] = await Promise.all([drawnAt(() => firstScreen(${lines})), drawnAt(drawn(${lines}))]);
    times.screen.push(screen - start);
    times.open.push(all - start);
    await closed();
  }

  await opened('${open}');
  await painted(drawn(${lines}));
  const description = document.querySelectorAll('${form} .line .description input')[${lines - 1}];
  description.focus();
  for (let run = 0; run < ${runs}; run++) {
    const start = performance.now();
    type(description, 'x');
    times.typedInLast.push((await painted(() => true)) - start);
  }
  await closed();

  await opened('${list} button.new');
  await painted(() => lines() > 0);
  while (lines() < ${lines - runs}) {
    const count = lines();
    document.querySelector('${form} button.add-line').click();
    await painted(() => lines() === count + 1);
  }
  for (let run = 0; run < ${runs}; run++) {
    const count = lines();
    const start = performance.now();
    document.querySelector('${form} button.add-line').click();
    times.addLine.push((await painted(() => lines() === count + 1)) - start);
  }
  const last = document.querySelectorAll('${form} .line')[lines() - 1];
  type(last.querySelector('.unit-price input'), '1000', { over: true });
  const quantity = last.querySelector('.quantity input');
  quantity.focus();
  const total = () => document.querySelector('${form} .totals .total dd').textContent;
  for (let run = 0; run < ${runs}; run++) {
    const before = total();
    const start = performance.now();
    type(quantity, String((run % 8) + 2), { over: true });
    times.estimate.push((await painted(() => total() !== before)) - start);
  }
  return JSON.stringify(times);`;
}

/** The invoice's figures, one line a measure. */
export function invoiceFigures(times: InvoiceTimes, lines: number): string[] {
  return [
    summary(`invoice of ${lines} lines, open button to first screen`, times.screen),
    summary(`  and to its last line drawn`, times.open),
    summary(`a key typed in its line ${lines}, to the frame after`, times.typedInLast),
    summary(`new invoice, line ${lines} added, to it drawn`, times.addLine),
    summary(`new invoice, quantity in line ${lines} to estimate`, times.estimate),
  ];
}
