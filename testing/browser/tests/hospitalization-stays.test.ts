/**
 * A hospital stay through its life against the stand-in: admitted from its
 * plan into a bed of its department, moved (a reason past its limit refused
 * first; with no bed chosen too, both said at once), discharged with nights billed, its summary; a plan cancelled only
 * on yes; what an accountant's page asks for; the trend charts read with
 * the pointer and the keys, and a long stay's charts drawing their lines;
 * vital signs and notes recorded; moving to another stay leaves nothing of
 * the first.
 */
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import type { Browser, Locator, Page } from 'playwright-core';
import { PNG } from 'pngjs';

import { closing } from '../support/client';
import { api } from '../support/session';
import { type Stay, board, bodySent, openWard, readsOf, stays } from './ward-helpers';
import { noticeShown, openSelect, shownText } from '../support/page';
import { standIn } from '../support/stand-in';
import { browserForFile } from '../support/test-file';

let browser: Browser;
browserForFile((launched) => (browser = launched));

const DETAIL = 'app-stay-detail';

interface Vital {
  id: number;
}

async function vitalsOf(stay: Stay): Promise<Vital[]> {
  return api<Vital[]>('admin', 'GET', `/hospitalization/admissions/${stay.id}/vitals/`);
}

/** An admitted stay with the most vital-sign sets, and one with none. */
async function admittedStays(): Promise<{ charted: Stay; bare: Stay }> {
  const admitted = await stays('admitted');
  const counted = await Promise.all(admitted.map(async (stay) => ({ stay, count: (await vitalsOf(stay)).length })));
  counted.sort((a, b) => b.count - a.count);
  const bare = counted.find((entry) => entry.count === 0);
  if (!bare) throw new Error('every admitted stay has vital signs');
  return { charted: counted[0].stay, bare: bare.stay };
}

/** `count` sets of every vital sign, one every five minutes up to now, varying from one set to the next as readings do. */
function manySets(count: number): object[] {
  const now = Date.now();
  return Array.from({ length: count }, (_, i) => {
    const wobble = ((i * 37) % 7) - 3;
    return {
      id: i + 1,
      recorded_at: new Date(now - (count - i) * 300_000).toISOString(),
      recorded_by_display: 'Awa Ndiaye',
      temperature: 37 + wobble / 10,
      systolic: 135 - Math.floor((i * 20) / count) + wobble,
      diastolic: 85 + (wobble % 2),
      pulse: 88 + wobble,
      respiratory_rate: 18 + (i % 3),
      oxygen_saturation: 95 + (i % 4),
      weight: 72 - i / count,
      pain: i % 4,
    };
  });
}

/**
 * How much of a chart's plot each of its lines is seen across, by series
 * key, read from the chart's screenshot as painted: the share of the plot's
 * pixel columns (between the value and end labels) that the line crosses in
 * one unbroken run of its colour. A line reaches each column once, so a run
 * broken in pieces is a line drawn over (speckles), and no run at all a line
 * hidden.
 */
async function lineCover(chart: Locator): Promise<Record<string, number>> {
  const series = await chart.locator('g.series').evaluateAll((groups) =>
    groups.map((group) => ({ key: group.getAttribute('data-key')!, color: getComputedStyle(group.querySelector('path.line')!).stroke })),
  );
  const svg = chart.locator('svg[role="img"]');
  // In the middle of the window, clear of the frame's header.
  await svg.evaluate((element) => element.scrollIntoView({ block: 'center' }));
  const image = PNG.sync.read(await chart.page().screenshot({ clip: (await svg.boundingBox())! }));
  const MARGIN = 44;
  const cover: Record<string, number> = {};
  for (const { key, color } of series) {
    const [red, green, blue] = color.match(/\d+/g)!.map(Number);
    let crossed = 0;
    for (let x = MARGIN; x < image.width - MARGIN; x++) {
      const rows: number[] = [];
      for (let y = 0; y < image.height; y++) {
        const at = (y * image.width + x) * 4;
        if (Math.max(Math.abs(image.data[at] - red), Math.abs(image.data[at + 1] - green), Math.abs(image.data[at + 2] - blue)) <= 32) rows.push(y);
      }
      // A pixel or two of the run may be blended with the ground where the line is steep.
      if (rows.length > 0 && rows.at(-1)! - rows[0] + 1 - rows.length <= 2) crossed++;
    }
    cover[key] = Math.round((crossed / (image.width - 2 * MARGIN)) * 100) / 100;
  }
  return cover;
}

async function headerButtons(page: Page): Promise<string[]> {
  const ACTIONS = ['admit', 'transfer', 'discharge', 'cancel-stay', 'pdf'];
  const classes = await page.locator(`${DETAIL} .stay-actions button`).evaluateAll((buttons) => buttons.map((button) => Array.from(button.classList)));
  return classes.map((list) => list.find((name) => ACTIONS.includes(name)) ?? '?');
}

describe('a planned stay', () => {
  it('is admitted to a bed of its department, moved, then discharged with its nights billed (fr)', async () => {
    const planned = (await stays('planned')).find((stay) => stay.department_name === 'Pédiatrie')!;
    const beds = await board();
    await closing(openWard(browser, 'doctor2', `/hospitalization/stays/${planned.id}`, 'fr'), async (client) => {
      const page = client.page;
      await page.locator(`${DETAIL} h1`, { hasText: planned.number }).waitFor();
      assert.deepEqual(await headerButtons(page), ['admit', 'cancel-stay']);
      assert.equal((await page.locator(`${DETAIL} .location dd`).textContent())?.trim(), '—');

      await page.click(`${DETAIL} button.admit`);
      const dialog = page.locator('app-bed-choice-dialog');
      await dialog.locator('.subtitle', { hasText: `${planned.patient_display} — Pédiatrie` }).waitFor();
      // No bed chosen: said on the error line, which goes once one is chosen.
      await dialog.locator('app-submit-button button').click();
      const noBed = dialog.locator('app-form-alert [role="alert"]', { hasText: 'Choisissez un lit libre' });
      await noBed.waitFor();
      // The free beds come with one answer, drawn at once: the first option means all of them.
      await openSelect(page, dialog.locator('mat-select'));
      const options = (await page.locator('.cdk-overlay-pane mat-option').allTextContents()).map((text) => text.trim());
      const free = beds.filter((bed) => bed.status === 'free');
      const own = free.filter((bed) => bed.department === planned.department);
      assert.equal(options.length, free.length);
      assert.ok(options.slice(0, own.length).every((text) => text.includes('· Pédiatrie ·')), 'its department first');
      assert.ok(options.slice(own.length).every((text) => !text.includes('· Pédiatrie ·')));
      await page.locator('.cdk-overlay-pane mat-option').first().click();
      await noBed.waitFor({ state: 'detached' });
      await dialog.locator('app-submit-button button').click();
      await noticeShown(page, 'Patient admis.');
      await page.locator(`${DETAIL} app-status-chip`, { hasText: 'Admis' }).waitFor();
      assert.deepEqual(await headerButtons(page), ['transfer', 'discharge']);
      assert.deepEqual(bodySent(client, 'POST', `/admissions/${planned.id}/admit/`), { bed: own[0].id });
      assert.equal((await page.locator(`${DETAIL} .location dd`).textContent())?.trim(), `${own[0].room_number} — ${own[0].label}`);

      await page.click(`${DETAIL} button.transfer`);
      const move = page.locator('app-bed-choice-dialog');
      await openSelect(page, move.locator('mat-select'));
      const target = (await page.locator('.cdk-overlay-pane mat-option').first().textContent())!.trim();
      const to = own.find((bed) => target.startsWith(`${bed.room_number} — ${bed.label} ·`) && bed.id !== own[0].id)!;
      assert.ok(to, `the first bed offered is another of its department: ${target}`);
      await page.locator('.cdk-overlay-pane mat-option').first().click();
      // A reason past its limit is kept as typed and refused under the field, nothing sent.
      await move.locator('.reason input').focus();
      await page.keyboard.insertText('Plus calme, loin de la porte. '.repeat(9));
      await move.locator('app-submit-button button').click();
      await move.locator('.reason mat-error', { hasText: '255 caractères maximum' }).waitFor();
      assert.equal((await move.locator('.reason input').inputValue()).length, 270);
      assert.equal(client.requests.filter((r) => r.url().endsWith(`/admissions/${planned.id}/transfer/`)).length, 0);
      await move.locator('.reason input').fill('  Plus calme  ');
      await move.locator('app-submit-button button').click();
      await noticeShown(page, 'Changement de lit enregistré.');
      assert.deepEqual(bodySent(client, 'POST', `/admissions/${planned.id}/transfer/`), { bed: to.id, reason: 'Plus calme' });
      await page.locator(`${DETAIL} .bed-history li`, { hasText: '→' }).waitFor();

      await page.click(`${DETAIL} button.discharge`);
      const discharge = page.locator('app-discharge-dialog');
      await discharge.locator('.subtitle', { hasText: 'le lit passera « En nettoyage »' }).waitFor();
      await discharge.locator('app-submit-button button').click();
      await noticeShown(page, 'Sortie enregistrée ; nuitées facturées.');
      assert.deepEqual(bodySent(client, 'POST', `/admissions/${planned.id}/discharge/`), { summary: '' });
      const after = await api<Stay>('admin', 'GET', `/hospitalization/admissions/${planned.id}/`);
      await page.locator(`${DETAIL} .nights dd`, { hasText: String(after.nights) }).waitFor();
      if (after.invoice_number) {
        await page.locator(`${DETAIL} .invoice dd`, { hasText: after.invoice_number }).waitFor();
      }
      assert.deepEqual(await headerButtons(page), ['pdf']);
    });
  });

  it('is cancelled only on yes (en)', async () => {
    const planned = (await stays('planned'))[0];
    await closing(openWard(browser, 'admin', `/hospitalization/stays/${planned.id}`, 'en'), async (client) => {
      const page = client.page;
      await page.locator(`${DETAIL} h1`, { hasText: planned.number }).waitFor();
      assert.deepEqual(await headerButtons(page), ['cancel-stay']);
      await page.click(`${DETAIL} button.cancel-stay`);
      await page.locator('app-confirm-dialog p', { hasText: 'Cancel this planned stay?' }).waitFor();
      await page.click('app-confirm-dialog button.no');
      await page.locator('app-confirm-dialog').waitFor({ state: 'detached' });
      assert.equal(client.requests.filter((r) => r.url().endsWith('/cancel/')).length, 0);

      await page.click(`${DETAIL} button.cancel-stay`);
      await page.click('app-confirm-dialog button.yes');
      await noticeShown(page, 'Stay cancelled.');
      await page.locator(`${DETAIL} app-status-chip`, { hasText: 'Cancelled' }).waitFor();
      assert.deepEqual(await headerButtons(page), []);
    });
  });
});

describe('roles on an admitted stay', () => {
  for (const { user, lang, buttons, care } of [
    { user: 'accountant', lang: 'en', buttons: [], care: false },
    { user: 'secretary', lang: 'fr', buttons: [], care: false },
    { user: 'nurse', lang: 'fr', buttons: ['transfer'], care: true },
  ] as const) {
    it(`${user}: ${care ? 'the patient file, vital signs and notes' : 'no care request and no button'}`, async () => {
      const { charted } = await admittedStays();
      await closing(openWard(browser, user, `/hospitalization/stays/${charted.id}`, lang), async (client) => {
        const page = client.page;
        await page.locator(`${DETAIL} h1`, { hasText: charted.number }).waitFor();
        assert.deepEqual(await headerButtons(page), buttons);
        const careReads = readsOf(client).filter((path) => /\/(vitals|notes)\/$/.test(path));
        assert.deepEqual(careReads, care ? [`/hospitalization/admissions/${charted.id}/vitals/`, `/hospitalization/admissions/${charted.id}/notes/`] : []);
        assert.equal(await page.locator(`${DETAIL} app-inpatient-summary`).count(), care ? 1 : 0);
        assert.equal(await page.locator(`${DETAIL} section.vitals`).count(), care ? 1 : 0);
        if (care) {
          await page.locator(`${DETAIL} app-inpatient-summary .card.record`).waitFor();
        }
      });
    });
  }
});

describe('a bed change', () => {
  const TEXT = {
    tooLong: { fr: '255 caractères maximum', en: '255 characters maximum' },
    noBed: { fr: 'Choisissez un lit libre', en: 'Select a free bed' },
  };
  for (const lang of ['fr', 'en'] as const) {
    it(`without a bed and with a reason past its limit says both from one press, each in its place, and sends nothing (${lang})`, async () => {
      const [admitted] = await stays('admitted');
      await closing(openWard(browser, 'nurse', `/hospitalization/stays/${admitted.id}`, lang), async (client) => {
        const page = client.page;
        await page.locator(`${DETAIL} h1`, { hasText: admitted.number }).waitFor();
        await page.click(`${DETAIL} button.transfer`);
        const move = page.locator('app-bed-choice-dialog');
        await move.locator('.subtitle', { hasText: admitted.patient_display }).waitFor();
        await move.locator('.reason input').focus();
        await page.keyboard.insertText('x'.repeat(300));
        await move.locator('app-submit-button button').click();

        const tooLong = move.locator('.reason mat-error', { hasText: TEXT.tooLong[lang] });
        const noBed = move.locator('app-form-alert [role="alert"]', { hasText: TEXT.noBed[lang] });
        await tooLong.waitFor();
        await noBed.waitFor();
        assert.equal(await move.locator('.bed mat-error').count(), 0, 'the missing bed is said once, on the error line');
        assert.equal(client.requests.filter((request) => request.url().endsWith(`/admissions/${admitted.id}/transfer/`)).length, 0);

        // Each goes with its own cause.
        await openSelect(page, move.locator('mat-select'));
        await page.locator('.cdk-overlay-pane mat-option').first().click();
        await noBed.waitFor({ state: 'detached' });
        assert.equal(await tooLong.count(), 1);
        await move.locator('.reason input').fill('x'.repeat(255));
        await tooLong.waitFor({ state: 'detached' });
        assert.equal(client.requests.filter((request) => request.url().endsWith(`/admissions/${admitted.id}/transfer/`)).length, 0);
      });
    });
  }
});

describe('care records', () => {
  it('the trend charts read with the pointer and the keys (en)', async () => {
    const { charted } = await admittedStays();
    await closing(openWard(browser, 'doctor', `/hospitalization/stays/${charted.id}`, 'en'), async (client) => {
      const page = client.page;
      const chart = page.locator(`${DETAIL} .trend-temperature app-line-chart`);
      const svg = chart.locator('svg[role="img"]');
      await svg.waitFor();
      await svg.scrollIntoViewIfNeeded();
      assert.equal(await svg.getAttribute('aria-label'), 'Temperature (°C)');
      const box = (await svg.boundingBox())!;
      assert.ok(box.width > 200, 'the chart took its width');

      await page.mouse.move(box.x + box.width - 44, box.y + 40);
      const tooltip = chart.locator('.tooltip');
      await tooltip.waitFor();
      assert.match((await tooltip.locator('.tooltip-value').textContent())!.trim(), /^\d+(\.\d)?$/);
      await page.mouse.move(box.x + 2, box.y - 30);
      await tooltip.waitFor({ state: 'detached' });

      await svg.focus();
      const last = (await tooltip.locator('.tooltip-time').textContent())!.trim();
      await page.keyboard.press('ArrowLeft');
      const previous = tooltip.locator('.tooltip-time').filter({ hasNotText: last });
      await previous.waitFor();
      const before = (await previous.textContent())!.trim();
      assert.match(before, /^\d{1,2} [A-Z][a-z]{2} \d{2}:\d{2}$/);

      const pressure = page.locator(`${DETAIL} .trend-bloodPressure`);
      if (await pressure.count()) {
        assert.deepEqual((await pressure.locator('.legend > span').allTextContents()).map((text) => text.trim()), ['Systolic pressure', 'Diastolic pressure']);
      }
    });
  });

  it("a long stay's charts draw each line across the plot, not only their grid (en)", async () => {
    const { bare } = await admittedStays();
    await standIn.forceAnswer('GET', `/hospitalization/admissions/${bare.id}/vitals/`, 200, manySets(3000));
    await closing(openWard(browser, 'doctor', `/hospitalization/stays/${bare.id}`, 'en'), async (client) => {
      const page = client.page;
      const charts = page.locator(`${DETAIL} app-vital-trends figure`);
      // Seven charts, blood pressure's with two lines.
      await page.waitForFunction((selector) => document.querySelectorAll(`${selector} app-line-chart path.line`).length === 8, DETAIL);
      const cover: Record<string, Record<string, number>> = {};
      for (const chart of await charts.all()) {
        cover[(await chart.locator('.title').textContent())!.trim()] = await lineCover(chart);
      }
      const thin = Object.entries(cover).flatMap(([title, lines]) => Object.entries(lines).filter(([, share]) => share < 0.9).map(([key, share]) => `${title} ${key}: ${share}`));
      assert.deepEqual(thin, [], `lines hardly shown, of ${JSON.stringify(cover)}`);
      assert.equal(Object.keys(cover).length, 7);
    });
  });

  it('charts from the second set on; a decimal comma is read and shown, an unreadable value or one of too many digits is refused by name; notes show markup as text (fr)', async () => {
    const { bare } = await admittedStays();
    await closing(openWard(browser, 'nurse', `/hospitalization/stays/${bare.id}`, 'fr'), async (client) => {
      const page = client.page;
      const vitals = page.locator(`${DETAIL} section.vitals`);
      await vitals.locator('app-empty-state', { hasText: 'Aucune constante enregistrée.' }).waitFor();

      await vitals.locator('button.record-vitals').click();
      const dialog = page.locator('app-vital-sign-dialog');
      await dialog.locator('app-submit-button button').click();
      const required = dialog.locator('.form-error', { hasText: 'Saisissez au moins une constante.' });
      await required.waitFor();
      await dialog.locator('input[name="pulse"]').fill('88');
      // Typed as a user types, key by key: the comma is what a number field used to drop.
      await required.waitFor({ state: 'detached' });
      const weight = dialog.locator('input[name="weight"]');
      await weight.pressSequentially('7,5,1');
      await dialog.locator('app-submit-button button').click();
      await dialog.locator('.vital-weight .unreadable', { hasText: 'Valeur illisible : saisissez un nombre.' }).waitFor();
      await weight.fill('');
      // Read as a number, it would go rounded, with an exponent.
      await weight.pressSequentially('123456789012345678901234567890');
      await dialog.locator('app-submit-button button').click();
      await dialog.locator('.vital-weight .unreadable', { hasText: 'Trop de chiffres (15 au plus)' }).waitFor();
      assert.equal(client.requests.filter((r) => r.method() === 'POST' && r.url().endsWith('/vitals/')).length, 0);
      await weight.fill('');
      await weight.pressSequentially('7,5');
      await dialog.locator('app-submit-button button').click();
      await noticeShown(page, 'Constantes enregistrées.');
      assert.deepEqual(bodySent(client, 'POST', '/vitals/'), { pulse: 88, weight: 7.5 });
      await vitals.locator('tbody tr').waitFor();
      // Shown as typed, the French way.
      assert.equal(await shownText(vitals.locator('tbody tr td.weight')), '7,5');
      assert.equal(await vitals.locator('app-vital-trends').count(), 0);

      await vitals.locator('button.record-vitals').click();
      await dialog.locator('input[name="temperature"]').fill('38.4');
      await dialog.locator('app-submit-button button').click();
      await vitals.locator('tbody tr').nth(1).waitFor();
      await vitals.locator('app-vital-trends .trend-temperature svg[role="img"]').waitFor();
      await vitals.locator('app-vital-trends .trend-pulse svg[role="img"]').waitFor();

      const notes = page.locator(`${DETAIL} section.notes`);
      assert.equal(await notes.locator('button.add-note').isDisabled(), true);
      await notes.locator('textarea').fill('   ');
      assert.equal(await notes.locator('button.add-note').isDisabled(), true);
      await notes.locator('textarea').fill('<b>Calme</b>\nA dormi <script>x</script>');
      await notes.locator('button.add-note').click();
      await noticeShown(page, 'Note de soins ajoutée.');
      const text = notes.locator('.note-text').first();
      await text.waitFor();
      assert.equal(await text.textContent(), '<b>Calme</b>\nA dormi <script>x</script>');
      assert.equal(await notes.locator('.note-text b').count(), 0);
      assert.equal(await notes.locator('textarea').inputValue(), '');
    });
  });

  it('a long table draws the rows near the screen, each in its place: scrolling reaches every set in order, never showing a gap (fr)', async () => {
    const { bare } = await admittedStays();
    const SETS = 240;
    const path = `/hospitalization/admissions/${bare.id}/vitals/`;
    for (let first = 0; first < SETS; first += 40) {
      await Promise.all(
        Array.from({ length: Math.min(40, SETS - first) }, (_, i) => api('nurse', 'POST', path, { pulse: 60 + ((first + i) % 90), weight: 50 + (first + i) / 10 })),
      );
    }
    const stored = await api<{ pulse: number | string; weight: number | string; recorded_by_display: string }[]>('doctor', 'GET', path);
    assert.equal(stored.length, SETS);
    await closing(openWard(browser, 'doctor', `/hospitalization/stays/${bare.id}`, 'fr'), async (client) => {
      const page = client.page;
      const table = page.locator(`${DETAIL} .vitals-table[aria-rowcount="${SETS + 1}"]`);
      await table.locator('tbody tr[aria-rowindex="2"]').waitFor();
      assert.ok((await table.locator('tbody tr[aria-rowindex]').count()) < SETS / 2, 'only the first rows are drawn');

      // Scrolls the page a screen at a time; at each stop the rows on screen are drawn, and their cells read.
      const seen = new Map<number, string[]>();
      for (let stop = 0; stop < 200; stop++) {
        const atEnd = await page.evaluate(() => {
          const scroller = document.querySelector('mat-sidenav-content')!;
          const before = scroller.scrollTop;
          scroller.scrollTop += innerHeight * 0.8;
          return scroller.scrollTop === before;
        });
        await page.waitForFunction(
          () => {
            const body = document.querySelector('app-stay-detail .vitals-table tbody')!.getBoundingClientRect();
            const top = Math.max(body.top, 0);
            const bottom = Math.min(body.bottom, innerHeight);
            if (bottom <= top) return true;
            const rows = Array.from(document.querySelectorAll('app-stay-detail .vitals-table tbody tr[aria-rowindex]'), (row) => row.getBoundingClientRect());
            return rows.length > 0 && rows[0].top <= top + 1 && rows.at(-1)!.bottom >= bottom - 1;
          },
          null,
          { polling: 'raf' },
        );
        for (const [index, cells] of await table.locator('tbody tr[aria-rowindex]').evaluateAll((rows) =>
          rows.map((row) => [Number(row.getAttribute('aria-rowindex')), Array.from(row.querySelectorAll('td'), (cell) => cell.textContent!.trim())] as const),
        )) {
          seen.set(index, cells);
        }
        if (atEnd) break;
      }
      assert.deepEqual([...seen.keys()].sort((a, b) => a - b), Array.from({ length: SETS }, (_, i) => i + 2));
      stored.forEach((set, i) => {
        const cells = seen.get(i + 2)!;
        // In French, with the digits stored.
        const weight = String(set.weight).replace('.', ',');
        assert.deepEqual([cells[4], cells[7], cells[9]], [String(set.pulse), weight, set.recorded_by_display], `row ${i + 1}`);
      });
    });
  });

  it('moving straight to another stay shows it alone, without the draft written for the first', async () => {
    const { charted, bare } = await admittedStays();
    await closing(openWard(browser, 'nurse', `/hospitalization/stays/${charted.id}`, 'en'), async (client) => {
      const page = client.page;
      await page.locator(`${DETAIL} h1`, { hasText: charted.number }).waitFor();
      await page.locator(`${DETAIL} section.notes textarea`).fill('For the first patient only');
      // As a notification's link does: the same page, another id.
      await page.evaluate((path) => {
        history.pushState(null, '', path);
        dispatchEvent(new PopStateEvent('popstate'));
      }, `/hospitalization/stays/${bare.id}`);
      await page.locator(`${DETAIL} h1`, { hasText: bare.number }).waitFor();
      assert.equal(await page.locator(`${DETAIL} section.notes textarea`).inputValue(), '');
      assert.equal((await page.locator(`${DETAIL} .patient dd`).textContent())?.trim(), bare.patient_display);
    });
  });
});
