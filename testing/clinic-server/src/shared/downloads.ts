/** How documents go out: a PDF to show at once, a CSV to save. */
import type { FastifyReply } from 'fastify';

/** `filename` is ours (numbers, dates, fixed words), never typed by a user. */
export function sendPdf(reply: FastifyReply, bytes: Uint8Array, filename: string): FastifyReply {
  return reply.type('application/pdf').header('content-disposition', `inline; filename="${filename}"`).send(Buffer.from(bytes));
}

export function sendCsv(reply: FastifyReply, csv: Buffer, filename: string): FastifyReply {
  return reply.type('text/csv; charset=utf-8').header('content-disposition', `attachment; filename="${filename}"`).send(csv);
}
