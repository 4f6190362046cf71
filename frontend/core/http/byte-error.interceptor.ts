import { HttpErrorResponse, HttpInterceptorFn } from '@angular/common/http';
import { catchError, from, switchMap, throwError } from 'rxjs';

/**
 * A request for a document's bytes (a PDF, a CSV export, the user guide) gets
 * its error answer as bytes too, so the server's refusal ("the start date
 * cannot be after the end date") would reach the page unread and the user
 * would be told only the status. This reads such a body and, when it holds
 * JSON, hands the error on with that JSON as its body, as a JSON request's
 * error arrives: `toApiError` then takes the server's message, code and field
 * as for any other call. A body that is not JSON (a proxy's HTML page,
 * nothing at all) stays as it came, and the status speaks for it.
 */
export const byteErrorInterceptor: HttpInterceptorFn = (req, next) =>
  next(req).pipe(
    catchError((error: unknown) => {
      if (!(error instanceof HttpErrorResponse) || !(error.error instanceof Blob || error.error instanceof ArrayBuffer)) {
        return throwError(() => error);
      }
      // A Blob is read asynchronously: the error reaches the caller once read.
      return from(withJsonBody(error, error.error)).pipe(switchMap((readable) => throwError(() => readable)));
    }),
  );

async function withJsonBody(error: HttpErrorResponse, bytes: Blob | ArrayBuffer): Promise<HttpErrorResponse> {
  let body: unknown;
  try {
    const text = bytes instanceof Blob ? await bytes.text() : new TextDecoder().decode(bytes);
    body = JSON.parse(text);
  } catch {
    return error;
  }
  return new HttpErrorResponse({
    error: body,
    headers: error.headers,
    status: error.status,
    statusText: error.statusText,
    url: error.url ?? undefined,
  });
}
