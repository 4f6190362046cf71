import { translate } from '@jsverse/transloco';

/** The colour family of a status chip or of a record card's left edge. */
export type Tone = 'success' | 'warning' | 'error' | 'info' | 'neutral';

/** How a record card receives its status. */
export interface Badge {
  label: string;
  tone: Tone;
}

/** The tone of each status value; pages whose statuses read otherwise bring a table of their own. */
export type ToneTable = Readonly<Record<string, Tone>>;

/** The shared table: appointments, consultations, prescriptions, invoices, payments, departments, stock levels. */
export const STATUS_TONES: ToneTable = {
  pending: 'warning',
  confirmed: 'success',
  completed: 'info',
  cancelled: 'error',
  no_show: 'error',
  draft: 'neutral',
  validated: 'success',
  issued: 'info',
  pending_payment: 'warning',
  paid: 'success',
  refunded: 'neutral',
  active: 'success',
  inactive: 'neutral',
  archived: 'neutral',
  ok: 'success',
  low: 'warning',
  over: 'info',
};

/** The tone of a status value in a table, the shared one unless given; a value the table lacks is neutral. */
export function statusTone(status: string | null | undefined, tones: ToneTable = STATUS_TONES): Tone {
  return (status && Object.hasOwn(tones, status) && tones[status]) || 'neutral';
}

/** The class of a status chip drawn in a tone (styles in `_status-chip.scss`). */
export function statusChipClass(tone: Tone): string {
  return `status-chip-${tone}`;
}

export function activeBadge(active: boolean): Badge {
  return active
    ? { label: translate('common.active'), tone: 'success' }
    : { label: translate('common.inactive'), tone: 'neutral' };
}
