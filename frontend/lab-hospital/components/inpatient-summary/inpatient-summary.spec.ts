import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { ComponentFixture, TestBed } from '@angular/core/testing';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { Prescription } from '../../../records/prescription';
import { PRESCRIPTIONS_URL } from '../../../records/prescription.service';
import { AuthService } from '../../../core/session/auth.service';
import { fr } from '../../../i18n/fr';
import { LabOrder } from '../../../records/laboratory';
import { LAB_ORDERS_URL } from '../../../records/laboratory.service';
import { InpatientSummary } from './inpatient-summary';

const page = <T>(results: T[]) => ({ count: results.length, next: null, previous: null, results });

/** `count` validated prescriptions of `items` lines each, lines named "P<prescription>-<line>". */
function prescriptions(count: number, items: number): Prescription[] {
  return Array.from({ length: count }, (_, p) => ({
    id: p + 1,
    items: Array.from({ length: items }, (_, i) => ({
      id: p * 100 + i,
      medication_name: `P${p + 1}-${i + 1}`,
      dosage: '1 cp',
      frequency: 'matin',
      duration: '5 j',
      quantity: 1,
      instructions: '',
    })),
  })) as unknown as Prescription[];
}

/** `count` validated orders of `items` tests each, tests named "L<order>-<test>", each order validated on its own day. */
function orders(count: number, items: number): LabOrder[] {
  return Array.from({ length: count }, (_, o) => ({
    id: o + 1,
    validated_at: `2026-03-${String(o + 10)}T09:00:00Z`,
    items: Array.from({ length: items }, (_, i) => ({
      id: o * 100 + i,
      test_name: `L${o + 1}-${i + 1}`,
      test_code: 'T',
      unit: 'g/L',
      reference_min: null,
      reference_max: null,
      result: { value: '1', is_abnormal: false },
    })),
  })) as unknown as LabOrder[];
}

describe('InpatientSummary', () => {
  let frames: FrameRequestCallback[];
  let http: HttpTestingController;
  let fixture: ComponentFixture<InpatientSummary>;

  beforeEach(() => {
    frames = [];
    vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => frames.push(callback));
    vi.stubGlobal('cancelAnimationFrame', () => undefined);
    TestBed.configureTestingModule({
      providers: [
        provideHttpClient(),
        provideHttpClientTesting(),
        provideTransloco({ config: { availableLangs: ['fr'], defaultLang: 'fr' } }),
        // An administrator: no medical record read.
        { provide: AuthService, useValue: { hasRole: () => false } },
      ],
    });
    const transloco = TestBed.inject(TranslocoService);
    transloco.setTranslation(fr, 'fr');
    transloco.setActiveLang('fr');
    http = TestBed.inject(HttpTestingController);
  });

  afterEach(() => {
    http.verify();
    vi.unstubAllGlobals();
  });

  async function open(file: { prescriptions: Prescription[]; orders: LabOrder[] }): Promise<void> {
    fixture = TestBed.createComponent(InpatientSummary);
    fixture.componentRef.setInput('patient', 7);
    TestBed.tick();
    http.expectOne((request) => request.url === PRESCRIPTIONS_URL).flush(page(file.prescriptions));
    http.expectOne((request) => request.url === LAB_ORDERS_URL).flush(page(file.orders));
    await fixture.whenStable();
  }

  const names = (card: string) =>
    Array.from(fixture.nativeElement.querySelectorAll(`.card.${card} li .name`), (line: Element) => line.textContent!.trim().split(' ')[0]);

  async function allFrames(): Promise<void> {
    for (let frame = 0; frame < 200 && frames.length > 0; frame++) {
      frames.splice(0).forEach((callback) => callback(performance.now()));
      await fixture.whenStable();
    }
  }

  it('draws a long file a screenful first, then every line of every prescription and order, in order', async () => {
    await open({ prescriptions: prescriptions(20, 12), orders: orders(20, 10) });
    // The first screen of each card at once, not the whole of it.
    for (const [card, all] of [['prescriptions', 240], ['lab-results', 200]] as const) {
      expect(names(card).length).toBeGreaterThan(0);
      expect(names(card).length).toBeLessThan(all);
    }

    await allFrames();
    expect(names('prescriptions')).toEqual(prescriptions(20, 12).flatMap((p) => p.items!.map((item) => item.medication_name)));
    expect(names('lab-results')).toEqual(orders(20, 10).flatMap((o) => o.items.map((item) => item.test_name)));
    // Each result keeps its own order's validation date.
    const dates = Array.from(fixture.nativeElement.querySelectorAll('.card.lab-results li .secondary'), (line: Element) => line.textContent!);
    expect(new Set(dates.slice(0, 10)).size).toBe(1);
    expect(new Set(dates.slice(10, 20)).size).toBe(1);
    expect(dates[10]).not.toBe(dates[9]);
  });

  it('draws a short file whole at once', async () => {
    await open({ prescriptions: prescriptions(1, 3), orders: orders(1, 2) });
    expect(names('prescriptions')).toEqual(['P1-1', 'P1-2', 'P1-3']);
    expect(names('lab-results')).toEqual(['L1-1', 'L1-2']);
  });
});
