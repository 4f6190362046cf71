/**
 * A record's dialog as a user fills it: fields found by their label, kit
 * selects, Save and Cancel, the errors under the fields and the form's own
 * error line.
 */
import type { Locator, Page } from 'playwright-core';

import { choose } from '../page';
import { SUBMIT_BUTTON } from '../submit-button';
import { exactly } from './text';

export class RecordDialogHarness {
  readonly root: Locator;
  readonly page: Page;

  /** `root`: the dialog's component ("app-department-form"), or a locator of it. */
  constructor(page: Page, root: string | Locator) {
    this.page = page;
    this.root = typeof root === 'string' ? page.locator(root) : root;
  }

  /** The form field labelled `label` exactly (a required field's star aside), or matching a pattern. */
  field(label: string | RegExp): Locator {
    return fieldOf(this.root, label);
  }

  /** The input (or text area) of the field labelled `label`. */
  input(label: string | RegExp): Locator {
    return this.field(label).locator('input, textarea').first();
  }

  async fill(label: string | RegExp, value: string): Promise<void> {
    await this.input(label).fill(value);
  }

  /** Fills several fields, each by its label, in the order given. */
  async fillIn(values: Record<string, string>): Promise<void> {
    for (const [label, value] of Object.entries(values)) await this.fill(label, value);
  }

  /** Picks `option` in the kit select of the field labelled `label`. */
  async pick(label: string | RegExp, option: string): Promise<void> {
    await choose(this.page, this.field(label).locator('mat-select'), option);
  }

  get saveButton(): Locator {
    return this.root.locator(SUBMIT_BUTTON);
  }

  async save(): Promise<void> {
    await this.saveButton.click();
  }

  async cancel(): Promise<void> {
    await this.root.locator('button.cancel').click();
    await this.closed();
  }

  /** Waits until the dialog has gone. */
  async closed(): Promise<void> {
    await this.root.waitFor({ state: 'detached' });
  }

  /** Waits until an error under a field reads `text`. */
  async errorShown(text: string | RegExp): Promise<void> {
    await this.root.locator('mat-error', { hasText: text }).first().waitFor();
  }

  /** The text of the error under the field labelled `label`, once it shows. */
  async errorUnder(label: string | RegExp): Promise<string> {
    return (await this.field(label).locator('mat-error').innerText()).trim();
  }

  /** The texts of the errors under the fields, in order. */
  async fieldErrors(): Promise<string[]> {
    return (await this.root.locator('mat-error').allTextContents()).map((text) => text.trim()).filter(Boolean);
  }

  /** The form's error line (what the server refused with no field to put it under). */
  get formError(): Locator {
    return this.root.locator('app-form-alert');
  }
}

/** The form field under `scope` labelled `label` exactly (a required field's star aside), or matching a pattern. */
export function fieldOf(scope: Locator, label: string | RegExp): Locator {
  return scope
    .locator('mat-form-field')
    .filter({ has: scope.page().locator('mat-label', { hasText: typeof label === 'string' ? exactly(label, true) : label }) });
}
