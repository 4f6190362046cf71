import { translate } from '@jsverse/transloco';

/** The colour family of a status chip or of a record card's left edge. */
export type Tone = 'success' | 'warning' | 'error' | 'info' | 'neutral';

/** How a record card receives its status. */
export interface Badge {
  label: string;
  tone: Tone;
}

const STATUS_TONES: Readonly<Record<string, Tone>> = {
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

/** The shared tone of a status value; a value the table lacks is neutral. */
export function statusTone(status: string | null | undefined): Tone {
  return (status && Object.hasOwn(STATUS_TONES, status) && STATUS_TONES[status]) || 'neutral';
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
