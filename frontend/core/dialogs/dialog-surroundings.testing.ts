// What the unit tests of dialogs share (the pharmacy's, billing's, the cash summary's): the dialog's
// surroundings, a fake scanner, and reading and typing into the kit's fields.
import { EnvironmentProviders, Provider, Type } from '@angular/core';
import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { ComponentFixture, TestBed } from '@angular/core/testing';
import { DateAdapter, MAT_DATE_LOCALE, provideNativeDateAdapter } from '@angular/material/core';
import { MAT_DIALOG_DATA, MatDialogRef } from '@angular/material/dialog';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';

import { LocalDateAdapter } from '../dates/local-date-adapter';
import { SuccessNotifier } from '../forms/success-notifier';
import { USER_KEY } from '../session/auth.service';
import { fr } from '../../i18n/fr';

export interface DialogSurroundings {
  http: HttpTestingController;
  /** What the dialog closed with, each time it did. */
  closedWith: unknown[];
  /** The success notices shown. */
  notices: string[];
}

/**
 * A dialog's providers, in French, for a pharmacist of a clinic that counts
 * in `currency` (none on record: the default one).
 */
export function configureDialog(data: unknown, providers: (Provider | EnvironmentProviders)[] = [], currency?: string): DialogSurroundings {
  localStorage.setItem(
    USER_KEY,
    JSON.stringify({ id: 7, username: 'pharmacien', roles: ['pharmacist'], language: 'fr', clinic: 1, clinic_currency: currency }),
  );
  const closedWith: unknown[] = [];
  const notices: string[] = [];
  TestBed.configureTestingModule({
    providers: [
      provideNoopAnimations(),
      provideHttpClient(),
      provideHttpClientTesting(),
      provideNativeDateAdapter(),
      { provide: DateAdapter, useClass: LocalDateAdapter },
      { provide: MAT_DATE_LOCALE, useValue: 'fr' },
      provideTransloco({ config: { availableLangs: ['fr'], defaultLang: 'fr' } }),
      { provide: MatDialogRef, useValue: { close: (value?: unknown) => closedWith.push(value) } },
      { provide: MAT_DIALOG_DATA, useValue: data },
      { provide: SuccessNotifier, useValue: { show: (message: string) => notices.push(message) } },
      ...providers,
    ],
  });
  const transloco = TestBed.inject(TranslocoService);
  transloco.setTranslation(fr, 'fr');
  transloco.setActiveLang('fr');
  return { http: TestBed.inject(HttpTestingController), closedWith, notices };
}

/** Opens `component` as a dialog on `data`, with the scanner or other services it needs replaced. */
export async function openDialog(component: Type<unknown>, data: unknown, providers: Provider[] = [], currency?: string) {
  const surroundings = configureDialog(data, providers, currency);
  const fixture = TestBed.createComponent(component);
  await settle(fixture);
  const view = dialogView(fixture);
  return { ...surroundings, fixture, view, save: () => view.click('app-submit-button button') };
}

/** Lets requests, promises and the view catch up. */
export async function settle(fixture: ComponentFixture<unknown>): Promise<void> {
  TestBed.tick();
  await new Promise((resolve) => setTimeout(resolve));
  TestBed.tick();
  fixture.detectChanges();
}

/** Reads and works a dialog's fields by their visible labels. */
export function dialogView(fixture: ComponentFixture<unknown>) {
  const element: HTMLElement = fixture.nativeElement;
  const field = (label: string) =>
    [...element.querySelectorAll('mat-form-field')].find((candidate) => candidate.querySelector('mat-label')?.textContent?.trim() === label) ?? null;
  const text = (node: Element | null | undefined) => node?.textContent?.replace(/\s+/g, ' ').trim() || null;
  return {
    element,
    field,
    input: (label: string) => field(label)?.querySelector('input') ?? null,
    errorUnder: (label: string) => text(field(label)?.querySelector('mat-error')),
    hintUnder: (label: string) => text(field(label)?.querySelector('mat-hint')),
    alert: () => text(element.querySelector('app-form-alert [role="alert"]')),
    /** A server error as shown: under the field labelled `label`, or in the form's line when `label` is null. */
    shownError(label: string | null): string | null {
      return label === null ? this.alert() : this.errorUnder(label);
    },
    labels: () => [...element.querySelectorAll('mat-form-field mat-label')].map((label) => text(label)),
    text: (selector: string) => text(element.querySelector(selector)),
    async type(label: string, value: string): Promise<void> {
      const input = field(label)!.querySelector('input')!;
      input.value = value;
      input.dispatchEvent(new Event('input'));
      input.dispatchEvent(new Event('blur'));
      await settle(fixture);
    },
    /** Picks an option of the kit's select under `label`. */
    async choose(label: string, option: string): Promise<void> {
      field(label)!.querySelector<HTMLElement>('.mat-mdc-select-trigger')!.click();
      await settle(fixture);
      const options = [...document.querySelectorAll<HTMLElement>('mat-option')];
      options.find((candidate) => text(candidate) === option)!.click();
      await settle(fixture);
    },
    async click(selector: string): Promise<void> {
      element.querySelector<HTMLElement>(selector)!.click();
      await settle(fixture);
    },
  };
}

export const BAD_REQUEST = { status: 400, statusText: 'Bad Request' };
