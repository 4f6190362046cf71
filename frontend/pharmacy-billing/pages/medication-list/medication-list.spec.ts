import { BreakpointObserver } from '@angular/cdk/layout';
import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { TestBed } from '@angular/core/testing';
import { MatDialog } from '@angular/material/dialog';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { provideRouter } from '@angular/router';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { of } from 'rxjs';
import { afterEach, describe, expect, it } from 'vitest';

import { SuccessNotifier } from '../../../core/forms/success-notifier';
import { PagedList } from '../../../core/lists/paged-list';
import { fr } from '../../../i18n/fr';
import { MedicationForm } from '../../components/medication-form/medication-form';
import { MedicationScanner } from '../../components/medication-scanner/medication-scanner';
import { settle } from '../../../core/dialogs/dialog-surroundings.testing';
import { SplitPacksDialog } from '../../components/split-packs-dialog/split-packs-dialog';
import { StockBatchForm } from '../../components/stock-batch-form/stock-batch-form';
import { Medication, MedicationScan, MedicationScanResult } from '../../../records/medication';
import { MEDICATIONS_URL, medicationUrl } from '../../data/medication.service';
import { CEFTRIAXONE, PARACETAMOL } from '../../../records/medication.testing';
import { MedicationList } from './medication-list';

/** Low on stock: less than one box left. */
const IBUPROFEN: Medication = { ...PARACETAMOL, id: 5, name: 'Ibuprofène 400 mg', pack_unit: 'plaquette', units_per_pack: 10, current_stock: 7, min_threshold: 30, max_threshold: null, low_stock_alerted: true };
/** Counted per vial, overstocked. */
const OVERSTOCKED: Medication = { ...CEFTRIAXONE, current_stock: 600, max_threshold: 500, overstock_alerted: true };
const ARCHIVED: Medication = { ...OVERSTOCKED, id: 12, name: 'Chloroquine 100 mg', current_stock: 0, overstock_alerted: false, is_active: false };

const ALL = [PARACETAMOL, IBUPROFEN, OVERSTOCKED, ARCHIVED];

function pageOf(results: Medication[], count = results.length): PagedList<Medication> {
  return { count, next: null, previous: null, results };
}

const ACTIONS = ['receive', 'split', 'edit', 'archive', 'restore'];

interface Opened {
  component: unknown;
  data: unknown;
  width?: string;
  maxWidth?: string;
}

describe('MedicationList', () => {
  let http: HttpTestingController;

  afterEach(() => http.verify());

  /**
   * `closesWith`: what the next dialog opened closes with. `scans`: what
   * each scan of the page's scanner gives, in turn.
   */
  async function open(options: { handset?: boolean; scans?: (MedicationScanResult | undefined)[] } = {}) {
    const opened: Opened[] = [];
    const notices: string[] = [];
    const unknownReported: { scan: MedicationScan; onCreated: () => void }[] = [];
    const state = { closesWith: undefined as unknown };
    const scans = options.scans ?? [];
    TestBed.configureTestingModule({
      providers: [
        provideNoopAnimations(),
        provideRouter([]),
        provideHttpClient(),
        provideHttpClientTesting(),
        provideTransloco({ config: { availableLangs: ['fr'], defaultLang: 'fr' } }),
        { provide: BreakpointObserver, useValue: { observe: () => of({ matches: options.handset ?? false, breakpoints: {} }) } },
        {
          provide: MatDialog,
          useValue: {
            open: (component: unknown, config: { data: unknown; width?: string; maxWidth?: string }) => {
              opened.push({ component, data: config.data, width: config.width, maxWidth: config.maxWidth });
              return { afterClosed: () => of(state.closesWith) };
            },
          },
        },
        {
          provide: MedicationScanner,
          useValue: {
            scan: () => Promise.resolve(scans.shift()),
            reportUnknown: (scan: MedicationScan, onCreated: () => void) => unknownReported.push({ scan, onCreated }),
          },
        },
        { provide: SuccessNotifier, useValue: { show: (message: string) => notices.push(message) } },
      ],
    });
    const transloco = TestBed.inject(TranslocoService);
    transloco.setTranslation(fr, 'fr');
    transloco.setActiveLang('fr');
    http = TestBed.inject(HttpTestingController);
    const fixture = TestBed.createComponent(MedicationList);
    await settle(fixture);
    const element: HTMLElement = fixture.nativeElement;
    const text = (node: Element | null | undefined) => node?.textContent?.replace(/\s+/g, ' ').trim() || null;
    const rowOf = (name: string) => [...element.querySelectorAll('tr.mat-mdc-row')].find((row) => text(row.querySelector('.name')) === name)!;
    return {
      fixture,
      element,
      opened,
      notices,
      unknownReported,
      state,
      /** Answers the list request for `page`. */
      async answer(page: number, body: PagedList<Medication> = pageOf(ALL)) {
        const request = http.expectOne((r) => r.url === MEDICATIONS_URL);
        expect(request.request.params.keys()).toEqual(['page']);
        expect(request.request.params.get('page')).toBe(String(page));
        request.flush(body);
        await settle(fixture);
      },
      rowOf,
      cell: (name: string, column: string) => text(rowOf(name).querySelector(`.mat-column-${column}`)),
      /** The stock cell's lines. */
      stockLines: (name: string) => [...rowOf(name).querySelectorAll('.mat-column-stock > span')].map((line) => text(line)),
      actions: (row: Element) =>
        [...row.querySelectorAll<HTMLButtonElement>('.row-actions button')].map(
          (button) => `${ACTIONS.find((name) => button.classList.contains(name))}${button.disabled ? ' (disabled)' : ''}`,
        ),
      actionError: () => text(element.querySelector('.action-error')),
      async click(target: Element | null, selector: string) {
        target!.querySelector<HTMLElement>(selector)!.click();
        await settle(fixture);
      },
    };
  }

  describe('the table', () => {
    it('shows each medication with its unit, stock, thresholds and status, archived ones included', async () => {
      const list = await open();
      await list.answer(1);
      const headers = [...list.element.querySelectorAll('th')].map((th) => th.textContent?.trim());
      expect(headers).toEqual(['Nom', 'Unité', 'Stock actuel', 'Seuils (min / max)', 'Statut', 'Actions']);
      expect(
        ALL.map((medication) => [list.cell(medication.name, 'unit'), list.stockLines(medication.name), list.cell(medication.name, 'thresholds')]),
      ).toEqual([
        ['comprimé (boîte de 20)', ['2 × boîte + 5 × comprimé', 'soit 45 × comprimé'], '40 / 2000'],
        // Less than one pack: no total in units.
        ['comprimé (plaquette de 10)', ['7 × comprimé'], '30 / —'],
        ['flacon', ['600'], '10 / 500'],
        ['flacon', ['0'], '10 / 500'],
      ]);
    });

    it.each([
      { name: PARACETAMOL.name, chip: 'status-chip-success', icon: 'check_circle', label: 'Normal' },
      { name: IBUPROFEN.name, chip: 'status-chip-error', icon: 'warning', label: 'Stock bas' },
      { name: OVERSTOCKED.name, chip: 'status-chip-warning', icon: 'warning', label: 'Surstock' },
      { name: ARCHIVED.name, chip: 'status-chip-success', icon: 'check_circle', label: 'Normal' },
    ])('colours the status chip of $name as $chip', async ({ name, chip, icon, label }) => {
      const list = await open();
      await list.answer(1);
      const element = list.rowOf(name).querySelector('.stock-chip')!;
      expect(element.classList).toContain(chip);
      expect(element.querySelector('mat-icon')?.textContent).toBe(icon);
      expect(element.textContent?.replace(icon, '').trim()).toBe(label);
    });

    it('offers the split only to an active medication without packs, and only restore to an archived one', async () => {
      const list = await open();
      await list.answer(1);
      expect(ALL.map((medication) => list.actions(list.rowOf(medication.name)))).toEqual([
        ['receive', 'edit', 'archive'],
        ['receive', 'edit', 'archive'],
        ['receive', 'split', 'edit', 'archive'],
        ['receive (disabled)', 'edit (disabled)', 'restore'],
      ]);
    });

    it('turns the page itself, and shows the empty state when a page holds nothing', async () => {
      const list = await open();
      await list.answer(1, pageOf(ALL, 45));
      await list.click(list.element, '.mat-mdc-paginator-navigation-next');
      await list.answer(2, pageOf([], 45));
      expect(list.element.querySelector('app-empty-state')?.textContent).toContain('Aucun médicament dans le catalogue');
    });
  });

  it('on a handset, cards carry the shared tones; an archived card says so, dimmed', async () => {
    const list = await open({ handset: true });
    await list.answer(1);
    const cards = [...list.element.querySelectorAll('app-record-card article')];
    expect(
      cards.map((card) => ({
        title: card.querySelector('.title')?.textContent?.trim(),
        subtitle: card.querySelector('.subtitle')?.textContent?.trim(),
        chip: card.querySelector('.chip')?.textContent?.trim(),
        tone: [...card.classList].find((name) => name.startsWith('tone-')),
        muted: card.classList.contains('muted'),
        actions: list.actions(card),
      })),
    ).toEqual([
      { title: PARACETAMOL.name, subtitle: 'comprimé (boîte de 20)', chip: 'Normal', tone: 'tone-success', muted: false, actions: ['receive', 'edit', 'archive'] },
      { title: IBUPROFEN.name, subtitle: 'comprimé (plaquette de 10)', chip: 'Stock bas', tone: 'tone-warning', muted: false, actions: ['receive', 'edit', 'archive'] },
      { title: OVERSTOCKED.name, subtitle: 'flacon', chip: 'Surstock', tone: 'tone-info', muted: false, actions: ['receive', 'split', 'edit', 'archive'] },
      { title: ARCHIVED.name, subtitle: 'flacon', chip: 'Archivé', tone: 'tone-neutral', muted: true, actions: ['receive (disabled)', 'edit (disabled)', 'restore'] },
    ]);
    expect([...cards[0]!.querySelectorAll('dd')].map((dd) => dd.textContent?.trim())).toEqual(['2 × boîte + 5 × comprimé', '40 / 2000']);
  });

  describe('archive and restore', () => {
    it.each([
      { name: PARACETAMOL.name, button: 'button.archive', url: `${medicationUrl(4)}archive/`, notice: 'Médicament archivé avec succès.' },
      { name: ARCHIVED.name, button: 'button.restore', url: `${medicationUrl(12)}restore/`, notice: 'Médicament restauré avec succès.' },
    ])('$button asks nothing, is disabled while it runs, then says so and reloads', async ({ name, button, url, notice }) => {
      const list = await open();
      await list.answer(1);
      await list.click(list.rowOf(name), button);
      const request = http.expectOne(url);
      expect(request.request.body).toEqual({});
      expect(list.rowOf(name).querySelector<HTMLButtonElement>(button)!.disabled).toBe(true);
      request.flush({});
      await settle(list.fixture);
      expect(list.notices).toEqual([notice]);
      await list.answer(1);
    });

    it('a refusal shows in the action line, with the button free again; the next action clears it', async () => {
      const list = await open();
      await list.answer(1);
      await list.click(list.rowOf(PARACETAMOL.name), 'button.archive');
      http.expectOne(`${medicationUrl(4)}archive/`).flush(null, { status: 500, statusText: 'Server Error' });
      await settle(list.fixture);
      expect(list.actionError()).toMatch(/^Impossible de modifier ce médicament\. .*\(erreur 500\)\.$/);
      expect(list.rowOf(PARACETAMOL.name).querySelector<HTMLButtonElement>('button.archive')!.disabled).toBe(false);
      expect(list.notices).toEqual([]);

      await list.click(list.rowOf(PARACETAMOL.name), 'button.archive');
      expect(list.actionError()).toBeNull();
      http.expectOne(`${medicationUrl(4)}archive/`).flush({});
      await settle(list.fixture);
      await list.answer(1);
    });
  });

  describe('the dialogs', () => {
    it.each([
      { button: 'button.edit', row: PARACETAMOL.name, component: MedicationForm, data: { id: '4' }, closesWith: true, notice: null },
      { button: 'button.new', row: null, component: MedicationForm, data: null, closesWith: true, notice: null },
      { button: 'button.receive', row: PARACETAMOL.name, component: StockBatchForm, data: { medication: PARACETAMOL, scan: undefined }, closesWith: true, notice: 'Lot réceptionné avec succès, stock mis à jour.' },
      { button: 'button.split', row: OVERSTOCKED.name, component: SplitPacksDialog, data: OVERSTOCKED, closesWith: OVERSTOCKED, notice: 'Stock converti en unités.' },
      // What the split dialog closes with after an empty answer.
      { button: 'button.split', row: OVERSTOCKED.name, component: SplitPacksDialog, data: OVERSTOCKED, closesWith: true, notice: 'Stock converti en unités.' },
    ])('$button opens its dialog 640px wide; closed with $closesWith, the list says $notice and reloads', async ({ button, row, component, data, closesWith, notice }) => {
      const list = await open();
      await list.answer(1);
      list.state.closesWith = closesWith;
      await list.click(row === null ? list.element : list.rowOf(row), button);
      expect(list.opened).toEqual([{ component, data, width: '640px', maxWidth: '95vw' }]);
      expect(list.notices).toEqual(notice === null ? [] : [notice]);
      await list.answer(1);
    });

    it.each([
      { button: 'button.edit', row: PARACETAMOL.name, closesWith: false },
      { button: 'button.receive', row: PARACETAMOL.name, closesWith: false },
      { button: 'button.split', row: OVERSTOCKED.name, closesWith: undefined },
    ])('$button closed with $closesWith changes nothing', async ({ button, row, closesWith }) => {
      const list = await open();
      await list.answer(1);
      list.state.closesWith = closesWith;
      await list.click(list.rowOf(row), button);
      expect(list.notices).toEqual([]);
      http.expectNone(MEDICATIONS_URL);
    });
  });

  describe('scanning from the list', () => {
    const scanOf = (medication: Medication | null): MedicationScan => ({ gtin: '03400930000120', batch_number: 'B1', expiry_date: '2028-01-31', medication });

    it.each([
      { button: 'button.scan-receive', result: { scan: scanOf(PARACETAMOL) }, component: StockBatchForm, data: { medication: PARACETAMOL, scan: scanOf(PARACETAMOL) } },
      { button: 'button.scan-search', result: { scan: scanOf(PARACETAMOL) }, component: MedicationForm, data: { id: '4' } },
      { button: 'button.scan-receive', result: { scan: scanOf(ARCHIVED) }, component: MedicationForm, data: { id: '12' } },
    ])('$button on $result.scan.medication.name opens $component.name', async ({ button, result, component, data }) => {
      const list = await open({ scans: [result] });
      await list.answer(1);
      await list.click(list.element, button);
      expect(list.opened.map(({ component, data }) => ({ component, data }))).toEqual([{ component, data }]);
    });

    it('an unreadable code shows in the action line, and a code read later clears it; nothing read changes nothing', async () => {
      const list = await open({ scans: [{ error: 'Code non reconnu.' }, undefined] });
      await list.answer(1);
      await list.click(list.element, 'button.scan-search');
      expect(list.actionError()).toBe('Code non reconnu.');
      await list.click(list.element, 'button.scan-search');
      expect(list.actionError()).toBeNull();
      expect(list.opened).toEqual([]);
    });

    it('an unknown code is reported; a medication created from it reloads the list', async () => {
      const list = await open({ scans: [{ scan: scanOf(null) }] });
      await list.answer(1);
      await list.click(list.element, 'button.scan-receive');
      expect(list.unknownReported.map(({ scan }) => scan)).toEqual([scanOf(null)]);
      expect(list.opened).toEqual([]);
      list.unknownReported[0]!.onCreated();
      await settle(list.fixture);
      await list.answer(1);
    });
  });
});
