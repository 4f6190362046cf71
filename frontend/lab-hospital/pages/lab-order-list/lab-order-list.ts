import { Component } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';

// Holds the route until the page itself is built.
@Component({
  selector: 'app-lab-order-list',
  imports: [TranslocoPipe],
  template: `<h1>{{ 'laboratory.title' | transloco }}</h1>`,
})
export class LabOrderList {}
