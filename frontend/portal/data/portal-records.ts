import { translate } from '@jsverse/transloco';

import { Prescription } from '../../records/prescription';
import { LabOrderItem } from '../../records/laboratory';
import { Invoice, isSettled } from '../../records/invoice';

/** The invoice card's title: its number, or "Draft" while it has none. */
export function invoiceTitle(invoice: Pick<Invoice, 'number'>): string {
  return invoice.number || translate('portal.invoices.draft');
}

/** The balance line shows whatever the status: a cancelled invoice may still have been part paid. */
export function showsBalance(invoice: Pick<Invoice, 'balance_due'>): boolean {
  return !isSettled(invoice);
}

/** A draft may still change: it has no PDF to hand to the patient. */
export function invoiceHasPdf(invoice: Pick<Invoice, 'status'>): boolean {
  return invoice.status !== 'draft';
}

/**
 * Only a validated prescription is printed for the patient: a draft may still
 * change and a cancelled one must not reach a pharmacy.
 */
export function prescriptionHasPdf(prescription: Pick<Prescription, 'status'>): boolean {
  return prescription.status === 'validated';
}

/** A result's value with its unit; an item without a result, or with an empty value, shows "—". */
export function labValue(item: Pick<LabOrderItem, 'result' | 'unit'>): string {
  const value = item.result?.value;
  if (value === null || value === undefined || value === '') {
    return '\u2014';
  }
  return `${value} ${item.unit ?? ''}`;
}

/** Only a result with a value can be out of range. */
export function isAbnormalItem(item: Pick<LabOrderItem, 'result'>): boolean {
  return !!item.result && item.result.value !== '' && item.result.is_abnormal === true;
}
