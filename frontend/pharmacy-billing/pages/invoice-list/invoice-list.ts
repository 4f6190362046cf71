import { Component } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';

// Holds the route until the page itself is built.
@Component({
  selector: 'app-invoice-list',
  imports: [TranslocoPipe],
  template: `<h1>{{ 'billing.title' | transloco }}</h1>`,
})
export class InvoiceList {}
