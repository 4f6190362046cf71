import { describe, expect, it } from 'vitest';

import { activationIdentity } from './activation';

describe('activationIdentity', () => {
  it('sends the typed texts untouched and the local day of birth', () => {
    expect(
      activationIdentity({ patient_number: ' pat-2026-00008 ', phone: '+221 77 123 45 67', date_of_birth: new Date(1990, 0, 31, 23, 30) }),
    ).toEqual({ patient_number: ' pat-2026-00008 ', phone: '+221 77 123 45 67', date_of_birth: '1990-01-31' });
  });
});
