/** Results: entered in bulk, corrected one by one with their history, and a PDF attached to a test. */
import type { FastifyInstance, FastifyRequest } from 'fastify';
import { recordAudit } from '../../audit/audit.ts';
import { isOutOfRange } from '../laboratory.ts';
import { labOrderAccess } from '../order-access.ts';
import { bodyOf, optionalText } from '../../shared/body.ts';
import { clinicNow } from '../../shared/clinic-clock.ts';
import { type AppContext, signedIn } from '../../shared/context.ts';
import { sendPdf } from '../../shared/downloads.ts';
import { ApiFailure, invalidField, notFound, refused, requiredField } from '../../shared/errors.ts';

/** Limits of a corrected value and of an attached report. */
const VALUE_MAX = 100;
export const ATTACHMENT_MAX_BYTES = 10 * 1024 * 1024;

type ById = { Params: { id: string } };
type ByItem = { Params: { id: string; item: string } };

export async function labResultRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;
  const { orderOf, itemOf, orderForStep,  orderRecord } = labOrderAccess(context);

  app.post<ById>('/laboratory/orders/:id/results/', async (request) => {
    const account = signedIn(request);
    const order = orderForStep(request, 'results');
    const entries = bodyOf(request).results;
    if (!Array.isArray(entries) || entries.length === 0) throw invalidField('results', 'lab_results_required');
    // Every entry is checked before any is stored: a refused request changes nothing.
    const changes = entries.map((entry: unknown, index) => {
      const line = index + 1;
      if (typeof entry !== 'object' || entry === null || Array.isArray(entry)) throw invalidField('results', 'lab_result_invalid', { line });
      const fields = entry as Record<string, unknown>;
      const item = order.items.find((candidate) => candidate.id === fields.item);
      if (!item) throw invalidField('results', 'lab_result_invalid', { line });
      if (!['value', 'comment'].every((key) => fields[key] === undefined || fields[key] === null || typeof fields[key] === 'string')) {
        throw invalidField('results', 'lab_result_invalid', { line });
      }
      return { item, value: optionalText(fields, 'value').trim(), comment: optionalText(fields, 'comment').trim() };
    });
    const now = clinicNow().toISOString();
    for (const { item, value, comment } of changes) {
      const kept = item.result;
      // An unchanged value keeps who entered it and when.
      const same = kept !== null && kept.value === value;
      item.result = {
        value,
        comment,
        is_abnormal: isOutOfRange(value, item.reference_min, item.reference_max),
        entered_by: same ? kept.entered_by : account.id,
        entered_at: same ? kept.entered_at : now,
        correction_reason: kept?.correction_reason ?? '',
        attachment: kept?.attachment ?? null,
      };
    }
    return orderRecord(order);
  });

  app.post<ByItem>('/laboratory/orders/:id/items/:item/attachment/', async (request) => {
    const account = signedIn(request);
    const order = orderForStep(request, 'attach');
    const item = itemOf(order, request.params.item);
    const file = await pdfUpload(request);
    // The order may have moved on while the file was arriving: it is checked again before anything changes.
    orderForStep(request, 'attach');
    if (item.result === null) {
      item.result = {
        value: '',
        comment: '',
        is_abnormal: false,
        entered_by: account.id,
        entered_at: clinicNow().toISOString(),
        correction_reason: '',
        attachment: file,
      };
    } else {
      item.result.attachment = file;
    }
    return orderRecord(order);
  });

  app.get<ByItem>('/laboratory/orders/:id/items/:item/attachment/', async (request, reply) => {
    const order = orderOf(request);
    const item = itemOf(order, request.params.item);
    const attachment = item.result?.attachment;
    if (!attachment) throw notFound();
    // Our own name: the sent one is shown in the page, never put in a header.
    return sendPdf(reply, attachment.bytes, `${order.number}-${item.id}.pdf`);
  });

  app.post<ByItem>('/laboratory/orders/:id/items/:item/correct/', async (request) => {
    const account = signedIn(request);
    const order = orderForStep(request, 'correct');
    const item = itemOf(order, request.params.item);
    const body = bodyOf(request);
    const value = optionalText(body, 'value').trim();
    if (value === '') throw requiredField('value');
    if (value.length > VALUE_MAX) throw invalidField('value', 'max_length', { max: VALUE_MAX });
    const comment = optionalText(body, 'comment').trim();
    const reason = optionalText(body, 'reason').trim();
    if (reason === '') throw requiredField('reason');
    const current = item.result;
    if (current === null) throw refused('lab_no_result');
    const now = clinicNow().toISOString();
    store.data.lastLabHistoryId += 1;
    item.history.push({
      id: store.data.lastLabHistoryId,
      value: current.value,
      comment: current.comment,
      entered_by: current.entered_by,
      entered_at: current.entered_at,
      superseded_at: now,
      reason,
      superseded_by: account.id,
    });
    item.result = {
      value,
      comment,
      is_abnormal: isOutOfRange(value, item.reference_min, item.reference_max),
      entered_by: account.id,
      entered_at: now,
      correction_reason: reason,
      attachment: current.attachment,
    };
    recordAudit(store.data, account, 'update', 'LabResult', item.id);
    return orderRecord(order);
  });
}

/** The one PDF of a multipart body, on the part "file": PDF bytes only, 10 MB at most. */
async function pdfUpload(request: FastifyRequest): Promise<{ name: string; bytes: Buffer }> {
  if (!request.isMultipart()) throw requiredField('file');
  let upload: { name: string; bytes: Buffer } | undefined;
  for await (const part of request.parts({ limits: { fileSize: ATTACHMENT_MAX_BYTES, files: 1 } })) {
    if (part.type !== 'file') continue;
    if (part.fieldname !== 'file') {
      await part.toBuffer();
      continue;
    }
    try {
      upload = { name: part.filename, bytes: await part.toBuffer() };
    } catch (error) {
      if ((error as { code?: string }).code === 'FST_REQ_FILE_TOO_LARGE') {
        throw new ApiFailure(413, 'lab_attachment_too_large', 'lab_attachment_too_large', 'file');
      }
      throw error;
    }
  }
  if (!upload) throw requiredField('file');
  // What the bytes are, whatever type or name the sender gave them.
  if (upload.bytes.subarray(0, 5).toString('latin1') !== '%PDF-') throw invalidField('file', 'lab_pdf_only');
  // A name from another system may carry a path: only its last part is kept.
  const name = upload.name.split(/[\\/]/).pop()!.trim().slice(0, 255) || 'document.pdf';
  return { name, bytes: upload.bytes };
}
