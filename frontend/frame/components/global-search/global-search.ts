import { ChangeDetectionStrategy, Component } from '@angular/core';

/**
 * The header's search box. The frame already places it, for the roles that
 * may search, and hides it on narrow windows; the search itself is built here.
 */
@Component({
  selector: 'app-global-search',
  changeDetection: ChangeDetectionStrategy.OnPush,
  template: '',
})
export class GlobalSearch {}
