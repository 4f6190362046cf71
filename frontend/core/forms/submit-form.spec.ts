import { HttpErrorResponse } from '@angular/common/http';
import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { FieldTree, FormField, form, required } from '@angular/forms/signals';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatInputModule } from '@angular/material/input';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { Subject, of, throwError } from 'rxjs';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { fr } from '../../i18n/fr';
import { FieldErrorState } from './field-error-state';
import { FormAlert } from './form-alert';
import { FormList, formList } from './form-list';
import { SubmitButton } from './submit-button';
import { FormFailure, dateFieldError, fieldError, submitForm } from './submit-form';

interface StaffModel {
  email: string;
  first_name: string;
  /** A box without an error line of its own. */
  is_active: boolean;
}

function serverAnswer(body: unknown, status = 400): HttpErrorResponse {
  return new HttpErrorResponse({ status, error: body });
}

@Component({
  imports: [FormField, MatFormFieldModule, MatInputModule, FieldErrorState, FormAlert, SubmitButton],
  template: `
    <form novalidate (submit)="$event.preventDefault(); save()">
      <mat-form-field class="email-field">
        <mat-label>E-mail</mat-label>
        <input matInput class="email" [formField]="form.email" [appFieldErrorState]="form.email" />
        <mat-error>{{ fieldError(form.email) }}</mat-error>
      </mat-form-field>
      <mat-form-field class="name-field">
        <mat-label>Prénom</mat-label>
        <input matInput class="name" [formField]="form.first_name" [appFieldErrorState]="form.first_name" />
        <mat-error>{{ fieldError(form.first_name) }}</mat-error>
      </mat-form-field>
      <app-form-alert [form]="form" />
      <app-submit-button [busy]="form().submitting()">Enregistrer</app-submit-button>
    </form>
  `,
})
class StaffForm {
  readonly model = signal<StaffModel>({ email: '', first_name: '', is_active: true });
  readonly form = form(this.model, (path) => {
    required(path.email, { message: 'E-mail requis' });
  });
  readonly send = vi.fn<() => unknown>(() => Promise.resolve());
  errorFields: (keyof StaffModel)[] = ['email', 'first_name'];
  renamedFields: Record<string, FieldTree<unknown>> | undefined;
  protected readonly fieldError = fieldError;

  save(): Promise<boolean> {
    return submitForm(this.form, () => this.send() as Promise<unknown>, {
      context: 'staff.saveError',
      errorFields: this.errorFields,
      renamedFields: this.renamedFields,
    });
  }
}

describe('submitForm and the error display', () => {
  beforeEach(() => {
    TestBed.configureTestingModule({
      providers: [provideNoopAnimations(), provideTransloco({ config: { availableLangs: ['fr'], defaultLang: 'fr' } })],
    });
    const transloco = TestBed.inject(TranslocoService);
    transloco.setTranslation(fr, 'fr');
    transloco.setActiveLang('fr');
  });

  async function render() {
    const fixture = TestBed.createComponent(StaffForm);
    await fixture.whenStable();
    const element: HTMLElement = fixture.nativeElement;
    const page = fixture.componentInstance;
    return {
      fixture,
      page,
      element,
      save: element.querySelector<HTMLButtonElement>('app-submit-button button')!,
      errorUnder: (name: 'email' | 'name') => element.querySelector(`.${name}-field mat-error`)?.textContent?.trim() ?? null,
      alert: () => element.querySelector('[role="alert"]')?.textContent ?? null,
      type: async (name: 'email' | 'name', text: string) => {
        const input = element.querySelector<HTMLInputElement>(`input.${name}`)!;
        input.value = text;
        input.dispatchEvent(new Event('input'));
        await fixture.whenStable();
      },
    };
  }

  it('sends nothing while a rule fails, shows its message and leaves the button enabled', async () => {
    const { fixture, page, element, save, errorUnder } = await render();
    expect(errorUnder('email')).toBeNull();

    save.click();
    await fixture.whenStable();

    expect(page.send).not.toHaveBeenCalled();
    expect(errorUnder('email')).toBe('E-mail requis');
    expect(element.querySelector('.email-field')!.classList).toContain('mat-form-field-invalid');
    expect(element.querySelector('.name-field')!.classList).not.toContain('mat-form-field-invalid');
    expect(save.disabled).toBe(false);
  });

  it('disables the button while sending and sends once however often it is clicked', async () => {
    const { fixture, page, save, type } = await render();
    await type('email', 'awa@clinique.sn');
    const answer = new Subject<void>();
    page.send.mockImplementation(() => answer);

    const first = page.save();
    await fixture.whenStable();
    expect(save.disabled).toBe(true);
    expect(await page.save()).toBe(false);
    expect(page.send).toHaveBeenCalledTimes(1);

    answer.complete();
    expect(await first).toBe(true);
    await fixture.whenStable();
    expect(save.disabled).toBe(false);
  });

  it('checks the forms sent alongside too: a rule broken in one sends nothing and shows on its fields', async () => {
    const { page, type } = await render();
    await type('email', 'awa@clinique.sn');
    const line = signal({ description: '' });
    const lineForm = TestBed.runInInjectionContext(() => form(line, (path) => required(path.description, { message: 'Description requise' })));
    const save = () => submitForm(page.form, () => page.send() as Promise<unknown>, { context: 'staff.saveError', alongside: () => [lineForm] });

    expect(await save()).toBe(false);
    expect(page.send).not.toHaveBeenCalled();
    expect(fieldError(lineForm.description)).toBe('Description requise');

    line.set({ description: 'Consultation' });
    expect(await save()).toBe(true);
    expect(page.send).toHaveBeenCalledTimes(1);
  });

  it('accepts an action that answers with an observable', async () => {
    const { page, type } = await render();
    await type('email', 'awa@clinique.sn');
    page.send.mockImplementation(() => of({ id: 1 }));
    expect(await page.save()).toBe(true);
  });

  describe('server errors', () => {
    it.each([
      { label: 'names a field with an error line', declared: ['email'], field: 'email', under: 'Adresse déjà utilisée.', alert: null },
      { label: 'names a key the form lacks', declared: ['email'], field: 'username', under: null, alert: 'Adresse déjà utilisée.' },
      { label: 'names no field', declared: ['email'], field: null, under: null, alert: 'Adresse déjà utilisée.' },
      { label: 'names a member every object has', declared: ['email'], field: 'constructor', under: null, alert: 'Adresse déjà utilisée.' },
      { label: 'names a box of the model without an error line', declared: ['email'], field: 'is_active', under: null, alert: 'Adresse déjà utilisée.' },
      { label: 'names a field of a form that declares none', declared: [], field: 'email', under: null, alert: 'Adresse déjà utilisée.' },
    ] as const)('show where the error belongs when it $label', async ({ declared, field, under, alert: alertText }) => {
      const { fixture, page, type, errorUnder, alert } = await render();
      page.errorFields = [...declared];
      await type('email', 'awa@clinique.sn');
      page.send.mockImplementation(() => throwError(() => serverAnswer({ code: 'taken', message: 'Adresse déjà utilisée.', field })));

      expect(await page.save()).toBe(false);
      await fixture.whenStable();
      expect(errorUnder('email')).toBe(under);
      expect(alert()).toBe(alertText);
    });

    it('place an error under a field mapped to a request key of another name', async () => {
      const { fixture, page, type, errorUnder } = await render();
      page.renamedFields = { user_email: page.form.email };
      await type('email', 'awa@clinique.sn');
      page.send.mockImplementation(() => Promise.reject(serverAnswer({ code: 'x', message: 'Domaine refusé.', field: 'user_email' })));
      await page.save();
      await fixture.whenStable();
      expect(errorUnder('email')).toBe('Domaine refusé.');
    });

    it('open with the form context when the server gives no message', async () => {
      const { fixture, page, type, alert } = await render();
      await type('email', 'awa@clinique.sn');
      page.send.mockImplementation(() => Promise.reject(serverAnswer(null, 500)));
      await page.save();
      await fixture.whenStable();
      expect(alert()).toMatch(/^Impossible d'enregistrer ce membre du personnel\. .*\(erreur 500\)\.$/);
    });

    it('show a failure the action worded itself unchanged, for the form as a whole', async () => {
      const { fixture, page, type, errorUnder, alert } = await render();
      await type('email', 'awa@clinique.sn');
      page.send.mockImplementation(() => Promise.reject(new FormFailure("La photo n'a pas pu être enregistrée.")));
      expect(await page.save()).toBe(false);
      await fixture.whenStable();
      expect(alert()).toBe("La photo n'a pas pu être enregistrée.");
      expect(errorUnder('email')).toBeNull();
    });

    it('under a field go as soon as that field changes', async () => {
      const { fixture, page, type, errorUnder, element } = await render();
      await type('email', 'awa@clinique.sn');
      page.send.mockImplementation(() => Promise.reject(serverAnswer({ code: 'x', message: 'Adresse déjà utilisée.', field: 'email' })));
      await page.save();
      await fixture.whenStable();
      expect(element.querySelector('.email-field')!.classList).toContain('mat-form-field-invalid');

      await type('email', 'awa.diop@clinique.sn');
      expect(errorUnder('email')).toBeNull();
      expect(element.querySelector('.email-field')!.classList).not.toContain('mat-form-field-invalid');
    });

    it('of the form as a whole do not stop the next press: it sends again, the old message gone meanwhile', async () => {
      const { fixture, page, type, alert } = await render();
      await type('email', 'awa@clinique.sn');
      page.send.mockImplementation(() => Promise.reject(new HttpErrorResponse({ status: 0, error: new ProgressEvent('error') })));
      expect(await page.save()).toBe(false);
      await fixture.whenStable();
      expect(alert()).toMatch(/^Impossible d'enregistrer ce membre du personnel\./);

      const answer = new Subject<void>();
      page.send.mockImplementation(() => answer);
      const retry = page.save();
      await fixture.whenStable();
      expect(page.send).toHaveBeenCalledTimes(2);
      expect(alert()).toBeNull();
      answer.complete();
      expect(await retry).toBe(true);
    });

    it.each([
      { label: 'a failure of the form as a whole', second: serverAnswer(null, 500), email: null, name: null, alert: /\(erreur 500\)\.$/ },
      {
        label: 'an error under another field',
        second: serverAnswer({ code: 'x', message: 'Prénom refusé.', field: 'first_name' }),
        email: null,
        name: 'Prénom refusé.',
        alert: null,
      },
    ])('under a field go as the next try is sent, though its value did not change; then $label shows alone', async ({ second, email, name, alert: alertText }) => {
      const { fixture, page, type, errorUnder, alert } = await render();
      await type('email', 'awa@clinique.sn');
      page.send.mockImplementation(() => Promise.reject(serverAnswer({ code: 'x', message: 'Adresse déjà utilisée.', field: 'email' })));
      await page.save();
      await fixture.whenStable();
      expect(errorUnder('email')).toBe('Adresse déjà utilisée.');

      const answer = new Subject<void>();
      page.send.mockImplementation(() => answer);
      const retry = page.save();
      await fixture.whenStable();
      expect(errorUnder('email')).toBeNull();
      answer.error(second);
      expect(await retry).toBe(false);
      await fixture.whenStable();

      expect(errorUnder('email')).toBe(email);
      expect(errorUnder('name')).toBe(name);
      if (alertText) expect(alert()).toMatch(alertText);
      else expect(alert()).toBeNull();
    });

    it('under a field do not stop the next press either', async () => {
      const { page, type } = await render();
      await type('email', 'awa@clinique.sn');
      page.send.mockImplementation(() => Promise.reject(serverAnswer({ code: 'x', message: 'Réessayez.', field: 'email' })));
      expect(await page.save()).toBe(false);
      page.send.mockImplementation(() => Promise.resolve());
      expect(await page.save()).toBe(true);
      expect(page.send).toHaveBeenCalledTimes(2);
    });

    it('of the form as a whole go as soon as any field changes', async () => {
      const { fixture, page, type, alert } = await render();
      await type('email', 'awa@clinique.sn');
      page.send.mockImplementation(() => Promise.reject(serverAnswer({ code: 'x', message: 'Quota atteint.', field: null })));
      await page.save();
      await fixture.whenStable();
      expect(alert()).toBe('Quota atteint.');

      await type('name', 'Awa');
      expect(alert()).toBeNull();
    });

    describe('with lines sent alongside', () => {
      interface Line {
        description: string;
      }

      async function refusedWithLines(refusal: HttpErrorResponse) {
        const shown = await render();
        await shown.type('email', 'awa@clinique.sn');
        const lines = TestBed.runInInjectionContext(() =>
          formList<Line>([{ description: 'Consultation' }, { description: 'Radio' }], (path) => required(path.description)),
        );
        shown.page.send.mockImplementation(() => Promise.reject(refusal));
        await submitForm(shown.page.form, () => shown.page.send() as Promise<unknown>, {
          context: 'staff.saveError',
          errorFields: ['email'],
          alongside: () => lines.forms(),
        });
        await shown.fixture.whenStable();
        return { ...shown, lines };
      }

      const changes: { label: string; change: (lines: FormList<Line>) => void }[] = [
        { label: "a line's value changes", change: (lines) => lines.formOf(lines.items()[1]!).description().value.set('Radio du thorax') },
        { label: 'a line is added', change: (lines) => lines.change((values) => [...values, { description: '' }]) },
        { label: 'a line is removed', change: (lines) => lines.remove(0) },
      ];

      it.each(changes)('of the form as a whole go as soon as $label', async ({ change }) => {
        const { fixture, lines, alert } = await refusedWithLines(serverAnswer({ code: 'x', message: 'Ligne 2 : refusée.', field: 'lines' }));
        expect(alert()).toBe('Ligne 2 : refusée.');

        change(lines);
        await fixture.whenStable();
        expect(alert()).toBeNull();
      });

      it('under a field stay while the lines change: only its own value takes it away', async () => {
        const { fixture, lines, errorUnder } = await refusedWithLines(serverAnswer({ code: 'x', message: 'Adresse déjà utilisée.', field: 'email' }));
        for (const { change } of changes) {
          change(lines);
          await fixture.whenStable();
        }
        expect(errorUnder('email')).toBe('Adresse déjà utilisée.');
      });
    });
  });

  it('shows "Champ invalide" for an error without a message, and nothing before the field is touched', () => {
    const model = signal({ code: '' });
    const bare = TestBed.runInInjectionContext(() => form(model, (path) => required(path.code)));
    expect(fieldError(bare.code)).toBeNull();
    bare.code().markAsTouched();
    expect(fieldError(bare.code)).toBe('Champ invalide');
  });

  it.each([
    { label: 'an error without a message', message: undefined, line: 'Date invalide' },
    { label: "the rule's message", message: 'Date de péremption requise', line: 'Date de péremption requise' },
  ])('a date field shows $label as "$line", once touched', ({ message, line }) => {
    const model = signal<{ day: Date | null }>({ day: null });
    const dated = TestBed.runInInjectionContext(() => form(model, (path) => required(path.day, { message })));
    expect(dateFieldError(dated.day)).toBeNull();
    dated.day().markAsTouched();
    expect(dateFieldError(dated.day)).toBe(line);
  });
});
