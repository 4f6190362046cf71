import { translate } from '@jsverse/transloco';

import { toIsoDate } from '../../core/dates/iso-date';
import { labelMap } from '../../core/labels/label-map';
import { Badge, ToneTable, statusTone } from '../../core/labels/status-tone';
import { QueryValue } from '../../core/lists/api-resource';
import { FilterValue, listParams } from '../../core/lists/list-navigation';

export const VISITOR_TYPES = ['patient_visit', 'companion', 'supplier', 'contractor', 'other'] as const;
export type VisitorType = (typeof VISITOR_TYPES)[number];

export const VISITOR_TYPE_LABELS = labelMap('labels.visitorType', VISITOR_TYPES);

/** The input limits of the visit form, the server's own. */
export const VISIT_LIMITS = { name: 150, phone: 32, purpose: 255, visited: 150 } as const;

/** How many visitors on site the page reads at once. */
export const ON_SITE_LIMIT = 200;

/** A visit as the visitor resource answers it. */
export interface VisitLog {
  id: number;
  visitor_name: string;
  visitor_phone: string;
  visitor_type: VisitorType;
  purpose: string;
  /** The stay of the admitted patient visited. */
  visited_admission: number | null;
  /** The staff account visited. */
  visited_staff: number | null;
  /** Whom the visitor sees when neither of the two above; empty when one of them is set. */
  visited_free_text: string;
  /** For an admitted patient only the location, never the name. */
  visited_display: string;
  checked_in_at: string;
  checked_out_at: string | null;
  is_present: boolean;
  /** Closed by the server at the end of the day, with no check-out recorded. */
  auto_closed: boolean;
}

/** What check-in and correction send; at most one of the three visited keys carries a value. */
export type VisitBody = Pick<
  VisitLog,
  'visitor_name' | 'visitor_phone' | 'visitor_type' | 'purpose' | 'visited_admission' | 'visited_staff' | 'visited_free_text'
>;

export interface VisitTarget {
  id: number;
  label: string;
}

/** The answer of the target search. */
export interface VisitTargets {
  admissions: VisitTarget[];
  staff: VisitTarget[];
}

export function emptyTargets(): VisitTargets {
  return { admissions: [], staff: [] };
}

export type TargetKind = 'admission' | 'staff';

/** A target chosen in the panel, with the group it came from. */
export interface ChosenTarget extends VisitTarget {
  kind: TargetKind;
}

/** The typed texts and the type of the visit form. */
export type VisitModel = Pick<VisitBody, 'visitor_name' | 'visitor_phone' | 'visitor_type' | 'purpose'>;

/** What the visit form holds: the model, the target chosen if any, and the text of the person field. */
export interface VisitFormState {
  model: VisitModel;
  chosen: ChosenTarget | null;
  targetText: string;
}

export function emptyVisitForm(): VisitFormState {
  return {
    model: { visitor_name: '', visitor_phone: '', visitor_type: 'patient_visit', purpose: '' },
    chosen: null,
    targetText: '',
  };
}

/**
 * A stored visit into the form for its correction. The target is rebuilt
 * from what the server displays: an admitted patient shows as the location
 * alone, and a free text as itself.
 */
export function visitFormFor(visit: VisitLog): VisitFormState {
  const kind: TargetKind | null = visit.visited_admission !== null ? 'admission' : visit.visited_staff !== null ? 'staff' : null;
  const targetText = visit.visited_display ?? '';
  return {
    model: {
      visitor_name: visit.visitor_name,
      visitor_phone: visit.visitor_phone ?? '',
      visitor_type: visit.visitor_type,
      purpose: visit.purpose,
    },
    chosen: kind === null ? null : { kind, id: (kind === 'admission' ? visit.visited_admission : visit.visited_staff)!, label: targetText },
    targetText,
  };
}

/** The name or the purpose is blank: nothing is sent. */
export function visitIncomplete(model: VisitModel): boolean {
  return model.visitor_name.trim() === '' || model.purpose.trim() === '';
}

/**
 * The body: one id for a chosen target, else the person field's text
 * trimmed as free text. The other texts go as typed.
 */
export function visitBody(state: VisitFormState): VisitBody {
  const { model, chosen } = state;
  return {
    visitor_name: model.visitor_name,
    visitor_phone: model.visitor_phone,
    visitor_type: model.visitor_type,
    purpose: model.purpose,
    visited_admission: chosen?.kind === 'admission' ? chosen.id : null,
    visited_staff: chosen?.kind === 'staff' ? chosen.id : null,
    visited_free_text: chosen ? '' : state.targetText.trim(),
  };
}

/** Whether a visit began on `today` (local YYYY-MM-DD): only such a visit can be corrected. */
export function beganOn(visit: Pick<VisitLog, 'checked_in_at'>, today: string): boolean {
  const checkedIn = new Date(visit.checked_in_at);
  return !Number.isNaN(checkedIn.getTime()) && toIsoDate(checkedIn) === today;
}

/** The history's filters, held by the page: a visitor log keeps nothing in the address. */
/**
 * The history's filters under the server's keys (`visitor_type`, `search`,
 * `date_from`, `date_to`): the list sends them with its page, the export the
 * same without it, so the file holds what the screen shows.
 */
export type HistoryFilters = Readonly<Record<string, FilterValue>>;

export function noHistoryFilters(): HistoryFilters {
  return { visitor_type: '', search: '', date_from: null, date_to: null };
}

/** The filters as query parameters, each only when set, dates as local days. */
export function historyQuery(filters: HistoryFilters): Record<string, QueryValue> {
  const { page: _page, ...query } = listParams(0, filters);
  return query;
}

export type VisitPresence = 'present' | 'auto_closed' | 'left';

/** The colours of a visit's presence: on site, closed by the server, gone. */
export const VISIT_PRESENCE_TONES: ToneTable = { present: 'info', auto_closed: 'warning', left: 'neutral' };

export function visitPresence(visit: Pick<VisitLog, 'is_present' | 'auto_closed'>): VisitPresence {
  return visit.is_present ? 'present' : visit.auto_closed ? 'auto_closed' : 'left';
}

const PRESENCE_KEYS: Record<VisitPresence, string> = {
  present: 'visitors.present',
  auto_closed: 'visitors.autoClosed',
  left: 'visitors.left',
};

/** A history card's status. */
export function visitBadge(visit: Pick<VisitLog, 'is_present' | 'auto_closed'>): Badge {
  const presence = visitPresence(visit);
  return { label: translate(PRESENCE_KEYS[presence]), tone: statusTone(presence, VISIT_PRESENCE_TONES) };
}
