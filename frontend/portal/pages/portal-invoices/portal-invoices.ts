import { Component } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';

// Holds the route until the page itself is built.
@Component({
  selector: 'app-portal-invoices',
  imports: [TranslocoPipe],
  template: `<h1>{{ 'portal.nav.invoices' | transloco }}</h1>`,
})
export class PortalInvoices {}
