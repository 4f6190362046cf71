import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { ComponentFixture, TestBed } from '@angular/core/testing';
import { MAT_DIALOG_DATA, MatDialogRef } from '@angular/material/dialog';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { LanguageService } from '../../../core/language/language.service';
import { AuthService } from '../../../core/session/auth.service';
import { fr } from '../../../i18n/fr';
import { RoomType } from '../../data/hospitalization';
import { structureUrl } from '../../data/hospitalization.service';
import { StructureForm } from './structure-form';

const DOUBLE: RoomType = { id: 4, name: 'Double', nightly_rate: '15000.00', is_active: true };

describe('StructureForm', () => {
  let http: HttpTestingController;
  let fixture: ComponentFixture<StructureForm>;
  let close: ReturnType<typeof vi.fn>;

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

  async function open(item: RoomType | null): Promise<HTMLElement> {
    close = vi.fn();
    Element.prototype.scrollIntoView ??= () => undefined;
    TestBed.configureTestingModule({
      providers: [
        provideNoopAnimations(),
        provideHttpClient(),
        provideHttpClientTesting(),
        provideTransloco({ config: { availableLangs: ['fr'], defaultLang: 'fr' } }),
        { provide: MatDialogRef, useValue: { close } },
        { provide: MAT_DIALOG_DATA, useValue: { kind: 'room-types', item } },
        { provide: LanguageService, useValue: { current: () => 'fr' } },
        { provide: AuthService, useValue: { user: () => null } },
      ],
    });
    const transloco = TestBed.inject(TranslocoService);
    transloco.setTranslation(fr, 'fr');
    transloco.setActiveLang('fr');
    http = TestBed.inject(HttpTestingController);
    fixture = TestBed.createComponent(StructureForm);
    await settle();
    return fixture.nativeElement;
  }

  async function type(element: HTMLElement, field: string, text: string): Promise<void> {
    const input = element.querySelector<HTMLInputElement>(`.${field} input`)!;
    input.value = text;
    input.dispatchEvent(new Event('input'));
    await settle();
  }

  async function save(element: HTMLElement): Promise<void> {
    element.querySelector<HTMLButtonElement>('app-submit-button button')!.click();
    await settle();
  }

  it.each([
    { label: 'a new entry never typed in sends nothing of it', item: null, typed: [], body: {} },
    { label: 'a name typed then erased goes as empty text', item: null, typed: [['name', 'Suite'], ['name', '']], body: { name: '' } },
    { label: 'an entry left as it is goes back as it came', item: DOUBLE, typed: [], body: { name: 'Double', nightly_rate: '15000.00' } },
    { label: 'a rate typed the French way goes as the server writes it', item: DOUBLE, typed: [['nightly-rate', '12500,5']], body: { name: 'Double', nightly_rate: '12500.5' } },
  ])('$label', async ({ item, typed, body }) => {
    const element = await open(item);
    for (const [field, text] of typed) await type(element, field, text);
    await save(element);
    const request = http.expectOne(item ? `${structureUrl('room-types')}${item.id}/` : structureUrl('room-types'));
    expect(request.request.body).toEqual(body);
    request.flush({});
    await settle();
    expect(close).toHaveBeenCalledWith(true);
  });

  it.each([
    { field: 'name', text: 'n'.repeat(101), message: '100 caractères maximum' },
    { field: 'nightly-rate', text: '15 000,5,0', message: 'Nombre invalide (ex. 7,5)' },
    { field: 'nightly-rate', text: '1234567890123456', message: 'Trop de chiffres (15 au plus)' },
  ])('a $field it cannot take is kept, refused under the field, and nothing is sent', async ({ field, text, message }) => {
    const element = await open(null);
    await type(element, field, text);
    await save(element);
    expect(element.querySelector<HTMLInputElement>(`.${field} input`)!.value).toBe(text);
    expect(element.querySelector(`.${field} mat-error`)?.textContent?.trim()).toBe(message);
    expect(element.querySelector(`.${field}`)!.classList).toContain('mat-form-field-invalid');
    http.expectNone(structureUrl('room-types'));
    expect(close).not.toHaveBeenCalled();
  });
});
