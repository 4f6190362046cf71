import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { addDays } from '../src/shared/clinic-clock.ts';
import { standInForTests } from './helpers.ts';

const TODAY = '2026-03-11';
const h = standInForTests({ now: `${TODAY}T10:30:00Z` });
const { call } = h;

async function stats(who: string) {
  const response = await call(who, 'GET', '/reports/dashboard/');
  assert.equal(response.statusCode, 200, response.body);
  return JSON.parse(response.body);
}

describe('the dashboard figures', () => {
  it('lists every one of the 30 days up to today and the 6 months up to this one, in drawing order', async () => {
    const body = await stats('admin');
    assert.equal(body.currency, 'XOF');
    const days = body.appointments.days.map((day: { date: string }) => day.date);
    assert.equal(days.length, 30);
    assert.equal(days[0], addDays(TODAY, -29));
    assert.equal(days.at(-1), TODAY);
    assert.deepEqual(
      body.revenue.months.map((month: { month: string }) => month.month),
      ['2025-10', '2025-11', '2025-12', '2026-01', '2026-02', '2026-03'],
    );
    assert.deepEqual(
      body.invoices.statuses.map((entry: { status: string }) => entry.status),
      ['paid', 'pending_payment', 'issued'],
    );
  });

  it('counts the stored appointments, payments and invoices', async () => {
    const data = h.context.store.data;
    const from = addDays(TODAY, -29);
    const inPeriod = [...data.appointments.values()].filter((row) => row.clinic === 1 && row.date >= from && row.date <= TODAY);
    const count = (status: string) => inPeriod.filter((row) => row.status === status).length;
    const body = await stats('admin');
    assert.deepEqual(body.appointments.totals, { completed: count('completed'), no_show: count('no_show'), cancelled: count('cancelled') });
    const seen = count('completed') + count('no_show');
    assert.equal(body.appointments.no_show_rate, seen === 0 ? null : count('no_show') / seen);
    const sumOfMonths = body.revenue.months.reduce((sum: number, month: { amount: string }) => sum + Number(month.amount), 0);
    assert.equal(Number(body.revenue.total), sumOfMonths);
    const [paid, partly, issued] = body.invoices.statuses;
    assert.ok(paid.count > 0 && partly.count > 0 && issued.count > 0, JSON.stringify(body.invoices));
    // What a paid invoice owes is nothing: the balance is at most what the others amount to.
    assert.ok(Number(body.invoices.balance_due) <= Number(partly.amount) + Number(issued.amount));
  });

  it('keeps a refunded payment out of the money received', async () => {
    const before = await stats('admin');
    const payment = [...h.context.store.data.payments.values()].find((row) => row.clinic === 1 && row.status === 'validated' && row.date.slice(0, 7) === '2026-03');
    assert.ok(payment);
    const refund = await call('admin', 'POST', `/payments/${payment.id}/refund/`, {});
    assert.equal(refund.statusCode, 200, refund.body);
    const after = await stats('admin');
    assert.equal(Number(after.revenue.months.at(-1).amount), Number(before.revenue.months.at(-1).amount) - payment.amount / 100);
  });

  it("counts only a doctor's own appointments", async () => {
    const everyone = await stats('admin');
    const own = await stats('doctor');
    assert.ok(own.appointments.totals.completed < everyone.appointments.totals.completed);
    assert.equal(own.appointments.days.length, 30);
  });

  it('is for the office roles only', async () => {
    for (const who of ['doctor', 'secretary', 'accountant', 'admin']) {
      assert.equal((await call(who, 'GET', '/reports/dashboard/')).statusCode, 200, who);
    }
    for (const who of ['pharmacist', 'nurse', 'labtech', 'patient']) {
      assert.equal((await call(who, 'GET', '/reports/dashboard/')).statusCode, 403, who);
    }
  });

  it('answers what a test fixed, still behind the role check, until a reset', async () => {
    const fixed = { currency: 'EUR', appointments: null, revenue: { months: [], total: '0' }, invoices: null };
    const set = await h.app.inject({ method: 'POST', url: '/__test__/dashboard-stats', payload: { stats: fixed } });
    assert.equal(set.statusCode, 200, set.body);
    assert.deepEqual(await stats('accountant'), fixed);
    assert.equal((await call('nurse', 'GET', '/reports/dashboard/')).statusCode, 403);
    const missing = await h.app.inject({ method: 'POST', url: '/__test__/dashboard-stats', payload: {} });
    assert.equal(missing.statusCode, 400);
    h.context.store.reset();
    assert.equal((await stats('accountant')).currency, 'XOF');
  });
});

describe("the demo data's clinic day", () => {
  it("gives every office role something to show today: appointments, the doctor's drafts, unpaid invoices", async () => {
    const count = async (who: string, path: string) => {
      const response = await call(who, 'GET', path);
      assert.equal(response.statusCode, 200, `${who} ${path}: ${response.body}`);
      return JSON.parse(response.body).count as number;
    };
    assert.ok((await count('doctor', `/appointments/?date=${TODAY}&page_size=5`)) >= 5);
    assert.ok((await count('secretary', `/appointments/?date=${TODAY}&page_size=5`)) >= 7);
    assert.ok((await count('doctor', '/consultations/?status=draft&page_size=1')) > 0);
    assert.ok((await count('doctor', '/prescriptions/?status=draft&page_size=1')) > 0);
    assert.ok((await count('accountant', '/billing/?status=issued&page_size=1')) >= 3);
    assert.ok((await count('accountant', '/billing/?status=pending_payment&page_size=1')) >= 2);
  });
});

describe("the appointments of one day", () => {
  it('lists that day, past or not, earliest first, with the full count', async () => {
    for (const day of [TODAY, addDays(TODAY, -3)]) {
      const response = await call('secretary', 'GET', `/appointments/?date=${day}&page_size=5`);
      assert.equal(response.statusCode, 200, response.body);
      const body = JSON.parse(response.body);
      const stored = [...h.context.store.data.appointments.values()].filter((row) => row.clinic === 1 && row.date === day);
      assert.equal(body.count, stored.length);
      assert.ok(body.results.length <= 5);
      assert.ok(body.results.every((row: { date: string }) => row.date === day));
      const times = body.results.map((row: { time: string }) => row.time);
      assert.deepEqual(times, [...times].sort());
    }
    assert.equal((await call('secretary', 'GET', '/appointments/?date=11-03-2026')).statusCode, 400);
  });
});
