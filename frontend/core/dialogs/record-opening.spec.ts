import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { Component, signal } from '@angular/core';
import { ComponentFixture, TestBed } from '@angular/core/testing';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { fr } from '../../i18n/fr';
import { RecordOpeningState, openRecord } from './record-opening';

const URL = 'http://127.0.0.1:8000/api/v1/departments/4/';

interface Department {
  id: number;
  name: string;
}

/** A create-or-edit dialog, as every one of the client is built. */
@Component({
  imports: [RecordOpeningState],
  template: `
    @if (opening.ready()) {
      <input class="name" [value]="name()" />
    } @else {
      <app-record-opening [opening]="opening" />
    }
    @if (opening.ready()) {
      <button type="submit" class="save">Enregistrer</button>
    }
  `,
})
class DepartmentDialog {
  static id: number | null = null;
  readonly id = signal(DepartmentDialog.id);
  readonly name = signal('');
  readonly fill = vi.fn((department: Department) => this.name.set(department.name));
  readonly opening = openRecord<Department>({
    read: () => {
      const id = this.id();
      return id === null ? undefined : `http://127.0.0.1:8000/api/v1/departments/${id}/`;
    },
    fill: (department) => this.fill(department),
  });
}

describe('openRecord and its place in a dialog', () => {
  let http: HttpTestingController;

  beforeEach(() => {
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
  });

  async function settle(fixture: ComponentFixture<unknown>): Promise<void> {
    TestBed.tick();
    await new Promise((resolve) => setTimeout(resolve));
    TestBed.tick();
    fixture.detectChanges();
  }

  async function open(id: number | null) {
    DepartmentDialog.id = id;
    const fixture = TestBed.createComponent(DepartmentDialog);
    await settle(fixture);
    const element: HTMLElement = fixture.nativeElement;
    const dialog = fixture.componentInstance;
    return {
      fixture,
      dialog,
      view: () => ({
        status: dialog.opening.status(),
        spinner: element.querySelector('mat-spinner') !== null,
        failure: element.querySelector('app-load-failure [role="alert"] p')?.textContent ?? null,
        retry: element.querySelector('app-load-failure button.retry') !== null,
        form: element.querySelector<HTMLInputElement>('input.name')?.value ?? null,
        save: element.querySelector('button.save') !== null,
      }),
      retry: async () => {
        element.querySelector<HTMLButtonElement>('app-load-failure button.retry')!.click();
        await settle(fixture);
      },
    };
  }

  const READING = { status: 'loading', spinner: true, failure: null, retry: false, form: null, save: false };

  it('opened without a record shows its empty form and Save at once, and reads nothing', async () => {
    const { dialog, view } = await open(null);
    http.expectNone(() => true);
    expect(view()).toEqual({ status: 'ready', spinner: false, failure: null, retry: false, form: '', save: true });
    expect(dialog.fill).not.toHaveBeenCalled();
  });

  it('opened with a record shows the spinner, then the form filled from it', async () => {
    const { fixture, dialog, view } = await open(4);
    expect(view()).toEqual(READING);

    http.expectOne(URL).flush({ id: 4, name: 'Cardiologie' });
    await settle(fixture);
    expect(view()).toEqual({ status: 'ready', spinner: false, failure: null, retry: false, form: 'Cardiologie', save: true });
    expect(dialog.fill).toHaveBeenCalledExactlyOnceWith({ id: 4, name: 'Cardiologie' });
  });

  it.each([
    {
      label: 'an unreachable server',
      answer: { body: null, status: 0, statusText: 'Unknown Error' },
      text: 'Impossible de charger cet enregistrement. Serveur injoignable : vérifiez votre connexion internet puis réessayez.',
    },
    {
      label: 'a server message',
      answer: { body: { code: 'not_found', message: 'Service introuvable.', field: null }, status: 404, statusText: 'Not Found' },
      text: 'Service introuvable.',
    },
  ])('after $label shows why, with a retry and without form or Save, until the retry reads it', async ({ answer, text }) => {
    const { fixture, dialog, view, retry } = await open(4);
    http.expectOne(URL).flush(answer.body, { status: answer.status, statusText: answer.statusText });
    await settle(fixture);
    expect(view()).toEqual({ status: 'failed', spinner: false, failure: text, retry: true, form: null, save: false });
    expect(dialog.fill).not.toHaveBeenCalled();

    await retry();
    expect(view()).toEqual(READING);
    http.expectOne(URL).flush({ id: 4, name: 'Cardiologie' });
    await settle(fixture);
    expect(view()).toMatchObject({ status: 'ready', form: 'Cardiologie', save: true });
  });

  it('fills the form only from the first record: a later reading updates the record, never what is being typed', async () => {
    const { fixture, dialog, view } = await open(4);
    http.expectOne(URL).flush({ id: 4, name: 'Cardiologie' });
    await settle(fixture);
    dialog.name.set('Cardiologie interventionnelle');

    dialog.id.set(5);
    await settle(fixture);
    http.expectOne('http://127.0.0.1:8000/api/v1/departments/5/').flush({ id: 5, name: 'Pédiatrie' });
    await settle(fixture);
    expect(dialog.opening.value()).toEqual({ id: 5, name: 'Pédiatrie' });
    expect(dialog.fill).toHaveBeenCalledTimes(1);
    expect(view()).toMatchObject({ status: 'ready', form: 'Cardiologie interventionnelle', save: true });
  });

  it('a record that was new stays ready while a later reading runs or fails', async () => {
    const { fixture, dialog, view } = await open(null);
    dialog.id.set(4);
    await settle(fixture);
    expect(view()).toMatchObject({ status: 'ready', spinner: false, save: true });
    http.expectOne(URL).flush(null, { status: 500, statusText: 'Server Error' });
    await settle(fixture);
    expect(view()).toMatchObject({ status: 'ready', failure: null, save: true });
  });

  it('a reload shows the spinner, then fills the form from the new answer; a failed reload leaves no form to save', async () => {
    const { fixture, dialog, view, retry } = await open(4);
    http.expectOne(URL).flush({ id: 4, name: 'Cardiologie' });
    await settle(fixture);
    dialog.name.set('typed, not saved');

    dialog.opening.reload();
    await settle(fixture);
    expect(view()).toEqual(READING);
    http.expectOne(URL).flush({ id: 4, name: 'Cardiologie pédiatrique' });
    await settle(fixture);
    expect(view()).toMatchObject({ status: 'ready', form: 'Cardiologie pédiatrique', save: true });

    dialog.opening.reload();
    await settle(fixture);
    http.expectOne(URL).flush(null, { status: 500, statusText: 'Server Error' });
    await settle(fixture);
    expect(view()).toMatchObject({ status: 'failed', form: null, save: false, retry: true });
    await retry();
    http.expectOne(URL).flush({ id: 4, name: 'Cardiologie' });
    await settle(fixture);
    expect(view()).toMatchObject({ status: 'ready', form: 'Cardiologie', save: true });
    expect(dialog.fill).toHaveBeenCalledTimes(3);
  });

  it('a reload after the record was created reads it under its new address and fills the form from it', async () => {
    const { fixture, dialog, view } = await open(null);
    dialog.id.set(4);
    dialog.opening.reload();
    await settle(fixture);
    expect(view()).toEqual(READING);
    http.expectOne(URL).flush({ id: 4, name: 'Cardiologie' });
    await settle(fixture);
    expect(view()).toMatchObject({ status: 'ready', form: 'Cardiologie', save: true });
  });
});
