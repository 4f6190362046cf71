export const VISITOR_TYPES = ['patient_visit', 'companion', 'supplier', 'contractor', 'other'] as const;

export type VisitorType = (typeof VISITOR_TYPES)[number];

/** The longest text each field takes. */
export const VISIT_LIMITS = { visitor_name: 150, visitor_phone: 32, purpose: 255, visited_free_text: 150 } as const;

export interface Visit {
  id: number;
  clinic: number;
  visitor_name: string;
  visitor_phone: string;
  visitor_type: VisitorType;
  purpose: string;
  /** At most one of these three names the person visited. */
  visited_admission: number | null;
  visited_staff: number | null;
  visited_free_text: string;
  checked_in_at: string;
  checked_out_at: string | null;
  /** Closed by the end-of-day run, not by a check-out at the desk. */
  auto_closed: boolean;
}

export interface VisitData {
  visits: Map<number, Visit>;
}
