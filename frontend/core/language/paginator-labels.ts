import { Injectable, inject } from '@angular/core';
import { MatPaginatorIntl } from '@angular/material/paginator';
import { TranslocoService } from '@jsverse/transloco';

/**
 * The paginator's texts from the dictionary. The kit creates this once, with
 * the first paginator, long after the start-up dictionaries are in memory;
 * the language never changes within a page load, so nothing is re-read.
 */
@Injectable()
export class TranslatedPaginatorLabels extends MatPaginatorIntl {
  private readonly transloco = inject(TranslocoService);

  override itemsPerPageLabel = this.transloco.translate('paginator.itemsPerPage');
  override nextPageLabel = this.transloco.translate('paginator.nextPage');
  override previousPageLabel = this.transloco.translate('paginator.previousPage');
  override firstPageLabel = this.transloco.translate('paginator.firstPage');
  override lastPageLabel = this.transloco.translate('paginator.lastPage');

  override getRangeLabel = (page: number, pageSize: number, length: number): string => {
    if (length === 0 || pageSize === 0) {
      return this.transloco.translate('paginator.rangeEmpty', { length });
    }
    const start = page * pageSize;
    const end = Math.min(start + pageSize, length);
    return this.transloco.translate('paginator.range', { start: start + 1, end, length });
  };
}
