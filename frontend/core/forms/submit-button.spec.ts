import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { beforeEach, describe, expect, it } from 'vitest';

import { SubmitButton } from './submit-button';

@Component({
  imports: [SubmitButton],
  template: `
    <form (submit)="$event.preventDefault(); submitted = submitted + 1">
      <app-submit-button [busy]="busy()" [disabled]="disabled()">Enregistrer</app-submit-button>
    </form>
  `,
})
class OneButtonForm {
  readonly busy = signal(false);
  readonly disabled = signal(false);
  submitted = 0;
}

describe('SubmitButton', () => {
  beforeEach(() => TestBed.configureTestingModule({ providers: [provideNoopAnimations()] }));

  it.each([
    { label: 'idle', busy: false, disabled: false, enabled: true, spinner: false, ariaBusy: null, sends: 1 },
    { label: 'sending', busy: true, disabled: false, enabled: false, spinner: true, ariaBusy: 'true', sends: 0 },
    { label: 'with nothing to send', busy: false, disabled: true, enabled: false, spinner: false, ariaBusy: null, sends: 0 },
  ])('$label', async ({ busy, disabled, enabled, spinner, ariaBusy, sends }) => {
    const fixture = TestBed.createComponent(OneButtonForm);
    fixture.componentInstance.busy.set(busy);
    fixture.componentInstance.disabled.set(disabled);
    await fixture.whenStable();
    const button = (fixture.nativeElement as HTMLElement).querySelector<HTMLButtonElement>('app-submit-button button')!;

    expect(button.type).toBe('submit');
    expect(button.disabled).toBe(!enabled);
    expect(button.querySelector('mat-spinner') !== null).toBe(spinner);
    expect(button.getAttribute('aria-busy')).toBe(ariaBusy);
    // The label stays in place under the spinner: the button keeps its width and its name.
    expect(button.textContent?.trim()).toBe('Enregistrer');

    button.click();
    expect(fixture.componentInstance.submitted).toBe(sends);
  });
});
