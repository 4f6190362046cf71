import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, TestRequest, provideHttpClientTesting } from '@angular/common/http/testing';
import { ComponentFixture, TestBed } from '@angular/core/testing';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { afterEach, describe, expect, it } from 'vitest';

import { fr } from '../../../i18n/fr';
import { VisitLog } from '../../data/visit';
import { VISITORS_URL, VISIT_TARGETS_URL, visitUrl } from '../../data/visitor.service';
import { VisitForm } from './visit-form';

const TARGETS = {
  admissions: [{ id: 12, label: 'Chambre 104 — lit B' }],
  staff: [{ id: 5, label: 'Aminata Fall' }],
};

const STORED: VisitLog = {
  id: 9,
  visitor_name: 'Fatou Sarr',
  visitor_phone: '77 000 00 00',
  visitor_type: 'patient_visit',
  purpose: 'Visite familiale',
  visited_admission: 12,
  visited_staff: null,
  visited_free_text: '',
  visited_display: 'Chambre 104 — lit B',
  checked_in_at: '2026-03-05T09:00:00Z',
  checked_out_at: null,
  is_present: true,
  auto_closed: false,
};

describe('VisitForm', () => {
  let http: HttpTestingController;
  let fixture: ComponentFixture<VisitForm>;
  let saved: VisitLog[];

  afterEach(() => {
    document.body.replaceChildren();
    http.verify();
  });

  async function settle(): Promise<void> {
    TestBed.tick();
    await new Promise((resolve) => setTimeout(resolve));
    TestBed.tick();
    fixture.detectChanges();
  }

  async function open(visit: VisitLog | null = null): Promise<HTMLElement> {
    TestBed.configureTestingModule({
      providers: [
        provideNoopAnimations(),
        provideHttpClient(),
        provideHttpClientTesting(),
        provideTransloco({ config: { availableLangs: ['fr'], defaultLang: 'fr' } }),
      ],
    });
    const transloco = TestBed.inject(TranslocoService);
    transloco.setTranslation(fr, 'fr');
    transloco.setActiveLang('fr');
    http = TestBed.inject(HttpTestingController);
    fixture = TestBed.createComponent(VisitForm);
    fixture.componentRef.setInput('visit', visit);
    saved = [];
    fixture.componentInstance.saved.subscribe((answer) => saved.push(answer));
    await settle();
    answerTargets();
    await settle();
    return fixture.nativeElement;
  }

  /** Answers the target searches still awaited; returns the texts they searched. */
  function answerTargets(): string[] {
    const searches: TestRequest[] = http.match((req) => req.url === VISIT_TARGETS_URL).filter((request) => !request.cancelled);
    searches.forEach((request) => request.flush(TARGETS));
    return searches.map((request) => request.request.params.get('search')!);
  }

  async function type(element: HTMLElement, name: string, text: string): Promise<void> {
    const input = element.querySelector<HTMLInputElement>(`.${name} input`)!;
    input.focus();
    input.value = text;
    input.dispatchEvent(new Event('input'));
    await settle();
  }

  async function choose(label: string): Promise<void> {
    [...document.querySelectorAll<HTMLElement>('mat-option')].find((option) => option.textContent!.trim() === label)!.click();
    await settle();
  }

  async function submit(element: HTMLElement): Promise<void> {
    element.querySelector<HTMLButtonElement>('app-submit-button button')!.click();
    await settle();
  }

  const alert = (element: HTMLElement) => element.querySelector('app-form-alert [role="alert"]')?.textContent?.trim() ?? null;

  it.each([
    { label: 'a blank name', name: '   ', purpose: 'Livraison' },
    { label: 'a blank purpose', name: 'Fatou Sarr', purpose: ' \t ' },
  ])('refuses $label and sends nothing; the message goes once both are filled', async ({ name, purpose }) => {
    const element = await open();
    expect(alert(element)).toBeNull();
    await type(element, 'name', name);
    await type(element, 'purpose', purpose);
    await submit(element);
    expect(alert(element)).toBe('Le nom et le motif sont obligatoires.');
    http.expectNone(VISITORS_URL);
    await type(element, 'name', 'Fatou Sarr');
    await type(element, 'purpose', 'Livraison');
    expect(alert(element)).toBeNull();
  });

  it('asks for targets at every change of the person field, the empty text first, and shows both groups', async () => {
    const element = await open();
    await type(element, 'visited', 'ch');
    expect(answerTargets()).toEqual(['ch']);
    await settle();
    expect([...document.querySelectorAll('mat-optgroup')].map((group) => group.querySelector('.mat-mdc-optgroup-label')?.textContent?.trim())).toEqual([
      'Patients hospitalisés',
      'Personnel',
    ]);
  });

  it.each([
    { field: 'name', text: 'n'.repeat(151), message: '150 caractères maximum' },
    { field: 'phone', text: '7'.repeat(33), message: '32 caractères maximum' },
    { field: 'purpose', text: 'p'.repeat(256), message: '255 caractères maximum' },
    { field: 'visited', text: 'v'.repeat(151), message: '150 caractères maximum' },
  ])('a $field over its limit is kept whole, refused under the field, and nothing is sent', async ({ field, text, message }) => {
    const element = await open();
    await type(element, 'name', 'Fatou Sarr');
    await type(element, 'purpose', 'Livraison');
    await type(element, field, text);
    answerTargets();
    await submit(element);
    const input = element.querySelector<HTMLInputElement>(`.${field} input`)!;
    expect(input.hasAttribute('maxlength')).toBe(false);
    expect(input.value).toBe(text);
    expect(element.querySelector(`.${field} mat-error`)?.textContent?.trim()).toBe(message);
    expect(element.querySelectorAll('mat-error')).toHaveLength(1);
    http.expectNone(VISITORS_URL);
  });

  it('a staff member chosen then one more character typed becomes a free-text visit', async () => {
    const element = await open();
    await type(element, 'name', ' Fatou Sarr ');
    await type(element, 'purpose', 'Livraison');
    await type(element, 'visited', 'ami');
    answerTargets();
    await settle();
    await choose('Aminata Fall');
    answerTargets();
    await type(element, 'visited', 'Aminata Fallx ');
    answerTargets();
    await submit(element);
    const checkIn = http.expectOne(VISITORS_URL);
    expect(checkIn.request.body).toEqual({
      visitor_name: ' Fatou Sarr ',
      visitor_phone: '',
      visitor_type: 'patient_visit',
      purpose: 'Livraison',
      visited_admission: null,
      visited_staff: null,
      visited_free_text: 'Aminata Fallx',
    });
    checkIn.flush({ ...STORED, visitor_name: ' Fatou Sarr ' });
    await settle();
    answerTargets();
    expect(saved.map((visit) => visit.visitor_name)).toEqual([' Fatou Sarr ']);
    // Back to an empty form for the next visitor.
    expect(['name', 'purpose', 'visited'].map((name) => element.querySelector<HTMLInputElement>(`.${name} input`)!.value)).toEqual(['', '', '']);
    expect(alert(element)).toBeNull();
  });

  it('sends a chosen admitted patient by id, and keeps the input after a refusal', async () => {
    const element = await open();
    await type(element, 'name', 'Fatou Sarr');
    await type(element, 'purpose', 'Visite');
    await type(element, 'visited', 'ch');
    answerTargets();
    await settle();
    await choose('Chambre 104 — lit B');
    answerTargets();
    await submit(element);
    const checkIn = http.expectOne(VISITORS_URL);
    expect(checkIn.request.body).toMatchObject({ visited_admission: 12, visited_staff: null, visited_free_text: '' });
    checkIn.flush({ code: 'invalid', message: 'Cette hospitalisation est terminée.', field: 'visited_admission' }, { status: 400, statusText: 'Bad Request' });
    await settle();
    expect(alert(element)).toBe('Cette hospitalisation est terminée.');
    expect(saved).toEqual([]);
    expect(element.querySelector<HTMLInputElement>('.name input')!.value).toBe('Fatou Sarr');
  });

  it('a correction starts from the stored visit and saves it unchanged with a PATCH', async () => {
    const element = await open(STORED);
    expect(element.querySelector<HTMLInputElement>('.visited input')!.value).toBe('Chambre 104 — lit B');
    expect(element.querySelector('button.cancel')).not.toBeNull();
    expect(element.querySelector('app-submit-button')?.textContent?.trim()).toBe('Enregistrer');
    await submit(element);
    const update = http.expectOne(visitUrl(9));
    expect([update.request.method, update.request.body]).toEqual([
      'PATCH',
      {
        visitor_name: 'Fatou Sarr',
        visitor_phone: '77 000 00 00',
        visitor_type: 'patient_visit',
        purpose: 'Visite familiale',
        visited_admission: 12,
        visited_staff: null,
        visited_free_text: '',
      },
    ]);
    update.flush({ ...STORED, purpose: 'Visite familiale' });
    await settle();
    expect(saved).toHaveLength(1);
  });
});
