/** What the invoice and payment page tests share: the pages opened as a demo account, their rows, the invoice dialog and its fields. */
import type { Browser, Locator, Page } from 'playwright-core';

import type { Client } from '../support/client';
import { type Lang, type OpenAsOptions, api, openAs } from '../support/session';
import { ListPageHarness, exactly } from '../support/harnesses';

export const INVOICE_DIALOG = 'app-invoice-form';

/** The billing page as a demo account sees it, once its first page is on screen. */
export async function openBilling(browser: Browser, username: string, lang: Lang, options: OpenAsOptions & { address?: string } = {}): Promise<Client> {
  const { address = '/billing', ...openOptions } = options;
  const client = await openAs(browser, username, address, { lang, ...openOptions });
  await new ListPageHarness(client.page, 'app-invoice-list').settled();
  return client;
}

/** The payments page as a demo account sees it, once its list is on screen. */
export async function openPayments(browser: Browser, username: string, lang: Lang, address = '/payments', options: OpenAsOptions = {}): Promise<Client> {
  const client = await openAs(browser, username, address, { lang, ...options });
  await new ListPageHarness(client.page, 'app-payment-list').settled();
  return client;
}


/** The table row of an invoice, by its number as the first column shows it. */
export function invoiceRow(page: Page, number: string): Locator {
  return page.locator('app-invoice-list tr.mat-mdc-row').filter({ has: page.locator('td.number .main', { hasText: exactly(number) }) });
}

/** Opens the dialog of an invoice from its row and waits until its form shows. */
export async function openInvoice(page: Page, number: string): Promise<Locator> {
  await invoiceRow(page, number).locator('button.open').click();
  return dialogReady(page);
}

/** The invoice dialog once it shows its form (no spinner). */
export async function dialogReady(page: Page): Promise<Locator> {
  const dialog = page.locator(INVOICE_DIALOG);
  await dialog.locator('app-patient-picker').waitFor();
  await dialog.locator('app-record-opening mat-spinner').waitFor({ state: 'detached' });
  return dialog;
}

/** A medication of the demo catalogue, as the stand-in has it now. */
export async function medication(name: string): Promise<{ id: number; current_stock: number }> {
  const page = await api<{ results: { id: number; name: string; current_stock: number }[] }>('admin', 'GET', '/pharmacy/medications/?page_size=200');
  return page.results.find((candidate) => candidate.name === name)!;
}

