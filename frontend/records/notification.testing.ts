// A notification the frame's unit tests share, changed field by field.
import { Notification } from './notification';

export function notification(fields: Partial<Notification> = {}): Notification {
  return {
    id: 7,
    title: 'Patient arrivé',
    body: '',
    category: 'appointment',
    priority: 'medium',
    is_read: false,
    created_at: '2026-03-11T10:30:00Z',
    link: '/appointments',
    archived_at: null,
    ...fields,
  };
}
