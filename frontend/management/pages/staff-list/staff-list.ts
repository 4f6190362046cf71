import { Component } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';

// Holds the route until the page itself is built.
@Component({
  selector: 'app-staff-list',
  imports: [TranslocoPipe],
  template: `<h1>{{ 'nav.staff' | transloco }}</h1>`,
})
export class StaffList {}
