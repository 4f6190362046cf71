import { HttpClient, provideHttpClient } from '@angular/common/http';
import { HttpTestingController, TestRequest, provideHttpClientTesting } from '@angular/common/http/testing';
import { BreakpointObserver, BreakpointState } from '@angular/cdk/layout';
import { ChangeDetectionStrategy, Component, computed, inject, input, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { MatDialog } from '@angular/material/dialog';
import { MatPaginator } from '@angular/material/paginator';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { Router, provideRouter, withComponentInputBinding } from '@angular/router';
import { RouterTestingHarness } from '@angular/router/testing';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { BehaviorSubject, Subject, of } from 'rxjs';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { fr } from '../../i18n/fr';
import { ExportAction } from './list-action';
import { ListColumn, ListFrame, ListFrameSettings, ListRows, RowActions } from './list-frame';
import { listNavigation, listParams, pageFromQuery } from './list-navigation';
import { listPage, localListPage } from './list-page-state';
import { emptyPage } from './paged-list';
import { SelectFilter, SelectFilterSettings } from './select-filter';

const URL = 'http://127.0.0.1:8000/api/v1/patients/';
const EXPORT_URL = 'http://127.0.0.1:8000/api/v1/patients/export/';

interface Patient {
  id: number;
  name: string;
}

/** A list page built the way every list page of the client is: on the list frame, wired by `listPage`. */
@Component({
  imports: [ExportAction, ListColumn, ListFrame, RowActions],
  changeDetection: ChangeDetectionStrategy.OnPush,
  template: `
    <app-list-frame [list]="list" [settings]="frame">
      <app-export-action listActions [busy]="list.busy" (run)="exportCsv()" />
      <button listActions type="button" class="new" (click)="openForm()">Nouveau</button>
      <app-list-column name="name" header="Nom" cellClass="name" />
      <ng-template appRowActions let-patient let-busy="busy" let-inCard="inCard">
        <button type="button" class="archive" [class.in-card]="inCard" [disabled]="busy.isBusy(patient.id)" (click)="archive(patient)">
          Archiver
        </button>
      </ng-template>
    </app-list-frame>
  `,
})
class PatientListPage {
  readonly page = input(1, { transform: pageFromQuery });
  readonly search = input<string>();
  readonly gender = input<string>();
  readonly dateFrom = input<string>();

  readonly list = listPage<Patient>({
    url: URL,
    page: this.page,
    text: this.search,
    filters: () => ({ search: this.search(), gender: this.gender(), date_from: this.dateFrom() }),
  });
  readonly archiving = new Subject<void>();
  private readonly http = inject(HttpClient);

  readonly frame: ListFrameSettings<Patient> = {
    title: 'patients.title',
    search: { placeholder: 'patients.searchPlaceholder' },
    emptyIcon: 'group',
    emptyMessage: 'patients.empty',
    cardFor: (patient) => ({ title: patient.name, fields: [] }),
  };

  openForm(): void {
    this.list.openDialog(PatientDialog, {});
  }

  archive(patient: Patient): void {
    this.list.busy.run(patient.id, 'archive', () => this.archiving, { complete: () => this.list.reload() });
  }

  exportCsv(): void {
    this.list.exportCsv(() => this.http.get(EXPORT_URL, { responseType: 'blob' }), 'patients.csv');
  }
}

@Component({ template: '' })
class PatientDialog {}

interface Visit {
  id: number;
  name: string;
  late: boolean;
  status: string;
}

/**
 * A list with something of its own above the filters, a select filter, rows
 * found by id, a cell styled by its row, a status column and a reload that
 * keeps the rows.
 */
@Component({
  imports: [ListColumn, ListFrame, SelectFilter],
  changeDetection: ChangeDetectionStrategy.OnPush,
  template: `
    <app-list-frame [list]="list" [settings]="frame()">
      <p listLead class="lead">Sur place</p>
      <select listFilters class="kind"></select>
      <app-select-filter listFilters [list]="list" [settings]="genderFilter" />
      <app-list-column name="name" header="Nom" cellClass="name" [cellClassFor]="lateClass" />
      <app-list-column name="status" header="Statut" [chipLabels]="statusLabels" [chipTones]="statusTones" />
    </app-list-frame>
  `,
})
class VisitListPage {
  readonly page = input(1, { transform: pageFromQuery });
  readonly list = listPage<Visit>({ url: URL, page: this.page });
  readonly keep = signal(true);
  readonly frame = computed(
    (): ListFrameSettings<Visit> => ({
      title: 'visitors.title',
      emptyIcon: 'badge',
      emptyMessage: 'visitors.historyEmpty',
      cardFor: (visit) => ({ title: visit.name, fields: [] }),
      cardListClass: 'visit-cards',
      rowIds: true,
      keepRowsWhileLoading: this.keep(),
    }),
  );
  readonly lateClass = (visit: Visit): string => (visit.late ? 'late' : '');
  readonly genderFilter: SelectFilterSettings = {
    name: 'gender',
    label: 'common.fields.gender',
    values: ['female', 'male'],
    labels: { female: 'Femme', male: 'Homme' },
  };
  readonly statusLabels = { present: 'Sur place', left: 'Partie' };
  readonly statusTones = { present: 'success' } as const;
}

/** A list whose box takes a patient number, with a box to tick. */
@Component({
  template: `<input class="number" [value]="list.searchInput()" (input)="list.onSearchInput($any($event.target).value)" />`,
})
class AppointmentListPage {
  readonly patientNumber = input<string>();
  readonly checkedIn = input<string>();
  readonly list = listNavigation(this.patientNumber, 'patientNumber');
}

/** A list whose box takes a patient number, typed or read by the scan button at its end. */
@Component({
  imports: [ListColumn, ListFrame],
  changeDetection: ChangeDetectionStrategy.OnPush,
  template: `
    <app-list-frame [list]="list" [settings]="frame">
      <app-list-column name="name" header="Nom" cellClass="name" />
    </app-list-frame>
  `,
})
class ScanListPage {
  readonly page = input(1, { transform: pageFromQuery });
  readonly patientNumber = input<string>();
  readonly list = listPage<Patient>({
    url: URL,
    page: this.page,
    text: this.patientNumber,
    textName: 'patientNumber',
    filters: () => ({ patient_number: this.patientNumber() }),
  });
  scans = 0;
  readonly frame: ListFrameSettings<Patient> = {
    title: 'appointments.title',
    search: {
      name: 'patientNumber',
      fieldClass: 'patient-number',
      label: 'appointments.patientNumber',
      placeholder: 'appointments.ticketPlaceholder',
      scan: { label: 'appointments.scanTicket', run: () => (this.scans += 1) },
    },
    emptyIcon: 'event_busy',
    emptyMessage: 'appointments.empty',
    cardFor: (patient) => ({ title: patient.name, fields: [] }),
  };
}

/** A list on the frame whose wiring keeps its state in the page. */
const LOCAL_LIST_TEMPLATE = `
    <app-list-frame [list]="list" [settings]="frame">
      <app-list-column name="name" header="Nom" cellClass="name" />
    </app-list-frame>
`;

const LOCAL_LIST_FRAME: ListFrameSettings<Patient> = {
  title: 'departments.title',
  search: { placeholder: 'laboratory.testSearch' },
  emptyIcon: 'apartment',
  emptyMessage: 'departments.empty',
  cardFor: (row) => ({ title: row.name, fields: [] }),
};

/** A list that keeps its page number, filters and search in the page, on the same frame. */
@Component({
  imports: [ListColumn, ListFrame],
  changeDetection: ChangeDetectionStrategy.OnPush,
  template: LOCAL_LIST_TEMPLATE,
})
class DepartmentListPage {
  readonly list = localListPage<Patient>({ url: URL, filters: { status: '' } });
  readonly frame = LOCAL_LIST_FRAME;
}

/** A catalogue that keeps its state in the page and searches at each keystroke, trimmed. */
@Component({
  imports: [ListColumn, ListFrame],
  changeDetection: ChangeDetectionStrategy.OnPush,
  template: LOCAL_LIST_TEMPLATE,
})
class CatalogueListPage {
  readonly list = localListPage<Patient>({ url: URL, trimSearch: true, searchAtOnce: true });
  readonly frame = LOCAL_LIST_FRAME;
}

/** A list of items of its own making rather than table rows or cards. */
@Component({
  imports: [ListFrame, ListRows],
  changeDetection: ChangeDetectionStrategy.OnPush,
  template: `
    <app-list-frame [list]="list" [settings]="frame">
      <ng-template appListRows let-rows let-busy="busy">
        <ul class="items">
          @for (row of rows; track row.id) {
            <li [class.busy]="busy.isBusy(row.id)">{{ row.name }}</li>
          }
        </ul>
      </ng-template>
    </app-list-frame>
  `,
})
class NotificationListPage {
  readonly page = input(1, { transform: pageFromQuery });
  readonly search = input<string>();
  readonly list = listPage<Patient>({ url: URL, page: this.page, text: this.search, filters: () => ({ search: this.search() }) });
  readonly frame: ListFrameSettings<Patient> = { title: 'notifications.title', search: {}, emptyIcon: 'notifications_none', emptyMessage: 'notifications.empty' };
}

describe('the list-page pattern', () => {
  let harness: RouterTestingHarness;
  let http: HttpTestingController;
  let router: Router;
  /** The window: desktop until a test makes it a handset. */
  let handset: BehaviorSubject<BreakpointState>;

  beforeEach(async () => {
    handset = new BehaviorSubject<BreakpointState>({ matches: false, breakpoints: {} });
    TestBed.configureTestingModule({
      providers: [
        provideNoopAnimations(),
        { provide: BreakpointObserver, useValue: { observe: () => handset } },
        provideRouter(
          [
            { path: 'patients', component: PatientListPage },
            { path: 'appointments', component: AppointmentListPage },
            { path: 'departments', component: DepartmentListPage },
            { path: 'catalogue', component: CatalogueListPage },
            { path: 'notifications', component: NotificationListPage },
            { path: 'visits', component: VisitListPage },
            { path: 'scan', component: ScanListPage },
          ],
          withComponentInputBinding(),
        ),
        provideHttpClient(),
        provideHttpClientTesting(),
        provideTransloco({ config: { availableLangs: ['fr'], defaultLang: 'fr' } }),
      ],
    });
    const transloco = TestBed.inject(TranslocoService);
    transloco.setTranslation(fr, 'fr');
    // Texts this failure display needs beyond the dictionary as it stands.
    transloco.setTranslationKey('common.loadError', "La liste n'a pas pu être chargée.", { lang: 'fr' });
    transloco.setTranslationKey('common.actions.retry', 'Réessayer', { lang: 'fr' });
    transloco.setActiveLang('fr');
    http = TestBed.inject(HttpTestingController);
    router = TestBed.inject(Router);
    harness = await RouterTestingHarness.create();
  });

  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  async function open(url: string): Promise<PatientListPage> {
    const page = await harness.navigateByUrl(url, PatientListPage);
    await settle();
    return page;
  }

  async function settle(): Promise<void> {
    harness.fixture.detectChanges();
    await Promise.resolve();
    TestBed.tick();
    // What a navigation sets in motion finishes on zero-delay timers.
    if (vi.isFakeTimers()) {
      await vi.advanceTimersByTimeAsync(0);
    } else {
      await new Promise((resolve) => setTimeout(resolve));
    }
    TestBed.tick();
  }

  function pending(): TestRequest[] {
    return http.match((req) => req.url === URL);
  }

  function query(request: TestRequest): Record<string, string> {
    const params = request.request.params;
    return Object.fromEntries(params.keys().map((key) => [key, params.get(key)!]));
  }

  const element = (): HTMLElement => harness.routeNativeElement!;
  const address = (): string => router.url;

  describe('page number', () => {
    it.each([
      { url: '/patients', label: 'no page' },
      { url: '/patients?page=abc', label: 'a page made of letters' },
      { url: '/patients?page=0', label: 'page 0' },
    ])('$label shows page 1 and asks for page 1', async ({ url }) => {
      const page = await open(url);
      const [request] = pending();
      expect(query(request)).toEqual({ page: '1' });
      request.flush({ count: 45, next: null, previous: null, results: [{ id: 1, name: 'Awa Diop' }] });
      await settle();
      expect(page.page()).toBe(1);
      expect(harness.fixture.debugElement.query((de) => de.componentInstance instanceof MatPaginator).componentInstance.pageIndex).toBe(0);
    });

    it('turning the page writes it into the address, keeping the filters', async () => {
      const page = await open('/patients?gender=female&search=di');
      page.list.onPageChange({ pageIndex: 2 });
      await settle();
      expect(address()).toBe('/patients?gender=female&search=di&page=3');
      expect(query(pending().at(-1)!)).toEqual({ page: '3', search: 'di', gender: 'female' });
    });
  });

  describe('filters', () => {
    it('a filter chosen on page 3 returns to page 1 and keeps the search', async () => {
      const page = await open('/patients?page=3&search=diop');
      page.list.setFilter('gender', 'male');
      await settle();
      expect(address()).toBe('/patients?search=diop&gender=male');
      expect(query(pending().at(-1)!)).toEqual({ page: '1', search: 'diop', gender: 'male' });
    });

    it.each([
      { label: 'an empty choice', value: '' },
      { label: 'no choice', value: null },
      { label: 'an unticked box', value: false },
    ])('$label removes its parameter', async ({ value }) => {
      const page = await open('/patients?gender=male&page=2');
      page.list.setFilter('gender', value);
      await settle();
      expect(address()).toBe('/patients');
    });

    it('a ticked box writes true, unticking it removes the parameter, and neither sends false', async () => {
      const page = await open('/patients?search=di');
      page.list.setFilter('checkedIn', true);
      await settle();
      expect(address()).toBe('/patients?search=di&checkedIn=true');

      page.list.setFilter('checkedIn', false);
      await settle();
      expect(address()).toBe('/patients?search=di');
      expect(listParams(1, { checked_in: false, unassigned: true })).toEqual({ page: 1, unassigned: true });
    });

    it('gives the filter bar each filter as the address holds it, following the address', async () => {
      const page = await open('/patients?gender=female&dateFrom=2025-01-15');
      expect([page.list.filter('gender'), page.list.filter('dateFrom'), page.list.filter('status')]).toEqual([
        'female',
        '2025-01-15',
        undefined,
      ]);

      page.list.setFilter('gender', '');
      await settle();
      expect(page.list.filter('gender')).toBeUndefined();

      await router.navigateByUrl('/patients?gender=male');
      await settle();
      expect([page.list.filter('gender'), page.list.filter('dateFrom')]).toEqual(['male', undefined]);
    });

    it('writes a date as its local day and sends it under the server key', async () => {
      const page = await open('/patients');
      page.list.setFilter('dateFrom', new Date(2025, 0, 15, 23, 30));
      await settle();
      expect(address()).toBe('/patients?dateFrom=2025-01-15');
      expect(query(pending().at(-1)!)).toEqual({ page: '1', date_from: '2025-01-15' });
    });
  });

  describe('search', () => {
    it('writes what was typed once, 300 ms after the last keystroke, back on page 1', async () => {
      const page = await open('/patients?page=2&gender=female');
      pending().forEach((request) => request.flush(emptyPage()));
      vi.useFakeTimers();
      const box = element().querySelector<HTMLInputElement>('.search-field input')!;
      for (const text of ['d', 'di', 'dio']) {
        box.value = text;
        box.dispatchEvent(new Event('input'));
        vi.advanceTimersByTime(100);
      }
      vi.advanceTimersByTime(199);
      await settle();
      expect(address()).toBe('/patients?page=2&gender=female');
      expect(page.list.searchInput()).toBe('dio');

      vi.advanceTimersByTime(1);
      await settle();
      expect(address()).toBe('/patients?gender=female&search=dio');
      const requests = pending();
      expect(requests.map(query)).toEqual([{ page: '1', search: 'dio', gender: 'female' }]);
    });

    it('sends the text untrimmed, and clearing the box removes the search', async () => {
      const page = await open('/patients');
      vi.useFakeTimers();
      page.list.onSearchInput('awa ');
      vi.advanceTimersByTime(300);
      await settle();
      expect(address()).toBe('/patients?search=awa%20');

      page.list.onSearchInput('');
      vi.advanceTimersByTime(300);
      await settle();
      expect(address()).toBe('/patients');
    });

    it('takes the address search into the box when a link or back changes it', async () => {
      const page = await open('/patients?search=awa');
      expect(page.list.searchInput()).toBe('awa');
      await harness.navigateByUrl('/patients?search=moussa');
      await settle();
      expect(page.list.searchInput()).toBe('moussa');
      await harness.navigateByUrl('/patients');
      await settle();
      expect(page.list.searchInput()).toBe('');
    });

    it('keeps what is being typed when an older part of it reaches the address', async () => {
      const page = await open('/patients');
      vi.useFakeTimers();
      page.list.onSearchInput('ab');
      vi.advanceTimersByTime(300);
      page.list.onSearchInput('abc');
      await settle();
      expect(address()).toBe('/patients?search=ab');
      expect(page.list.searchInput()).toBe('abc');
    });

    it('writes the typed text under the parameter name of the page, and takes it back from there', async () => {
      const page = await harness.navigateByUrl('/appointments?patientNumber=PAT-1&checkedIn=true&page=2', AppointmentListPage);
      await settle();
      expect(page.list.searchInput()).toBe('PAT-1');

      vi.useFakeTimers();
      page.list.onSearchInput('PAT-2026-00012');
      vi.advanceTimersByTime(300);
      await settle();
      expect(address()).toBe('/appointments?patientNumber=PAT-2026-00012&checkedIn=true');

      page.list.onSearchInput('');
      vi.advanceTimersByTime(300);
      await settle();
      expect(address()).toBe('/appointments?checkedIn=true');
    });

    it('forgets a pending search when the page goes away', async () => {
      const page = await open('/patients');
      vi.useFakeTimers();
      page.list.onSearchInput('awa');
      harness.fixture.destroy();
      vi.advanceTimersByTime(300);
      await settle();
      expect(address()).toBe('/patients');
    });
  });

  describe('body', () => {
    it('shows the spinner while loading, then the rows with the paginator', async () => {
      await open('/patients');
      expect(element().querySelector('mat-spinner')).not.toBeNull();
      pending()[0].flush({ count: 1, next: null, previous: null, results: [{ id: 1, name: 'Awa Diop' }] });
      await settle();
      expect(element().querySelector('mat-spinner')).toBeNull();
      expect(element().querySelector('td.name')?.textContent?.trim()).toBe('Awa Diop');
      expect(element().querySelector('mat-paginator')).not.toBeNull();
    });

    it('shows the empty state for an empty list', async () => {
      await open('/patients');
      pending()[0].flush(emptyPage());
      await settle();
      const box = element().querySelector('app-empty-state')!;
      expect(box.querySelector('p')?.textContent).toBe('Aucun patient trouvé');
      expect(box.getAttribute('role')).toBeNull();
      expect(box.querySelector('button')).toBeNull();
    });

    it.each([
      {
        label: 'an unreachable server',
        page: '2',
        answer: { body: null, status: 0, statusText: 'Unknown Error' },
        text: "La liste n'a pas pu être chargée. Serveur injoignable : vérifiez votre connexion internet puis réessayez.",
      },
      {
        label: 'a server message',
        page: '2',
        answer: { body: { code: 'x', message: 'Base de données indisponible.', field: null }, status: 503, statusText: 'Unavailable' },
        text: 'Base de données indisponible.',
      },
      {
        // Page 1 always exists: the list itself is missing from the server.
        label: 'a list the server lacks',
        page: '1',
        answer: { body: { detail: 'Introuvable.' }, status: 404, statusText: 'Not Found' },
        text: "La liste n'a pas pu être chargée. Ce service n'est pas disponible sur le serveur : contactez l'administrateur (erreur 404).",
      },
    ])('after $label keeps the list empty but says why, and retries', async ({ page, answer, text }) => {
      await open(`/patients?page=${page}`);
      pending()[0].flush(answer.body, { status: answer.status, statusText: answer.statusText });
      await settle();

      const box = element().querySelector('app-empty-state')!;
      expect(box.querySelector('p')?.textContent).toBe(text);
      expect(box.getAttribute('role')).toBe('alert');
      expect(element().querySelector('mat-paginator')).toBeNull();
      expect(element().textContent).not.toContain('Aucun patient');

      const retry = box.querySelector('button')!;
      expect(retry.textContent).toContain('Réessayer');
      retry.click();
      await settle();
      const [again] = pending();
      expect(query(again)).toEqual({ page });
      again.flush({ count: 1, next: null, previous: null, results: [{ id: 1, name: 'Awa Diop' }] });
      await settle();
      expect(element().querySelector('td.name')?.textContent?.trim()).toBe('Awa Diop');
    });
  });

  describe('a page past the last one', () => {
    const rows = (name: string) => ({ count: 41, next: null, previous: null, results: [{ id: 1, name }] });
    /** The server's answer to a page past the last. */
    const refuse = (request: TestRequest) =>
      request.flush({ code: 'invalid_page', detail: 'Page invalide.' }, { status: 404, statusText: 'Not Found' });

    it('from a kept address shows the empty state with the way back to page 1, never a failure to retry', async () => {
      await open('/patients?page=9&gender=female');
      refuse(pending()[0]!);
      await settle();

      const box = element().querySelector('app-empty-state')!;
      expect(box.querySelector('p')?.textContent).toBe('Aucun patient trouvé');
      expect(box.getAttribute('role')).toBeNull();
      expect(box.querySelector('button.retry')).toBeNull();
      expect(element().querySelector('mat-paginator')).toBeNull();
      // Never shown, so nothing to step back from.
      expect(pending()).toEqual([]);
      expect(address()).toBe('/patients?page=9&gender=female');

      const back = box.querySelector<HTMLButtonElement>('button.first-page')!;
      expect(back.textContent).toContain('Revenir à la page 1');
      back.click();
      await settle();
      expect(address()).toBe('/patients?gender=female');
      const [first] = pending();
      expect(query(first!)).toEqual({ page: '1', gender: 'female' });
      first!.flush(rows('Awa Diop'));
      await settle();
      expect(element().querySelector('td.name')?.textContent?.trim()).toBe('Awa Diop');
    });

    it('when an action empties the page shown, steps back a page at a time until one answers, keeping the filters', async () => {
      const page = await open('/patients?page=3&gender=female');
      pending()[0]!.flush(rows('Awa Diop'));
      await settle();
      element().querySelector<HTMLButtonElement>('button.archive')!.click();
      page.archiving.complete();
      await settle();

      const [again] = pending();
      expect(query(again!)).toEqual({ page: '3', gender: 'female' });
      refuse(again!);
      await settle();
      expect(address()).toBe('/patients?page=2&gender=female');
      // No empty state between the refusal and the page before: the spinner stays.
      expect(element().querySelector('mat-spinner')).not.toBeNull();
      expect(element().querySelector('app-list-empty-state')).toBeNull();

      // Someone else emptied that one meanwhile.
      const [second] = pending();
      expect(query(second!)).toEqual({ page: '2', gender: 'female' });
      refuse(second!);
      await settle();
      const [first] = pending();
      expect(query(first!)).toEqual({ page: '1', gender: 'female' });
      first!.flush(rows('Moussa Ba'));
      await settle();
      expect(address()).toBe('/patients?gender=female');
      expect(element().querySelector('td.name')?.textContent?.trim()).toBe('Moussa Ba');
      expect(pending()).toEqual([]);
    });

    it('in a list that keeps its page in the page, steps back there, leaving the address alone', async () => {
      const page = await harness.navigateByUrl('/departments', DepartmentListPage);
      await settle();
      pending()[0]!.flush(rows('Cardiologie'));
      page.list.onPageChange({ pageIndex: 2 });
      await settle();
      pending()[0]!.flush(rows('Radiologie'));
      await settle();

      page.list.reload();
      await settle();
      refuse(pending()[0]!);
      await settle();
      const [before] = pending();
      expect(query(before!)).toEqual({ page: '2' });
      expect(address()).toBe('/departments');
    });
  });

  describe('the frame', () => {
    const awa = { count: 21, next: null, previous: null, results: [{ id: 1, name: 'Awa Diop' }] };

    it.each([
      {
        url: '/patients?search=awa',
        shown: { title: 'Patients', label: 'Rechercher', placeholder: 'Nom, téléphone, n° patient...', name: 'search', searchIcon: true, scan: null },
        fieldClasses: ['search-field'],
        empty: { icon: 'group', text: 'Aucun patient trouvé' },
      },
      {
        url: '/scan?patientNumber=P-0042',
        shown: { title: 'Rendez-vous', label: 'N° patient', placeholder: 'Numéro sur le ticket...', name: 'patientNumber', searchIcon: false, scan: 'Scanner le ticket' },
        fieldClasses: ['patient-number', 'search-field'],
        empty: { icon: 'event_busy', text: 'Aucun rendez-vous' },
      },
    ])('shows what $url\'s settings give: title, search box and empty state', async ({ url, shown, fieldClasses, empty }) => {
      await harness.navigateByUrl(url);
      await settle();
      pending()[0].flush(emptyPage());
      await settle();

      const field = element().querySelector('.filters mat-form-field')!;
      const input = field.querySelector('input')!;
      const scan = field.querySelector('button.scan');
      expect({
        title: element().querySelector('h1')!.textContent!.trim(),
        label: field.querySelector('mat-label')!.textContent!.trim(),
        placeholder: input.placeholder,
        name: input.name,
        searchIcon: field.querySelector('mat-icon[matprefix]') !== null,
        scan: scan?.getAttribute('aria-label') ?? null,
      }).toEqual(shown);
      expect([...field.classList].filter((name) => !/^(mat|mdc|ng)-/.test(name)).sort()).toEqual(fieldClasses);
      // The box shows what the address holds, under the page's own parameter.
      expect(input.value).toBe(url.split('=')[1]);
      const box = element().querySelector('app-empty-state')!;
      expect({ icon: box.querySelector('mat-icon')?.textContent?.trim(), text: box.querySelector('p')?.textContent }).toEqual(empty);
    });

    it('runs the page\'s scan from the button at the end of its box', async () => {
      const page = await harness.navigateByUrl('/scan', ScanListPage);
      await settle();
      element().querySelector<HTMLButtonElement>('.patient-number button.scan')!.click();
      expect(page.scans).toBe(1);
    });

    it('switches the same rows between table and cards as the window crosses the handset size, with the same actions', async () => {
      await open('/patients');
      pending()[0].flush(awa);
      await settle();
      expect(element().querySelector('td.name')?.textContent?.trim()).toBe('Awa Diop');
      expect(element().querySelector('td button.archive:not(.in-card)')).not.toBeNull();

      handset.next({ matches: true, breakpoints: {} });
      await settle();
      expect(element().querySelector('table')).toBeNull();
      const card = element().querySelector('app-record-card')!;
      expect(card.textContent).toContain('Awa Diop');
      expect(card.querySelector('button.archive.in-card')).not.toBeNull();
      expect(element().querySelector('mat-paginator')).not.toBeNull();
      expect(pending()).toEqual([]);
    });

    it('disables the row while its action runs, then reloads the same page and filters', async () => {
      await open('/patients?page=2&gender=female');
      pending()[0].flush(awa);
      await settle();
      const archive = (): HTMLButtonElement => element().querySelector<HTMLButtonElement>('button.archive')!;

      archive().click();
      archive().click();
      await settle();
      expect(archive().disabled).toBe(true);
      expect(pending()).toEqual([]);

      const page = harness.routeDebugElement!.componentInstance as PatientListPage;
      page.archiving.complete();
      await settle();
      const [again] = pending();
      expect(query(again)).toEqual({ page: '2', gender: 'female' });
      expect(address()).toBe('/patients?page=2&gender=female');
      again.flush(awa);
      await settle();
      expect(archive().disabled).toBe(false);
    });

    it('a double press on the export sends one request, the button busy until the file is saved, then free again', async () => {
      const saved: string[] = [];
      vi.stubGlobal('URL', Object.assign(class extends globalThis.URL {}, { createObjectURL: () => 'blob:local/1', revokeObjectURL: () => undefined }));
      vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
        saved.push(this.download);
      });
      await open('/patients');
      pending()[0]!.flush(awa);
      await settle();
      const button = (): HTMLButtonElement => element().querySelector<HTMLButtonElement>('button.export')!;

      button().click();
      button().click();
      await settle();
      const [exported] = http.match(EXPORT_URL);
      expect(http.match(EXPORT_URL)).toEqual([]);
      expect([button().disabled, button().getAttribute('aria-busy')]).toEqual([true, 'true']);

      exported!.flush(new Blob(['nom\n']));
      await settle();
      expect(saved).toEqual(['patients.csv']);
      expect(button().disabled).toBe(false);
      button().click();
      expect(http.match(EXPORT_URL)).toHaveLength(1);
    });

    it.each([
      { closedWith: true, reloads: true },
      { closedWith: false, reloads: false },
      { closedWith: undefined, reloads: false },
    ])('a dialog closed with $closedWith reloads the list: $reloads', async ({ closedWith, reloads }) => {
      const dialog = TestBed.inject(MatDialog);
      vi.spyOn(dialog, 'open').mockReturnValue({ afterClosed: () => of(closedWith) } as ReturnType<MatDialog['open']>);
      await open('/patients?search=awa');
      pending()[0].flush(awa);
      await settle();

      element().querySelector<HTMLButtonElement>('button.new')!.click();
      await settle();
      expect(dialog.open).toHaveBeenCalledOnce();
      expect(pending().map(query)).toEqual(reloads ? [{ page: '1', search: 'awa' }] : []);
    });
  });

  describe('a list that keeps its state in the page', () => {
    const paginator = (): MatPaginator =>
      harness.fixture.debugElement.query((de) => de.componentInstance instanceof MatPaginator).componentInstance;

    it('turns the page and filters without touching the address, a filter going back to page 1', async () => {
      const page = await harness.navigateByUrl('/departments', DepartmentListPage);
      await settle();
      const first = pending();
      expect(first.map(query)).toEqual([{ page: '1' }]);
      first[0].flush(emptyPage());

      const steps: { act: () => void; sent: Record<string, string>; pageIndex: number }[] = [
        { act: () => page.list.onPageChange({ pageIndex: 2 }), sent: { page: '3' }, pageIndex: 2 },
        { act: () => page.list.setFilter('status', 'active'), sent: { page: '1', status: 'active' }, pageIndex: 0 },
        { act: () => page.list.onPageChange({ pageIndex: 1 }), sent: { page: '2', status: 'active' }, pageIndex: 1 },
        { act: () => page.list.setFilter('status', ''), sent: { page: '1' }, pageIndex: 0 },
      ];
      const answer = { count: 45, next: null, previous: null, results: [{ id: 1, name: 'Cardiologie' }] };
      for (const step of steps) {
        await settle();
        step.act();
        await settle();
        const requests = pending();
        expect(requests.map(query)).toEqual([step.sent]);
        requests[0].flush(answer);
        await settle();
        expect(paginator().pageIndex).toBe(step.pageIndex);
        expect(address()).toBe('/departments');
      }
      expect(page.list.filters()).toEqual({ status: '' });
    });

    it('gives the filter bar each filter as the page keeps it', async () => {
      const page = await harness.navigateByUrl('/departments', DepartmentListPage);
      await settle();
      pending().forEach((request) => request.flush(emptyPage()));
      const day = new Date(2025, 0, 15);
      page.list.setFilter('status', 'archived');
      page.list.setFilter('dateFrom', day);
      expect([page.list.filter('status'), page.list.filter('dateFrom'), page.list.filter('kind')]).toEqual(['archived', day, undefined]);
      expect(address()).toBe('/departments');
    });

    it('searches 300 ms after the last keystroke, back on page 1, keeping the filters', async () => {
      const page = await harness.navigateByUrl('/departments', DepartmentListPage);
      await settle();
      pending().forEach((request) => request.flush(emptyPage()));
      page.list.setFilter('status', 'archived');
      page.list.onPageChange({ pageIndex: 3 });
      await settle();
      pending().forEach((request) => request.flush(emptyPage()));

      vi.useFakeTimers();
      page.list.onSearchInput('car');
      vi.advanceTimersByTime(299);
      await settle();
      expect(pending()).toEqual([]);
      vi.advanceTimersByTime(1);
      await settle();
      expect(pending().map(query)).toEqual([{ page: '1', status: 'archived', search: 'car' }]);
      expect(page.list.searchInput()).toBe('car');
      expect(address()).toBe('/departments');
    });
  });

  describe('a list that searches at each keystroke, trimmed', () => {
    const box = (): HTMLInputElement => element().querySelector<HTMLInputElement>('input[name="search"]')!;

    async function type(text: string): Promise<void> {
      box().value = text;
      box().dispatchEvent(new Event('input'));
      await settle();
    }

    it('sends each keystroke at once without surrounding spaces, back on page 1, the box keeping what was typed', async () => {
      const page = await harness.navigateByUrl('/catalogue', CatalogueListPage);
      await settle();
      pending().forEach((request) => request.flush(emptyPage()));

      const cases: { typed: string; sent: Record<string, string> }[] = [
        { typed: 'h', sent: { page: '1', search: 'h' } },
        { typed: 'hb ', sent: { page: '1', search: 'hb' } },
        { typed: '  hba1c  ', sent: { page: '1', search: 'hba1c' } },
        { typed: '   ', sent: { page: '1' } },
        { typed: '', sent: { page: '1' } },
      ];
      vi.useFakeTimers();
      for (const { typed, sent } of cases) {
        page.list.onPageChange({ pageIndex: 2 });
        await settle();
        pending().forEach((request) => request.flush(emptyPage()));
        await type(typed);
        expect(pending().map(query), typed).toEqual([sent]);
        pending().forEach((request) => request.flush(emptyPage()));
        expect(page.list.searchInput()).toBe(typed);
        expect(address()).toBe('/catalogue');
      }
    });

    it('still waits for a pause when only trimming is asked, and the trimmed text is what goes out', async () => {
      const delayed = TestBed.runInInjectionContext(() => localListPage<Patient>({ url: URL, trimSearch: true }));
      await settle();
      pending().forEach((request) => request.flush(emptyPage()));

      vi.useFakeTimers();
      delayed.onSearchInput(' car ');
      vi.advanceTimersByTime(299);
      await settle();
      expect(pending()).toEqual([]);
      vi.advanceTimersByTime(1);
      await settle();
      expect(pending().map(query)).toEqual([{ page: '1', search: 'car' }]);
      expect(delayed.searchInput()).toBe(' car ');
    });
  });

  describe('a list of its own items', () => {
    it.each([{ window: 'desktop', handset: false }, { window: 'handset', handset: true }])(
      'shows them on a $window window in place of the table and the cards, then the paginator',
      async ({ handset: isHandset }) => {
        handset.next({ matches: isHandset, breakpoints: {} });
        const page = await harness.navigateByUrl('/notifications?search=lab', NotificationListPage);
        await settle();
        pending()[0].flush({ count: 21, next: null, previous: null, results: [{ id: 7, name: 'Résultat prêt' }] });
        await settle();

        expect(element().querySelector('table')).toBeNull();
        expect(element().querySelector('app-record-card')).toBeNull();
        expect(element().querySelector('ul.items li')?.textContent?.trim()).toBe('Résultat prêt');
        expect(element().querySelector('ul.items + mat-paginator')).not.toBeNull();

        page.list.busy.run(7, 'archive', () => new Subject<void>());
        await settle();
        expect(element().querySelector('ul.items li.busy')).not.toBeNull();
      },
    );

    it('keeps a search box without placeholder, bound to the address', async () => {
      await harness.navigateByUrl('/notifications?search=lab', NotificationListPage);
      await settle();
      const box = element().querySelector<HTMLInputElement>('.search-field input')!;
      expect(box.value).toBe('lab');
      expect(box.placeholder).toBe('');
    });
  });

  describe('what a page may add to the frame', () => {
    const visits = {
      count: 2,
      next: null,
      previous: null,
      results: [
        { id: 4, name: 'Awa Diop', late: true, status: 'present' },
        { id: 9, name: 'Moussa Ba', late: false, status: 'gone' },
      ],
    };

    async function openVisits(): Promise<VisitListPage> {
      const page = await harness.navigateByUrl('/visits', VisitListPage);
      await settle();
      pending()[0].flush(visits);
      await settle();
      return page;
    }

    it('shows its lead content between the header and the filter bar', async () => {
      await openVisits();
      const frame = element().querySelector('app-list-frame')!;
      const order = [...frame.children].map((child) => child.className.split(' ')[0] || child.tagName.toLowerCase());
      expect(order.slice(0, 3)).toEqual(['page-header', 'lead', 'filters']);
      expect(frame.querySelector('.filters select.kind')).not.toBeNull();
    });

    it.each([
      { id: 4, classes: ['late', 'name'], text: 'Awa Diop' },
      { id: 9, classes: ['name'], text: 'Moussa Ba' },
    ])('row $id carries its id, and its cell the classes $classes and the text alone', async ({ id, classes, text }) => {
      await openVisits();
      const cell = element().querySelector(`tr[data-id="${id}"] td.mat-column-name`)!;
      expect([...cell.classList].filter((name) => !/^(mat|mdc|cdk)-/.test(name)).sort()).toEqual(classes);
      expect(cell.textContent).toBe(text);
    });

    it.each([
      { id: 4, chip: 'Sur place', tone: 'status-chip-success' },
      { id: 9, chip: null, tone: null },
    ])('row $id shows its status as the chip $chip, coloured from the page\'s tones', async ({ id, chip, tone }) => {
      await openVisits();
      const shown = element().querySelector(`tr[data-id="${id}"] td.mat-column-status app-status-chip span`);
      expect(shown?.textContent ?? null).toBe(chip);
      expect(shown?.className ?? null).toBe(tone);
    });

    it('shows a select filter as the address holds it, and a choice goes back to page 1 keeping the others', async () => {
      await harness.navigateByUrl('/visits?page=3&gender=male&kind=staff', VisitListPage);
      await settle();
      pending()[0].flush(visits);
      await settle();
      const field = element().querySelector('.filters .gender-filter')!;
      expect(field.querySelector('.mat-mdc-select-value')!.textContent!.trim()).toBe('Homme');

      /** Opens the select and picks the option that reads `text`, giving back every option's text. */
      async function choose(text: string): Promise<string[]> {
        field.querySelector<HTMLElement>('.mat-mdc-select-trigger')!.click();
        await settle();
        const options = [...document.querySelectorAll<HTMLElement>('mat-option')];
        options.find((option) => option.textContent!.trim() === text)!.click();
        await settle();
        return options.map((option) => option.textContent!.trim());
      }

      expect(await choose('Femme')).toEqual(['Tous', 'Femme', 'Homme']);
      expect(address()).toBe('/visits?gender=female&kind=staff');
      await choose('Tous');
      expect(address()).toBe('/visits?kind=staff');
    });

    it('gives the handset card list its class', async () => {
      await openVisits();
      handset.next({ matches: true, breakpoints: {} });
      await settle();
      expect(element().querySelectorAll('.record-card-list.visit-cards app-record-card')).toHaveLength(2);
    });

    it.each([
      { keep: true, spinner: false, rows: 2 },
      { keep: false, spinner: true, rows: 0 },
    ])('a reload keeping the rows: $keep shows the spinner: $spinner', async ({ keep, spinner, rows }) => {
      const page = await openVisits();
      page.keep.set(keep);
      page.list.reload();
      await settle();
      expect(element().querySelector('mat-spinner') !== null).toBe(spinner);
      expect(element().querySelectorAll('tr[data-id]')).toHaveLength(rows);
      pending()[0].flush(visits);
      await settle();
      expect(element().querySelectorAll('tr[data-id]')).toHaveLength(2);
    });

    it('shows the spinner on the first load even when rows may be kept', async () => {
      await harness.navigateByUrl('/visits', VisitListPage);
      await settle();
      expect(element().querySelector('mat-spinner')).not.toBeNull();
    });
  });
});
